#include "common/site_secrets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <optional>
#include <vector>

namespace site_secrets {
namespace {

const QByteArray kKeyPrefix = "derived_key.";
constexpr int kKeptKeys = 32;  // a few sites of five files each, and their compacted copies

struct KeptKey {
    QByteArray salt;  // hex
    QByteArray id;    // hex
    QByteArray key;   // hex
    QByteArray file;  // hex of the database file's path; empty: not known
};

struct Secrets {
    QString password;
    QString overrideCode;
    Status status = Status::Missing;
    std::vector<KeptKey> keys;
};

// Guards a kept key against a damaged line: a key taken wrongly would make its file unreadable.
QByteArray checkOf(const QByteArray& saltHex, const QByteArray& idHex, const QByteArray& keyHex)
{
    return QCryptographicHash::hash(saltHex + ':' + idHex + ':' + keyHex, QCryptographicHash::Sha256).toHex().left(16);
}

QByteArray keptKeyLine(const KeptKey& k)
{
    const QByteArray line = kKeyPrefix + k.salt + '=' + k.id + ':' + k.key + ':' + checkOf(k.salt, k.id, k.key);
    return k.file.isEmpty() ? line : line + ':' + k.file;
}

// "derived_key.<salt>=<id>:<key>:<check>[:<file>]", all hex; nothing for any other line or a damaged one.
std::optional<KeptKey> keptKeyOf(const QByteArray& line)
{
    const qsizetype eq = line.indexOf('=');
    if (!line.startsWith(kKeyPrefix) || eq < 0)
        return std::nullopt;
    const QList<QByteArray> value = line.mid(eq + 1).trimmed().toLower().split(':');
    if (value.size() != 3 && value.size() != 4)
        return std::nullopt;
    KeptKey kept{line.mid(kKeyPrefix.size(), eq - kKeyPrefix.size()).trimmed().toLower(), value[0], value[1],
                 value.value(3)};
    if (value[2] != checkOf(kept.salt, kept.id, kept.key))
        return std::nullopt;
    return kept;
}

// The files of a folder by the salt (hex) they begin with. A file is often made under a name of its
// own and renamed into place (a compaction, a restore, a new gConfig.mdb), so a key is looked for in
// its file's folder.
class FolderSalts {
public:
    // The first file of the folder, by name, that begins with the salt; empty when none does.
    QString fileHolding(const QString& folder, const QByteArray& saltHex)
    {
        auto it = salts_.find(folder);
        if (it == salts_.end()) {
            QHash<QByteArray, QString> found;
            for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
                QFile f(entry.filePath());
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray salt = f.read(16).toHex();
                if (!found.contains(salt))
                    found.insert(salt, entry.absoluteFilePath());
            }
            it = salts_.insert(folder, found);
        }
        return it->value(saltHex);
    }

private:
    QHash<QString, QHash<QByteArray, QString>> salts_;
};

// The key as it still belongs to a file: its own file while that begins with its salt or is not yet
// written as far as its salt; else the file of its folder it was renamed to, which the key then names;
// nothing when no file of its folder holds its salt. A key kept without its file stays as it is.
std::optional<KeptKey> stillServing(const KeptKey& k, FolderSalts& folders)
{
    if (k.file.isEmpty())
        return k;
    const QFileInfo file(QString::fromUtf8(QByteArray::fromHex(k.file)));
    if (file.exists() && file.size() < 16)
        return k;
    if (QFile own(file.filePath()); own.open(QIODevice::ReadOnly) && own.read(16).toHex() == k.salt)
        return k;
    const QString holder = folders.fileHolding(file.absolutePath(), k.salt);
    if (holder.isEmpty())
        return std::nullopt;
    KeptKey serving = k;
    serving.file = holder.toUtf8().toHex();
    return serving;
}

bool isKeptKeyLine(const QByteArray& line) { return line.trimmed().startsWith(kKeyPrefix); }

std::optional<Secrets>& cache()
{
    static std::optional<Secrets> c;
    return c;
}

const Secrets& secrets()
{
    auto& c = cache();
    if (!c) {
        c = Secrets{};
        QFile f(filePath());
        if (!f.exists()) {
            c->status = Status::Missing;
        } else if (!f.open(QIODevice::ReadOnly)) {
            c->status = Status::Unreadable;
        } else {
            const QByteArray text = f.readAll();
            const bool whole = f.error() == QFileDevice::NoError;
            c->status = whole ? Status::NoPassword : Status::Unreadable;
            for (const QByteArray& raw : text.split('\n')) {
                const QByteArray line = raw.trimmed();
                const qsizetype eq = line.indexOf('=');
                if (line.startsWith('#') || eq < 0)
                    continue;
                const QByteArray key = line.left(eq).trimmed();
                const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
                if (key == "database_password") {
                    c->password = value;
                    if (whole)
                        c->status = Status::Read;
                } else if (key == "override_code")
                    c->overrideCode = value;
                else if (const auto kept = keptKeyOf(line))
                    c->keys.push_back(*kept);
            }
        }
    }
    return *c;
}

}  // namespace

