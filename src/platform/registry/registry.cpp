/*
 * Keeps registry keys and values in one text file in the user's configuration folder, behind
 * functions modelled on the Windows registry calls. Nothing is cached between calls: a Key is a
 * path with an open flag, and every read parses the whole file again. Writes go through update(),
 * which takes a lock file, loads the store, applies a change and replaces the file in one step.
 * Reads take no lock and depend on that replacement to see either the old file or the new one.
 * Keys form a flat list of full paths, so parent and child are linked by spelling alone.
 */
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <utility>

// The file reads like a regedit export, so a person can look at it:
//   [HKEY_CURRENT_USER\Software\MorvConsole]
//   "PL_FntSz"="12"
//   "PL_RPMax"=dword:00000001
//   "Other"=hex(1):31,32
// Quoted text is used only for a REG_SZ whose bytes are printable ASCII and end in one NUL, so any
// other data (no NUL, ANSI letters, other types) survives byte for byte in the hex form.
namespace registry {

namespace {

const QString kRoot = QStringLiteral("HKEY_CURRENT_USER");
// A writer can block its caller for up to ten seconds before it gets LockViolation.
constexpr int kLockWaitMs = 10000;

// An empty name is the key's default value, written as @. The data is kept as raw bytes, including
// the NUL that ends a string.
struct Value {
    QString name;
    uint32_t type = RegNone;
    QByteArray data;
};

struct KeyEntry {
    QString path;  // below the root, "" for the root itself
    QList<Value> values;
};

QStringList elements(const QString& subKey)
{
    return subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool sameName(const QString& a, const QString& b)
{
    // Names match without regard to case, as in Windows, while the spelling first stored is the
    // one kept.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---- reading the file

QString unquote(QStringView text, qsizetype* end)
{
    // Leaves *end just past the closing quote: "a\"b"= yields a"b and 6, the index of the equals
    // sign. Without a closing quote *end lands beyond the text, which parseValueLine() rejects.
    QString out;
    qsizetype i = 1;  // past the opening quote
    for (; i < text.size() && text[i] != QLatin1Char('"'); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    *end = i + 1;
    return out;
}

bool parseHexBytes(QStringView text, QByteArray* out)
{
    out->clear();
    // Nothing after the prefix is valid and means data of zero length.
    if (text.trimmed().isEmpty())
        return true;
    for (const auto part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const uint byte = part.trimmed().toUInt(&ok, 16);
        // One bad part, such as 1ff or an empty one between commas, rejects the whole value. The
        // bytes read so far remain in *out, but parseStore() discards the value.
        if (!ok || byte > 0xFF)
            return false;
        out->append(static_cast<char>(byte));
    }
    return true;
}

bool parseData(QStringView text, Value* value)
{
    if (text.startsWith(QLatin1Char('"'))) {
        qsizetype end = 0;
        value->type = RegSz;
        // Latin-1 is exact here because formatData() quotes only printable ASCII. The NUL it cut
        // off is put back, so the bytes equal those that were stored.
        value->data = unquote(text, &end).toLatin1();
        value->data.append('\0');
        return true;
    }
    if (text.startsWith(QLatin1String("dword:"))) {
        bool ok = false;
        // The digits are hexadecimal: dword:0000000c is 12 and becomes the bytes 0c 00 00 00.
        const uint v = text.mid(6).trimmed().toUInt(&ok, 16);
        value->type = RegDword;
        value->data = dwordData(v);
        return ok;
    }
    if (text.startsWith(QLatin1String("hex:"))) {
        value->type = RegBinary;
        return parseHexBytes(text.mid(4), &value->data);
    }
    if (text.startsWith(QLatin1String("hex("))) {
        const qsizetype close = text.indexOf(QLatin1String("):"));
        bool ok = false;
        // The type is hexadecimal too. In hex(1):31,32 the mark is found at 5, so the type is the
        // text from 4 to 5 and the data starts at 7. Without the mark `ok` stays false and the
        // data is not looked at.
        value->type = close < 0 ? 0 : text.mid(4, close - 4).toUInt(&ok, 16);
        return ok && parseHexBytes(text.mid(close + 2), &value->data);
    }
    return false;
}

// A value line: "name"=data or @=data (the default value). Anything else is skipped.
bool parseValueLine(QStringView line, Value* value)
{
    qsizetype end = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        value->name.clear();
        end = 1;
    } else if (line.startsWith(QLatin1Char('"'))) {
        value->name = unquote(line, &end);
    } else {
        return false;
    }
    // The equals sign must follow the name directly. The size test comes first because an unclosed
    // name leaves `end` past the line.
    if (end >= line.size() || line[end] != QLatin1Char('='))
        return false;
    return parseData(line.mid(end + 1).trimmed(), value);
}

QList<KeyEntry> parseStore(const QString& text)
{
    QList<KeyEntry> keys;
    // Points into `keys`, whose storage may move on append. Each append is followed by a new
    // assignment, so the pointer never refers to the old storage.
    KeyEntry* current = nullptr;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (auto line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QStringList parts = elements(line.mid(1, line.size() - 2).toString());
            // Stays null for a section under another root, so its values are skipped; since save()
            // writes only what was parsed, such a section does not survive the next write.
            current = nullptr;
            if (!parts.isEmpty() && sameName(parts.first(), kRoot)) {
                keys.append(KeyEntry{parts.mid(1).join(QLatin1Char('\\')), {}});
                current = &keys.last();
            }
            continue;
        }
        // Fresh for each line, so a line that fails halfway leaves nothing behind for the next.
        Value value;
        if (current && parseValueLine(line, &value))
            current->values.append(value);
    }
    return keys;
}

// ---- writing the file

QString quote(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        // Escapes the two characters unquote() treats specially, so C:\x is written as "C:\\x" and
        // reads back unchanged.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

bool isPlainText(const QByteArray& data)
{
    // The bytes 31 32 00 qualify and 31 32 do not. A NUL before the last byte fails the range test
    // below, and a lone NUL passes as empty text.
    if (data.isEmpty() || data.back() != '\0')
        return false;
    for (qsizetype i = 0; i + 1 < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

QString formatData(const Value& v)
{
    if (v.type == RegSz && isPlainText(v.data))
        return quote(QString::fromLatin1(v.data.first(v.data.size() - 1)));
    uint32_t dword = 0;
    // A dword whose data is not exactly four bytes falls through to the hex form with its type
    // number, so its odd length is kept.
    if (v.type == RegDword && dwordFromData(v.data, &dword))
        return QStringLiteral("dword:%1").arg(dword, 8, 16, QLatin1Char('0'));
    QStringList bytes;
    for (const char c : v.data)
        bytes << QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    const QString prefix =
        v.type == RegBinary ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    return prefix + bytes.join(QLatin1Char(','));
}

QString formatStore(const QList<KeyEntry>& keys)
{
    QString out;
    for (const auto& key : keys) {
        out += QLatin1Char('[') + kRoot;
        if (!key.path.isEmpty())
            out += QLatin1Char('\\') + key.path;
        out += QStringLiteral("]\n");
        for (const auto& v : key.values)
            out += (v.name.isEmpty() ? QStringLiteral("@") : quote(v.name)) + QLatin1Char('=') + formatData(v)
                   + QLatin1Char('\n');
        out += QLatin1Char('\n');
    }
    return out;
}

// ---- the store

long load(QList<KeyEntry>* keys)
{
    keys->clear();
    QFile file(storeFile());
    // A store that does not exist yet counts as an empty one, so first use needs no setup.
    if (!file.exists())
        return Success;
    if (!file.open(QIODevice::ReadOnly))
        return AccessDenied;
    *keys = parseStore(QString::fromUtf8(file.readAll()));
    return Success;
}

long save(const QList<KeyEntry>& keys)
{
    // QSaveFile writes to a temporary file and swaps it in on commit(). A failed write makes
    // commit() fail as well, which is why the result of write() is not tested, and the old store
    // is then still in place.
    QSaveFile file(storeFile());
    if (!file.open(QIODevice::WriteOnly))
        return AccessDenied;
    file.write(formatStore(keys).toUtf8());
    return file.commit() ? Success : AccessDenied;
}

// An empty path finds the root's own entry, whose path splits into no elements. The returned
// pointer is invalid once the list grows.
KeyEntry* findKey(QList<KeyEntry>& keys, const QStringList& path)
{
    for (auto& key : keys) {
        const QStringList have = elements(key.path);
        if (have.size() == path.size()
            && std::equal(have.begin(), have.end(), path.begin(), sameName))
            return &key;
    }
    return nullptr;
}

// Makes the key and its parents exist, as RegCreateKeyEx does; returns the key.
KeyEntry* ensureKey(QList<KeyEntry>& keys, const QStringList& path)
{
    KeyEntry* key = findKey(keys, {});
    // The root gets an entry of its own only when it is asked for; creating a deeper key does not
    // add one.
    if (path.isEmpty() && !key) {
        keys.append(KeyEntry{});
        key = &keys.last();
    }
    QStringList spelled;  // the existing spelling of the parents is kept
    // Walks down one level at a time. With SOFTWARE stored and Software\App\Main wanted, the first
    // round finds SOFTWARE, and the next two append SOFTWARE\App and SOFTWARE\App\Main. The key is
    // looked up anew each round because an append can move the list.
    for (qsizetype n = 1; n <= path.size(); ++n) {
        key = findKey(keys, path.first(n));
        if (!key) {
            QStringList wanted = spelled;
            wanted << path[n - 1];
            keys.append(KeyEntry{wanted.join(QLatin1Char('\\')), {}});
            key = &keys.last();
        }
        spelled = elements(key->path);
    }
    return key;
}

// Read, change and write the store while holding its lock, so writers in other processes
// never lose each other's values.
template <typename Change>
long update(Change change)
{
    const QString file = storeFile();
    // The folder has to exist before the lock, since the lock file is created in it.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return AccessDenied;
    QLockFile lock(file + QStringLiteral(".lock"));
    // LockFailedError means another holder kept the lock for the whole wait; anything else, such
    // as missing permission, is reported as denied access.
    if (!lock.tryLock(kLockWaitMs))
        return lock.error() == QLockFile::LockFailedError ? LockViolation : AccessDenied;
    QList<KeyEntry> keys;
    if (const long status = load(&keys); status != Success)
        return status;
    // A change that returns false had nothing to write: the file stays untouched and the call
    // still succeeds. Otherwise the lock is held until save() is done and is released when `lock`
    // goes out of scope.
    if (!change(keys))
        return Success;
    return save(keys);
}

}  // namespace

QString storeFile()
{
    // This location does not include the application's name, so programs with different names
    // share one store.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/pellorin/registry.ini");
}

long createKey(const QString& subKey, Key& key, Disposition* disposition)
{
    // Closed before anything can fail, so after an error the caller holds a closed key and not the
    // previous one.
    key.close();
    const QStringList path = elements(subKey);
    QString spelled;
    bool existed = false;
    // Lookup and creation happen under one lock, so of two processes creating the same key only
    // one is told it is new. The path is copied out as a string because the list is gone once
    // update() returns.
    const long status = update([&](QList<KeyEntry>& keys) {
        const KeyEntry* found = findKey(keys, path);
        existed = found != nullptr;
        spelled = (found ? found : ensureKey(keys, path))->path;
        return !existed;
    });
    if (status != Success)
        return status;
    key.path_ = spelled;
    key.open_ = true;
    if (disposition)
        *disposition = existed ? Disposition::OpenedExistingKey : Disposition::CreatedNewKey;
    return Success;
}

long openKey(const QString& subKey, Key& key)
{
    key.close();
    const QStringList path = elements(subKey);
    QList<KeyEntry> keys;
    if (const long status = load(&keys); status != Success)
        return status;
    // The root opens even when the file has no entry for it; any other key must already be stored,
    // and nothing is created here.
    const KeyEntry* found = path.isEmpty() ? nullptr : findKey(keys, path);
    if (!found && !path.isEmpty())
        return FileNotFound;
    key.path_ = found ? found->path : QString();
    key.open_ = true;
    return Success;
}

// Reads the file afresh, so it sees what other processes wrote since the key was opened. A key
// that has vanished gives the same FileNotFound as a missing value. Either output pointer may be
// null, and both targets are left alone on failure.
long Key::queryValue(const QString& name, uint32_t* type, QByteArray* data) const
{
    if (!open_)
        return InvalidHandle;
    QList<KeyEntry> keys;
    if (const long status = load(&keys); status != Success)
        return status;
    const KeyEntry* key = findKey(keys, elements(path_));
    if (!key)
        return FileNotFound;
    for (const auto& v : key->values) {
        if (sameName(v.name, name)) {
            if (type)
                *type = v.type;
            if (data)
                *data = v.data;
            return Success;
        }
    }
    return FileNotFound;
}

long Key::setValue(const QString& name, uint32_t type, const QByteArray& data)
{
    if (!open_)
        return InvalidHandle;
    return update([&](QList<KeyEntry>& keys) {
        // A store removed under an open key gets the key back rather than losing the write.
        KeyEntry* key = ensureKey(keys, elements(path_));
        // An existing value takes the new type and data but keeps its stored spelling. Both ways
        // out return true, so the file is rewritten even when nothing differs.
        for (auto& v : key->values) {
            if (sameName(v.name, name)) {
                v.type = type;
                v.data = data;
                return true;
            }
        }
        key->values.append(Value{name, type, data});
        return true;
    });
}

// The source is left closed, so later calls on it return InvalidHandle.
Key::Key(Key&& other) noexcept
    : path_(std::move(other.path_)), open_(std::exchange(other.open_, false))
{
}

Key& Key::operator=(Key&& other) noexcept
{
    // The key held before is simply overwritten: no system handle stands behind it that would need
    // releasing.
    path_ = std::move(other.path_);
    open_ = std::exchange(other.open_, false);
    return *this;
}

long Key::close()
{
    // A second close reports InvalidHandle; createKey() and openKey() ignore that when they are
    // given a key that was never open.
    if (!open_)
        return InvalidHandle;
    open_ = false;
    path_.clear();
    return Success;
}

QByteArray szData(const QByteArray& ansiText)
{
    QByteArray data = ansiText;
    // Adds the NUL that lets the value be stored as quoted text: 12 becomes 31 32 00.
    data.append('\0');
    return data;
}

QByteArray dwordData(uint32_t value)
{
    // Low byte first on any machine: 0x12345678 becomes 78 56 34 12.
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return data;
}

bool dwordFromData(const QByteArray& data, uint32_t* value)
{
    if (data.size() != 4)
        return false;
    uint32_t v = 0;
    // Starts from the highest byte and shifts it up. The unsigned cast keeps a byte of 0x80 or
    // more from being sign-extended over the others.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(data[i]);
    *value = v;
    return true;
}

}  // namespace registry
