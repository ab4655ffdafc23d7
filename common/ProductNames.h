#pragma once

#include "common/ProgramNames.h"

// The names under which the product is installed, shared by the installer, which
// creates them, and the uninstaller, which removes them again. Paths use "/"; registry
// key paths keep their "\". The names the programs share at run time (window titles,
// program files, the data folder) are in common/ProgramNames.h.

// The product's uninstall key below HKEY_LOCAL_MACHINE.
inline constexpr char kProductUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
    "{6F2C9B14-3D8E-4A71-B5C0-92E7D4A18F36}_TARVIK_WENLO";
// The machine's autostart key and the product's value in it.
inline constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
inline constexpr char kRunValueName[] = "Tarvik Wenlo";

// Below the common programs menu, and the default destination below the program files.
inline constexpr char kStartMenuFolder[] = "Tarvik/Tarvik Wenlo";

inline constexpr char kUninstallerFile[] = "uninsTarvik Wenlo";
inline constexpr char kUninstallListFile[] = "uninsTarvik Wenlo.dat";
inline constexpr char kProgramShortcut[] = "Tarvik Wenlo.lnk";
inline constexpr char kUninstallShortcut[] = "Uninstall Tarvik Wenlo.lnk";
// The product icon in the installed program folder, which the shortcuts show.
inline constexpr char kProgramIconFile[] = "io.tarvik.Wenlo.png";

// Below the installer's folder: the files to install and the uninstaller with its lists.
inline constexpr char kPackageFilesFolder[] = "Setup/File/";
inline constexpr char kPackageUninstallFolder[] = "Setup/unist/";
