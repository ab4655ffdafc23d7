#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

#include "app/core/DeviceInfo.h"

struct InstallEnvironment;

// The two catalog files in the data folder.
inline constexpr char kDeviceCatalogFile[] = "DeviceInfoList.csv";
inline constexpr char kUpdateInfoFile[] = "DownloadInfo.csv";

// Why one record of the device catalog gave no device; nRecord counts from 1.
struct CatalogProblem {
  int record = 0;
  QString text;
};

struct CatalogReport {
  bool opened = false;  // the file could be read
  int accepted = 0;
  QList<CatalogProblem> problems;
};

// One device catalog record as a zero-filled record with the columns copied in, or
// nullptr with the reason in *problem: fewer than six fields, an empty name, a vendor
// or product id that reads as 0, or a text of more than 259 units (such a row is
// dropped whole rather than cut, so that no address, key or command is shortened
// into a different one). The package digests of columns 18 and 19 never drop a row:
// they are kept as written (cut to fit), and one that is malformed fails the package
// check.
std::unique_ptr<DEVICE_INFO> ParseDeviceRow(QStringView record, QString* problem);

// Appends one record per accepted row of the catalog file PATH to LIST, in file order.
// With INSTALL, each accepted record's installed state is refreshed first; without it
// nothing outside LIST is read or changed.
CatalogReport ReadDeviceCatalog(const QString& path, DeviceList* list,
                                const InstallEnvironment* install = nullptr);

// The suite's own update information; both empty when the file is missing.
struct UpdateInfo {
  QString latestVersion;
  QString updateUrl;
};

// The last row with at least two fields wins.
UpdateInfo ReadUpdateInfo(const QString& path);
