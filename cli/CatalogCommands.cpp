/*
 * Implements the catalog, update-info, newer and devices commands of wenlo, listed in
 * kCatalogCommands and handed out by CatalogCommands. catalog and devices both read a device
 * catalog through ReadCatalogReporting and print each device as one JSON line built with JsonLine,
 * whose values pass through JsonString. devices first loads the store's uninstall entries once and
 * builds an install environment from them. It then reads the catalog with that environment, fills
 * in HID devices through the command library and prints only the devices the panel lists.
 * update-info and newer wrap ReadUpdateInfo and IsNewerVersion.
 */
#include "app/core/DeviceCatalog.h"
#include "app/core/DeviceInfo.h"
#include "app/core/InstallState.h"
#include "app/core/PanelRules.h"
#include "cli/Command.h"
#include "cli/CommandLibrary.h"
#include "cli/InputFile.h"
#include "cli/Output.h"
#include "common/DataFolderPath.h"
#include "common/platform/RegistryStore.h"

namespace {

// Declared ahead so the table below can name them before their definitions.
int Catalog(const QStringList& args);
int UpdateInfoCommand(const QStringList& args);
int Newer(const QStringList& args);
int Devices(const QStringList& args);

const Command kCatalogCommands[] = {
    {"catalog", "FILE",
     "print each device of a DeviceInfoList.csv as one JSON object per line, in file order, with the "
     "SHA-256 listed for its software and firmware packages (empty when none); rows that give no device "
     "are named on standard error. Nothing is installed, removed or looked up",
     Catalog},
    {"update-info", "FILE",
     "print the latest version and the update address of a DownloadInfo.csv, one per line",
     UpdateInfoCommand},
    {"newer", "INSTALLED LATEST",
     "print \"newer\" (exit 0) or \"not newer\" (exit 1) by the panel's version test", Newer},
    {"devices", "[--catalog FILE] [--debug]",
     "print the devices the panel would list now, with their state and enabled buttons, one JSON object per "
     "line; the catalog defaults to the one in the data folder. Nothing is removed",
     Devices},
};

QString JsonString(const QString& text) {
  QString json = QStringLiteral("\"");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // A high surrogate followed by a low one is a valid pair; both are copied and i steps past the
    // low one.
    const bool pairedHigh = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (pairedHigh) {
      json.append(c).append(text.at(++i));
    } else if (c == u'"' || c == u'\\') {
      json.append(u'\\').append(c);
    } else if (c == u'\n') {
      json.append(QLatin1String("\\n"));
    } else if (c == u'\r') {
      json.append(QLatin1String("\\r"));
    } else if (c == u'\t') {
      json.append(QLatin1String("\\t"));
    } else if (c.unicode() < 0x20 || c.isSurrogate()) {
      json.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0')));
    } else {
      json.append(c);
    }
  }
  return json + u'"';
}

// One JSON object on one line, keys in the order they are added.
class JsonLine {
 public:
  JsonLine& Text(const char* key, const QString& value) { return Add(key, JsonString(value)); }
  JsonLine& Text(const char* key, const DeviceText& value) { return Text(key, DeviceTextOf(value)); }
  JsonLine& Number(const char* key, quint32 value) { return Add(key, QString::number(value)); }
  JsonLine& Flag(const char* key, bool value) { return Add(key, value ? "true" : "false"); }
  QString ToString() const { return u'{' + m_parts.join(u',') + u'}'; }

 private:
  JsonLine& Add(const char* key, const QString& json) {
    m_parts.append(JsonString(QLatin1String(key)) + u':' + json);
    return *this;
  }
  QStringList m_parts;
};

// Every field of a catalog row, in a fixed key order, as the catalog command prints it.
QString CatalogJson(const DEVICE_INFO& d) {
  return JsonLine()
      .Text("szName", d.szName)
      .Number("nVid", d.nVid)
      .Number("nPid", d.nPid)
      .Number("nPid2", d.nPid2)
      .Text("szType", d.szType)
      .Text("szRegKey", d.szRegKey)
      .Text("szLatestVersion", d.szLatestVersion)
      .Text("szSoftwareUrl", d.szSoftwareUrl)
      .Text("szFirmwareInfo", d.szFirmwareInfo)
      .Text("szFirmwareUrl", d.szFirmwareUrl)
      .Text("szFirmwareExe", d.szFirmwareExe)
      .Text("szSmallPicUrl", d.szSmallPicUrl)
      .Text("szBigPicUrl", d.szBigPicUrl)
      .Text("szInstallExe", d.szInstallExe)
      .Text("szUpdateExe", d.szUpdateExe)
      .Text("szStartCmd", d.szStartCmd)
      .Text("szStartMenuFolder", d.szStartMenuFolder)
      .Text("szDesktopLink", d.szDesktopLink)
      .Text("szSoftwareSha256", d.szSoftwareSha256)
      .Text("szFirmwareSha256", d.szFirmwareSha256)
      .ToString();
}

