#pragma once
#include <QString>

// Paths of this platform: "/" separates folders; a folder's one trailing "/" (the root) is cut and the
// rest trimmed before a name is joined; file names in a folder match without regard to case.

// The program folder (App.Path), as it is joined to a file name.
QString ProgramFolder();

// folder + "/" + name, after a trailing "/" of the folder is cut and the rest trimmed of blanks.
QString JoinPath(const QString& folder, const QString& name);

// folder + "/" + name with every element matched without regard to case (an upper-cased site folder
// still finds its files); elements that do not exist stay as given.
QString ResolveFileCaseInsensitive(const QString& folder, const QString& name);

// The same for a whole path.
QString ResolvePathCaseInsensitive(const QString& path);
