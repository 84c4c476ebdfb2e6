#pragma once
#include <QString>

// Paths of this platform: "/" separates folders; a folder's one trailing "/" (the root) is cut and the
// rest trimmed before a name is joined; file names in a folder match without regard to case.

// The program folder (App.Path), as it is joined to a file name.
QString ProgramFolder();

// folder + "/" + name, after a trailing "/" of the folder is cut and the rest trimmed of blanks.
QString JoinPath(const QString& folder, const QString& name);

// The path of the entry of `folder` whose name equals `name` without regard to case; the path as
// given (folder + "/" + name) when the folder holds none or cannot be read.
QString ResolveFileCaseInsensitive(const QString& folder, const QString& name);

// The same for a whole path: its last component is matched in its folder.
QString ResolvePathCaseInsensitive(const QString& path);
