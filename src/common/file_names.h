#pragma once
#include <QString>

// File names in a folder match without regard to case, as on the system's home platform: each
// element of the path is looked up as the existing entry whose name folds equal. Elements that do
// not exist stay as given, so the result names the file to create when nothing matches.
QString ResolveFileName(const QString& path);

// Makes a rename in the folder durable (fsync of the folder); failures are passed over.
void SyncFolder(const QString& folder);
