/*
 * Builds the paths of the program's files, and hands matching without regard to case to
 * ResolveFileName.
 */
#include "data/paths.h"

#include "common/file_names.h"

#include "platform/forms/services.h"
#include "platform/vb/variant.h"


namespace {

QString cutRoot(const QString& folder)
{
    // The root "/" becomes empty, so joining "a" gives "/a", not "//a". A folder without the slash
    // comes back unchanged, blanks included.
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
    return ResolveFileName(folder + QLatin1Char('/') + name);
}

QString ResolvePathCaseInsensitive(const QString& path)
{
    return ResolveFileName(path);
}

QString ProgramFolder()
{
    return cutRoot(forms::app().path());
}
