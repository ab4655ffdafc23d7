#pragma once

#include <QString>

// Folder trees: creating and removing them, and turning outside texts into paths that
// stay inside the folder meant for them. Nothing here follows a symbolic link that
// outside text could have planted.

namespace platform {

// Creates PATH (ending in a separator) with its missing parents. True when the last
// creation attempt succeeded or PATH already was a folder.
bool CreateFolderTree(const QString& path);

// Removes the folder PATH with everything below it. Symbolic links are removed, never
// followed (PATH itself being a link removes just the link); folders without write
// permission are made writable so their entries can go. Refuses the file-system root,
// the home folder, the platform's own folders (data, desktop, temporary, the
// machine-wide folders and the registry folder) and every folder that contains one of
// them. True when the folder itself was removed.
bool DeleteFolderTree(const QString& path);

// True when DeleteFolderTree refuses PATH because it is, or holds, one of the folders
// named there (also once links on the way are resolved). For callers that remove empty
// parent folders one by one and must stop before such a folder.
bool IsProtectedFolder(const QString& path);

// Makes PATH a folder only this user may enter (mode 0700) when it is missing. True
// when PATH is then a real folder (not a link) owned by this user and closed to
// everybody else, so that nobody else can plant files or links in it.
bool EnsurePrivateFolder(const QString& path);

// BASE (ending in "/") + RELATIVE, with "\" read as "/" and "." parts dropped; empty
// when RELATIVE is absolute, has a ".." part, or names BASE itself.
QString ConfinedPath(const QString& base, const QString& relative);

// True when the existing folder that holds PATH lies inside BASE once symbolic links
// are resolved, so that a link below BASE cannot carry a removal outside it.
bool ParentStaysInside(const QString& path, const QString& base);

}  // namespace platform
