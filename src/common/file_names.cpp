#include "common/file_names.h"

#include "platform/vb/variant.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder's entries by folded name, as listed when the folder's modification time was `modified`.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    QHash<QString, QString> byFoldedName;
};

struct ListingCache {
    QMutex mutex;
    QHash<QString, FolderListing> folders;
};

ListingCache& listings()
{
    static ListingCache cache;
    return cache;
}

// Enough for the data, program and backup folders and their parents.
constexpr qsizetype kMaxFoldersKept = 64;

bool statFolder(const QString& folder, struct stat& st)
{
    return ::stat(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool sameFolderState(const FolderListing& l, const struct stat& st)
{
    return l.device == st.st_dev && l.inode == st.st_ino && l.modified.tv_sec == st.st_mtim.tv_sec &&
           l.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// Of entries that fold equal, the one first in the listing's order wins, as a walk through it finds.
FolderListing listFolder(const QString& folder, const struct stat& st)
{
    FolderListing l{st.st_dev, st.st_ino, st.st_mtim, {}};
    const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral("/") : folder)
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    l.byFoldedName.reserve(entries.size());
    for (const QString& entry : entries) {
        const QString folded = vb::UCase(entry);
        if (!l.byFoldedName.contains(folded))
            l.byFoldedName.insert(folded, entry);
    }
    return l;
}

QString matchInFolder(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QString folded = vb::UCase(name);
    // A folder's listing is kept while its modification time stands, and what it names is checked
    // to exist still: a large folder (a data folder under /tmp) is not listed on every open. A name
    // it lacks, or one gone since, lists the folder again, so a file made or renamed within the
    // clock's resolution is found all the same.
    struct stat st {};
    const bool haveState = statFolder(folder, st);
    ListingCache& cache = listings();
    if (haveState) {
        QMutexLocker lock(&cache.mutex);
        const auto kept = cache.folders.constFind(folder);
        if (kept != cache.folders.cend() && sameFolderState(*kept, st)) {
            const auto entry = kept->byFoldedName.constFind(folded);
            if (entry != kept->byFoldedName.cend() && QFileInfo::exists(folder + QLatin1Char('/') + *entry))
                return *entry;
        }
    }
    FolderListing listed = listFolder(folder, st);
    const QString match = listed.byFoldedName.value(folded, name);
    if (haveState) {
        QMutexLocker lock(&cache.mutex);
        if (cache.folders.size() >= kMaxFoldersKept && !cache.folders.contains(folder))
            cache.folders.clear();
        cache.folders.insert(folder, std::move(listed));
    }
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
