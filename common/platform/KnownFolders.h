#pragma once

#include <QString>

// The folders the programs read and write. Every function returns an absolute path
// that ends in "/", so that file names are appended directly, the way the programs
// append them to a folder that ends in a separator.
//
// Per-user folders follow the XDG base directories. Machine-wide folders are system
// locations when running as root and per-user stand-ins under the home folder
// otherwise; when TARVIK_ROOT is set they all live under that folder instead, so
// that tests and demos install and uninstall for real without touching the machine.
namespace platform {

// The folder of the running program file.
QString ExeFolder();
// Per-user application data ($XDG_DATA_HOME, else ~/.local/share).
QString AppDataFolder();
// The user's desktop (XDG desktop folder, else ~/Desktop).
QString DesktopFolder();
// $TMPDIR, else /tmp.
QString TempFolder();

// Machine-wide folders.
QString ProgramFilesFolder();
QString CommonProgramsFolder();
QString CommonDesktopFolder();
// Receives the uninstaller.
QString SystemFolder();
// Holds the registry store files.
QString RegistryFolder();
// Holds the lock files of named locks ($XDG_RUNTIME_DIR, else a per-user folder
// under the temp folder).
QString RuntimeFolder();

// A path written with backslashes (skins, catalogs, the programs' constants) in the
// platform's form: every "\" becomes "/".
QString NativePath(const QString& path);

}  // namespace platform
