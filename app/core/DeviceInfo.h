#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The number of UTF-16 units of every text field of a device record, terminator
// included: a text of at most 259 units fits.
inline constexpr int kDeviceTextUnits = 260;

using DeviceText = char16_t[kDeviceTextUnits];

// One catalog device with its live state. The text fields are fixed, zero-terminated
// UTF-16 arrays; they are written only through SetDeviceText, which never writes past
// a field. Created zero-filled (DEVICE_INFO{}) by the catalog reader.
//
// The device pictures are not part of the record: they are GUI objects, and the
// panel keeps them in its own cache keyed by the record's address, which stays fixed
// because the list owns each record through a unique_ptr.
struct DEVICE_INFO {
  qint32 bConnected;
  DeviceText szName;
  quint32 nVid;
  quint32 nPid;
  quint32 nPid2;
  DeviceText szType;
  DeviceText szRegKey;
  DeviceText szLatestVersion;
  DeviceText szSoftwareUrl;
  DeviceText szFirmwareInfo;
  DeviceText szFirmwareUrl;
  DeviceText szFirmwareExe;
  DeviceText szSmallPicUrl;
  DeviceText szBigPicUrl;
  DeviceText szInstallExe;
  DeviceText szUpdateExe;
  DeviceText szStartCmd;
  DeviceText szStartMenuFolder;
  DeviceText szDesktopLink;
  quint8 bLinkKnown;
  quint8 bInstalled;
  DeviceText szInstallLocation;
  DeviceText szUninstallString;
  DeviceText szDisplayVersion;
  quint8 bLinkOn;
};

// The device list: the records in catalog order, owned by the list. Records are only
// appended; their addresses never change.
using DeviceList = std::vector<std::unique_ptr<DEVICE_INFO>>;

// Copies TEXT into FIELD with its terminator. A text of more than 259 units does not
// fit: FIELD is left as it was and the result is false.
bool SetDeviceText(DeviceText& field, QStringView text);
// The text held by FIELD, up to its terminator.
QString DeviceTextOf(const DeviceText& field);
// True when FIELD holds the empty text.
inline bool IsEmptyText(const DeviceText& field) { return field[0] == u'\0'; }
