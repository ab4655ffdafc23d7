#include "PackagePlan.h"

#include <QRegularExpression>

#include "FolderTree.h"
#include "SpecialFolders.h"

PackageMode PackageModeMemory::Resolve(PackageMode mode) {
  if (mode == PackageMode::Repeat) {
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
    case PackageMode::Repeat:
      break;
  }
  return DeviceTextOf(d.szInstallExe);
}

QString PackageFolder(const DEVICE_INFO& d) {
  return platform::TempFolder() + DeviceFolderName(DeviceTextOf(d.szName)) + '/';
}

QString UrlFileExtension(const QString& url) {
  QString path = url;
  const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  if (end >= 0) {
    path.truncate(end);
  }
  const qsizetype slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf('.');
  return dot < 0 ? QString() : name.mid(dot);
}

QString PackageFile(const QString& folder, const QString& url) {
  return folder + QLatin1String("Setup") + UrlFileExtension(url);
}

QString PackageProgramPath(const QString& folder, const QString& programName) {
  return ConfinedPath(folder, programName);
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

CommandSplit SplitAt(const QString& command, const char* first, const char* second, qsizetype programLength) {
  qsizetype at = command.indexOf(QLatin1String(first));
  if (at < 0) {
    at = command.indexOf(QLatin1String(second));
  }
  if (at < 0) {
    return {command, QString()};
  }
  return {command.left(at + programLength), command.mid(at + qstrlen(first))};
}

}  // namespace

CommandSplit SplitStartCommand(const QString& command) { return SplitAt(command, ".exe", ".com", 4); }

CommandSplit StartProgram(const DEVICE_INFO& d) {
  const CommandSplit split = SplitStartCommand(DeviceTextOf(d.szStartCmd));
  return {platform::NativePath(DeviceTextOf(d.szInstallLocation) + split.strProgram), split.strArguments};
}

CommandSplit SplitUninstallCommand(const QString& command) { return SplitAt(command, ".exe ", ".com ", 4); }
