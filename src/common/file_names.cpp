#include "common/file_names.h"

#include "platform/vb/variant.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isAscii(const char* name)
{
    for (; *name; ++name)
        if (static_cast<unsigned char>(*name) >= 0x80)
            return false;
    return true;
}

// Whether an entry can fold equal to `folded`, decided without decoding the entry when both are
// plain ASCII, as most names in a large folder are; `asciiFolded` is `folded` when it is ASCII.
bool mayFoldEqual(const char* entry, const QByteArray& asciiFolded)
{
    if (!isAscii(entry))
        return true;
    if (asciiFolded.isNull())
        return false;  // an ASCII name folds to ASCII
    const auto length = static_cast<qsizetype>(std::strlen(entry));
    if (length != asciiFolded.size())
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = entry[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c) != asciiFolded[i])
            return false;
    }
    return true;
}

// The folder is read entry by entry rather than listed and sorted: it may be a large one (a data
// folder under /tmp). Of entries that fold equal, which a case-blind platform cannot hold, the one
// first in name order wins.
QString scanFolder(const QString& folder, const QString& folded)
{
    const bool asciiName = std::all_of(folded.begin(), folded.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray asciiFolded = asciiName ? folded.toLatin1() : QByteArray();
    DIR* dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData());
    if (!dir)
        return QString();
    QString match;
    while (const dirent* entry = ::readdir(dir)) {
        const char* entryName = entry->d_name;
        if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0 ||
            !mayFoldEqual(entryName, asciiFolded))
            continue;
        const QString candidate = QFile::decodeName(entryName);
        if (vb::UCase(candidate) != folded)
            continue;
        if (match.isNull() || candidate.compare(match, Qt::CaseInsensitive) < 0 ||
            (candidate.compare(match, Qt::CaseInsensitive) == 0 && candidate < match))
            match = candidate;
    }
    ::closedir(dir);
    return match;
}

// Names found by reading their folder, by folder and folded name. The settings load resolves the
// data folder on every save; reading a busy /tmp each time cost more than the save's write.
struct FoundNames {
    QMutex mutex;
    QHash<QString, QString> entries;
};

FoundNames& foundNames()
{
    static FoundNames names;
    return names;
}

constexpr qsizetype kMaxFoundNames = 256;

// A name found once keeps its entry while that entry exists: another that folds equal, made later,
// does not take its place. A name not found, or whose entry is gone, reads the folder again, so a
// file made or renamed later is found.
QString matchInFolder(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QString folded = vb::UCase(name);
    const QString key = folder + QLatin1Char('/') + folded;
    FoundNames& found = foundNames();
    {
        QMutexLocker lock(&found.mutex);
        const auto kept = found.entries.constFind(key);
        if (kept != found.entries.cend() && QFileInfo::exists(folder + QLatin1Char('/') + *kept))
            return *kept;
    }
    const QString match = scanFolder(folder, folded);
    if (match.isNull())
        return name;
    QMutexLocker lock(&found.mutex);
    if (found.entries.size() >= kMaxFoundNames)
        found.entries.clear();
    found.entries.insert(key, match);
    return match;
}

}  // namespace

QString ResolveFileName(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = absolute ? QString() : QStringLiteral(".");
    bool found = true;
    for (const QString& part : parts) {
        const QString name = found && part != QLatin1String(".") && part != QLatin1String("..")
                                 ? matchInFolder(resolved, part)
                                 : part;
        resolved += QLatin1Char('/') + name;
        found = found && QFileInfo::exists(resolved);
    }
    if (!absolute)
        resolved = resolved.mid(2);
    if (path.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved.isEmpty() ? path : resolved;
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