QString filePath()
{
    const QByteArray env = qgetenv("PELLORIN_SECRETS");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/pellorin/site.secrets");
}

QString databasePassword() { return secrets().password; }
Status status() { return secrets().status; }
QString overrideCode() { return secrets().overrideCode; }
QString connectString() { return QStringLiteral("MS Access;PWD=") + databasePassword(); }

QString withoutPassword(const QString& text)
{
    QString masked = text;
    const QString password = databasePassword();
    if (!password.isEmpty())
        masked.replace(password, QStringLiteral("******"));
    return masked;
}

bool write(const QString& databasePassword, const QString& overrideCode, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write("# Pellorin site secrets: keep this file private (mode 0600).\n");
    f.write("database_password=" + databasePassword.toUtf8() + "\n");
    f.write("override_code=" + overrideCode.toUtf8() + "\n");
    if (!f.commit())
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    reload();
    return true;
}

void reload() { cache().reset(); }

void keepOutOfCoreFiles()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

namespace {

std::optional<QByteArray> lookUp(const QByteArray& saltHex, const QByteArray& idHex)
{
    for (const KeptKey& k : secrets().keys)
        if (k.salt == saltHex && k.id == idHex)
            return QByteArray::fromHex(k.key);
    return std::nullopt;
}

}  // namespace

QByteArray findDerivedKey(const QByteArray& salt, const QByteArray& derivationId)
{
    const QByteArray saltHex = salt.toHex();
    const QByteArray idHex = derivationId.toHex();
    if (const auto key = lookUp(saltHex, idHex))
        return *key;
    reload();  // another process may have kept it since this one read the file
    return lookUp(saltHex, idHex).value_or(QByteArray());
}

namespace {

// Writes the kept keys again without those of files that are gone or hold another salt now, a key whose
// file was renamed naming the file it is now, and with `added` last (the oldest go beyond the limit).
void rewriteKeptKeys(const std::optional<KeptKey>& added)
{
    const QString path = filePath();
    if (!QFileInfo::exists(path))
        return;  // keys go only where the password already lives
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(2000))
        return;
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly))
        return;
    // Read again under the lock: other processes keep their keys in the same file.
    QList<QByteArray> lines = current.readAll().split('\n');
    current.close();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QByteArray saltHex = added ? added->salt : QByteArray();
    // A damaged line goes too, the key of the same salt kept before, and the keys of files that are gone;
    // a key whose file was renamed names the file it is now.
    FolderSalts folders;
    QList<QByteArray> kept;
    for (const QByteArray& line : lines) {
        if (!isKeptKeyLine(line)) {
            kept << line;
            continue;
        }
        const auto key = keptKeyOf(line.trimmed());
        if (!key || key->salt == saltHex)
            continue;
        if (const auto serving = stillServing(*key, folders))
            kept << (serving->file == key->file ? line : keptKeyLine(*serving));
    }
    if (!added && kept == lines)
        return;  // nothing to drop or rename: the file stays as it is
    lines = kept;
    if (added)
        lines << keptKeyLine(*added);
    qsizetype keys = std::count_if(lines.begin(), lines.end(), isKeptKeyLine);
    lines.removeIf([&keys](const QByteArray& line) {
        if (keys <= kKeptKeys || !isKeptKeyLine(line))
            return false;
        --keys;  // the oldest go first
        return true;
    });

    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QByteArray& line : lines)
        f.write(line + '\n');
    if (f.commit())
        reload();
}

}  // namespace

void keepDerivedKey(const QByteArray& salt, const QByteArray& derivationId, const QByteArray& key,
                    const QString& databaseFile)
{
    const QByteArray file = databaseFile.isEmpty() ? QByteArray() : QFileInfo(databaseFile).absoluteFilePath().toUtf8().toHex();
    rewriteKeptKeys(KeptKey{salt.toHex(), derivationId.toHex(), key.toHex(), file});
}

void pruneDerivedKeys() { rewriteKeptKeys(std::nullopt); }

}  // namespace site_secrets
