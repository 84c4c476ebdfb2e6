#include "common/file_names.h"

#include "platform/vb/variant.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString matchInFolder(const QString& folder, const QString& name)
{
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QString folded = vb::UCase(name);
    const QStringList entries = QDir(folder.isEmpty() ? QStringLiteral("/") : folder)
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (vb::UCase(entry) == folded)
            return entry;
    return name;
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
