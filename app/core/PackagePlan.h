#pragma once

#include <QString>
#include <QStringList>

#include "app/core/DeviceInfo.h"

// What a software or firmware action works with: its mode, folders, file names,
// addresses and command lines. No file is touched here.

enum class PackageMode { Repeat = 0, Install = 1, Update = 2, Firmware = 3 };

// The mode of the last install, update or firmware update, for "download again".
class PackageModeMemory {
 public:
  // Repeat gives the last mode (Install when there was none); any other mode is
  // remembered and given back.
  PackageMode Resolve(PackageMode mode);

 private:
  PackageMode m_lastMode = PackageMode::Repeat;
};

// The package address of MODE (Install, Update or Firmware).
QString PackageUrl(const DEVICE_INFO& d, PackageMode mode);
// The program inside the package that MODE runs, as the catalog names it.
QString PackageProgramName(const DEVICE_INFO& d, PackageMode mode);

// The package folder of the device inside the user's private package folder (the
// platform's temporary folder + "tarvik-packages-" + the user id, mode 0700, owned by
// the user and no link), ending in "/"; empty when that folder cannot be made or is not
// private, so that nobody else can plant a file or link where packages are run from.
QString PrivatePackageFolder(const DEVICE_INFO& d);
// The extension (dot included) of the file name at the end of URL's path; empty
// when that name has none. Query and fragment are not part of the name.
QString UrlFileExtension(const QString& url);
// FOLDER + "Setup" + the extension of URL's file name.
QString PackageFile(const QString& folder, const QString& url);
// The program of the package inside FOLDER; empty when the catalog's name would
// leave the folder.
QString PackageProgramPath(const QString& folder, const QString& programName);

// The picture cache of a device, ending in "/": DATA_FOLDER + the device name.
QString PictureFolder(const QString& dataFolder, const DEVICE_INFO& d);
// PICTURE_FOLDER + BASE ("Big" or "Small") + the extension of URL's file name.
QString PictureFile(const QString& pictureFolder, const QString& base, const QString& url);

// URL with "http://" in front, unless it already starts with a scheme ("xxx://").
QString WithHttpScheme(const QString& url);

struct CommandSplit {
  QString program;
  QString arguments;
  bool operator==(const CommandSplit&) const = default;
};

// A start command splits at the first blank before which the text names an existing
// regular file, looked up as INSTALL_LOCATION followed directly by that text (the way
// StartProgram joins them); the rest, leading blank kept, is its arguments. Failing
// that, the program runs up to and including the first ".exe" (else ".com"), the rest
// again its arguments; failing that too, the whole command is the program.
CommandSplit SplitStartCommand(const QString& command, const QString& installLocation = {});
// The installed program that START runs and its arguments: the install location
// followed directly by the program part of the start command (the catalog's text
// carries any separator), in the platform's path form.
CommandSplit StartProgram(const DEVICE_INFO& d);
// An uninstall command splits at the first blank before which the text names an
// existing regular file (an absolute path as it stands, a relative one below
// INSTALL_LOCATION, which carries its separator); the program is then that file in the
// platform's path form and the text after the blank its arguments. Failing that, the
// program runs up to the first ".exe " (else ".com ") and the text after that blank is
// its arguments, the blank itself belonging to neither; failing that too, the whole
// command is the program.
CommandSplit SplitUninstallCommand(const QString& command, const QString& installLocation = {});

// The uninstaller that UNINSTALL runs. A folder named szRegKey under
// "InstallShield Installation Information" in one of PROGRAM_FOLDERS (each ending in
// "/"; a hit in a later folder replaces one in an earlier) gives its "Setup" program
// without arguments; otherwise szUninstallString split as above. A szRegKey that would
// leave that folder gives no hit.
CommandSplit UninstallProgram(const DEVICE_INFO& d, const QStringList& programFolders);
