#include "data/paths.h"

#include "platform/forms/services.h"
#include "platform/vb/variant.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString cutRoot(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        return vb::Trim(folder.left(folder.size() - 1));
    return folder;
}

}  // namespace

QString JoinPath(const QString& folder, const QString& name)
{
    return cutRoot(folder) + QLatin1Char('/') + name;
}

QString ResolveFileCaseInsensitive(const QString& folder, const QString& name)
{
    const QString given = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(given))
        return given;
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    }
    return given;
}

QString ResolvePathCaseInsensitive(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return ResolveFileCaseInsensitive(QStringLiteral("."), path).mid(2);
    return ResolveFileCaseInsensitive(path.left(slash), path.mid(slash + 1));
}

QString ProgramFolder()
{
    return cutRoot(forms::app().path());
}
