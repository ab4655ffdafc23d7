#pragma once

#include <QString>

// The main program's own folders: the data folder and the per-device folder names.

// The per-user application data folder followed by SUB (a path that starts and ends
// with a separator, "\" or "/"), created with its missing parents. Ends in "/".
QString EnsureAppDataFolder(const QString& sub);
// The data folder of the main program (catalog files, picture cache).
QString DataFolder();

// A device name as one folder name: "%", "/", "\" and control characters are written
// as %XX, and a name of dots only has its dots written as %2E, so that no name can
// reach outside the folder it is put in, and two names never share a folder.
QString DeviceFolderName(const QString& name);
