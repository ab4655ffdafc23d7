/*
 * Derives, from a device record and a package mode, the addresses, folder and file names and
 * program command lines that the software and firmware actions use. Apart from making the private
 * package root and testing whether files exist, it works on text only. PackageModeMemory turns
 * Repeat into the last real mode, which then selects the URL and program name. Start and uninstall
 * commands are split into program and arguments, first by looking for an existing file at each
 * blank, then by an extension rule.
 */
#include "app/core/PackagePlan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

#include "app/core/AppFolders.h"
#include "common/platform/FolderTree.h"
#include "common/platform/KnownFolders.h"

PackageMode PackageModeMemory::Resolve(PackageMode mode) {
  if (mode == PackageMode::Repeat) {
    // Repeat is never stored, so m_lastMode stays Repeat only until the first other mode.
    // Resolve(Update) followed by Resolve(Repeat) gives Update, while Repeat as the very first
    // call gives Install.
    return m_lastMode == PackageMode::Repeat ? PackageMode::Install : m_lastMode;
  }
  m_lastMode = mode;
  return mode;
}

QString PackageUrl(const DEVICE_INFO& d, PackageMode mode) {
  return DeviceTextOf(mode == PackageMode::Firmware ? d.szFirmwareUrl : d.szSoftwareUrl);
}

QString PackageProgramName(const DEVICE_INFO& d, PackageMode mode) {
  switch (mode) {
    case PackageMode::Update:
      return DeviceTextOf(d.szUpdateExe);
    case PackageMode::Firmware:
      return DeviceTextOf(d.szFirmwareExe);
    case PackageMode::Install:
    // Repeat has no program of its own and, like Install, names the install program.
    case PackageMode::Repeat:
      break;
  }
  return DeviceTextOf(d.szInstallExe);
}

QString PrivatePackageFolder(const DEVICE_INFO& d) {
  // The user id in the name gives each user a root of their own under the temporary folder. When
  // EnsurePrivateFolder fails, the empty result leaves the caller with no folder at all.
  const QString root = platform::TempFolder() + QStringLiteral("tarvik-packages-%1").arg(::getuid());
  if (!platform::EnsurePrivateFolder(root)) {
    return {};
  }
  return root + '/' + DeviceFolderName(DeviceTextOf(d.szName)) + '/';
}

QString UrlFileExtension(const QString& url) {
  // Static, so the pattern is compiled once for all calls.
  static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
  QString path = url;
  const qsizetype end = path.indexOf(queryOrFragment);
  if (end >= 0) {
    path.truncate(end);
  }
  // Both slash kinds count as separators; with neither present, -1 + 1 takes the whole text as the
  // name.
  const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf('.');
  return dot < 0 ? QString() : name.mid(dot);
}

QString PackageFile(const QString& folder, const QString& url) {
  return folder + QLatin1String("Setup") + UrlFileExtension(url);
}

QString PackageProgramPath(const QString& folder, const QString& programName) {
  return platform::ConfinedPath(folder, programName);
}

QString PictureFolder(const QString& dataFolder, const DEVICE_INFO& d) {
  return dataFolder + DeviceFolderName(DeviceTextOf(d.szName)) + '/';
}

QString PictureFile(const QString& pictureFolder, const QString& base, const QString& url) {
  return pictureFolder + base + UrlFileExtension(url);
}

QString WithHttpScheme(const QString& url) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  return scheme.match(url).hasMatch() ? url : QLatin1String("http://") + url;
}

namespace {

// The position of the ".exe" or ".com" rule's split, or -1 when neither occurs.
qsizetype ExtensionSplit(const QString& command, const char* first, const char* second) {
  const qsizetype at = command.indexOf(QLatin1String(first));
  // The second pattern is looked for only when the first occurs nowhere, so a later ".exe" wins
  // over an earlier ".com".
  return at >= 0 ? at : command.indexOf(QLatin1String(second));
}

// Programs here carry no extension, so a command such as "bin/App -tray" is split at
// the first blank before which the text names an existing regular file, as LOCATE
// places it; -1 when no such blank exists.
template <typename Locate>
qsizetype ProgramEnd(const QString& command, Locate locate) {
  for (qsizetype blank = command.indexOf(' '); blank >= 0; blank = command.indexOf(' ', blank + 1)) {
    // A blank at position 0 would test an empty program and is skipped. Blanks are tried left to
    // right, so the shortest prefix naming a file wins.
    if (blank > 0 && QFileInfo(locate(command.left(blank))).isFile()) {
      return blank;
    }
  }
  return -1;
}

}  // namespace

CommandSplit SplitStartCommand(const QString& command, const QString& installLocation) {
  // An existing program comes first, so that an argument such as "www.example.com"
  // never decides where the program ends.
  qsizetype end = ProgramEnd(
      command, [&](const QString& program) { return platform::NativePath(installLocation + program); });
  if (end < 0) {
    end = ExtensionSplit(command, ".exe", ".com");
    // +4 keeps the extension's four characters in the program: "App.exe -tray" gives "App.exe" and
    // " -tray".
    end = end < 0 ? -1 : end + 4;
  }
  return end < 0 ? CommandSplit{command, QString()} : CommandSplit{command.left(end), command.mid(end)};
}

CommandSplit StartProgram(const DEVICE_INFO& d) {
  const QString location = DeviceTextOf(d.szInstallLocation);
  const CommandSplit split = SplitStartCommand(DeviceTextOf(d.szStartCmd), location);
  // The location is prefixed only after splitting, the same way SplitStartCommand's existence test
  // joined it, so both name the same file.
  return {platform::NativePath(location + split.program), split.arguments};
}

CommandSplit SplitUninstallCommand(const QString& command, const QString& installLocation) {
  const auto locate = [&](const QString& program) {
    const QString native = platform::NativePath(program);
    if (QDir::isAbsolutePath(native)) {
      return native;
    }
    // Without an install location a relative text locates to an empty path, which is never a file,
    // so only absolute programs can end the split by existence.
    return installLocation.isEmpty() ? QString() : platform::NativePath(installLocation + program);
  };
  // An existing program comes first, as for start commands.
  const qsizetype end = ProgramEnd(command, locate);
  if (end >= 0) {
    // end + 1 drops the splitting blank, and the program is the located path rather than the raw
    // text.
    return {locate(command.left(end)), command.mid(end + 1)};
  }
  // The trailing blank in the patterns means a lone "unins.exe" does not split here and ends as
  // the whole command. "unins.exe /S" gives "unins.exe" and "/S".
  const qsizetype at = ExtensionSplit(command, ".exe ", ".com ");
  if (at >= 0) {
    return {command.left(at + 4), command.mid(at + 5)};
  }
  return {command, QString()};
}

CommandSplit UninstallProgram(const DEVICE_INFO& d, const QStringList& programFolders) {
  QString program;
  // There is no break: every folder is tried, so the last folder with a match decides.
  for (const QString& folder : programFolders) {
    const QString f = platform::ConfinedPath(
        folder + QLatin1String("InstallShield Installation Information/"), DeviceTextOf(d.szRegKey));
    if (!f.isEmpty() && QFileInfo(f).isDir()) {
      // cleanPath removes any trailing separator before "/Setup" is appended.
      program = QDir::cleanPath(f) + QLatin1String("/Setup");
    }
  }
  if (!program.isEmpty()) {
    return {program, QString()};
  }
  return SplitUninstallCommand(DeviceTextOf(d.szUninstallString), DeviceTextOf(d.szInstallLocation));
}