// The device's state and which panel buttons it would enable; the button states come from
// ComputeButtonStates with the same debug flag that decides listing.
QString DeviceJson(const DEVICE_INFO& d, bool debug) {
  const ButtonStates buttons = ComputeButtonStates(d, debug);
  return JsonLine()
      .Text("szName", d.szName)
      .Number("nVid", d.nVid)
      .Number("nPid", d.nPid)
      .Flag("bConnected", d.bConnected == 1)
      .Flag("bInstalled", d.bInstalled != 0)
      .Text("szDisplayVersion", d.szDisplayVersion)
      .Text("szInstallLocation", d.szInstallLocation)
      .Flag("install", buttons.install)
      .Flag("start", buttons.start)
      .Flag("update", buttons.update)
      .Flag("uninstall", buttons.uninstall)
      .Flag("fw_update", buttons.firmwareUpdate)
      .ToString();
}

// Reads the catalog, naming unreadable files and dropped rows on standard error.
bool ReadCatalogReporting(const QString& path, DeviceList* list, const InstallEnvironment* install) {
  // An unreadable path is already reported by CheckInputFile, so nothing more is printed here.
  if (!CheckInputFile(path)) {
    return false;
  }
  const CatalogReport report = ReadDeviceCatalog(path, list, install);
  if (!report.opened) {
    PrintError(QStringLiteral("cannot read the catalog \"%1\"").arg(path));
    return false;
  }
  // Problem rows do not fail the read: each is named, and the devices that were read are still
  // kept with true returned.
  for (const CatalogProblem& problem : report.problems) {
    PrintError(
        QStringLiteral("%1: record %2 gives no device: %3").arg(path).arg(problem.record).arg(problem.text));
  }
  return true;
}

int Catalog(const QStringList& args) {
  if (args.size() != 1) {
    return UsageError(CommandNamed(kCatalogCommands, "catalog"));
  }
  DeviceList list;
  // Passes no install environment, unlike devices, which passes one built from the store.
  if (!ReadCatalogReporting(args.at(0), &list, nullptr)) {
    return kExitFailed;
  }
  for (const auto& d : list) {
    PrintLine(CatalogJson(*d));
  }
  return 0;
}

int UpdateInfoCommand(const QStringList& args) {
  if (args.size() != 1) {
    return UsageError(CommandNamed(kCatalogCommands, "update-info"));
  }
  const UpdateInfo info = ReadUpdateInfo(args.at(0));
  PrintLine(info.latestVersion);
  PrintLine(info.updateUrl);
  if (!CheckInputFile(args.at(0))) {
    return kExitFailed;
  }
  return 0;
}

int Newer(const QStringList& args) {
  if (args.size() != 2) {
    return UsageError(CommandNamed(kCatalogCommands, "newer"));
  }
  // Exit 0 for newer and kExitNo otherwise, so a script can test the answer by exit code alone.
  const bool newer = IsNewerVersion(args.at(0), args.at(1));
  PrintLine(newer ? QStringLiteral("newer") : QStringLiteral("not newer"));
  return newer ? 0 : kExitNo;
}

int Devices(const QStringList& args) {
  QString catalog = DataFolderPath() + QLatin1String(kDeviceCatalogFile);
  bool debug = false;
  // Options may come in any order. --catalog takes the next argument as the path, and a trailing
  // --catalog with no path, or any other argument, is a usage error.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args.at(i) == QLatin1String("--debug")) {
      debug = true;
    } else if (args.at(i) == QLatin1String("--catalog") && i + 1 < args.size()) {
      catalog = args.at(++i);
    } else {
      return UsageError(CommandNamed(kCatalogCommands, "devices"));
    }
  }
  // One read of the store for the whole catalog, and a damaged store is said, not
  // shown as "nothing installed".
  platform::RegResult read;
  const UninstallSnapshot entries = UninstallSnapshot::Load(platform::RegistryStore(), &read);
  if (!read.Ok()) {
    PrintError(read.message);
    return kExitFailed;
  }
  InstallEnvironment install = InstallEnvironment::ForMachine(entries);
  // Shortcut removal is turned off for this environment, in keeping with this command removing
  // nothing.
  install.removeShortcuts = false;
  DeviceList list;
  if (!ReadCatalogReporting(catalog, &list, &install)) {
    return kExitFailed;
  }
  // Runs after the catalog is read because enumeration works on the list's devices; a library that
  // cannot be loaded fails the command.
  if (!EnumerateHidDevicesThroughLibrary(list)) {
    return kExitFailed;
  }
  for (const auto& d : list) {
    // IsListed, with the debug flag, decides which devices appear; the rest are read but not
    // printed.
    if (IsListed(*d, debug)) {
      PrintLine(DeviceJson(*d, debug));
    }
  }
  return 0;
}

}  // namespace

// The array has static storage, so the returned span stays valid for the whole run.
std::span<const Command> CatalogCommands() { return kCatalogCommands; }
