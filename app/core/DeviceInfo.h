#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The number of UTF-16 units of every text field of a device record, terminator
// included: a text of at most 259 units fits.
inline constexpr int kDeviceTextUnits = 260;

// One text field of a device record: at most 259 UTF-16 units, held compactly (an
// empty text takes nothing beyond the field itself, a set one only its own units) so
// that a catalog of 100,000 rows costs about a kilobyte per row instead of eighteen
// zero-filled 260-unit arrays. Written only through SetDeviceText, read through
// DeviceTextOf and IsEmptyText.
class DeviceText {
 public:
  bool operator==(const DeviceText&) const = default;

 private:
  friend bool SetDeviceText(DeviceText& field, QStringView text);
  friend QString DeviceTextOf(const DeviceText& field);
  friend bool IsEmptyText(const DeviceText& field);

  QString m_text;
};

// One catalog device with its live state. Created empty (DEVICE_INFO{}: numbers 0,
// texts empty) by the catalog reader.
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
  // Columns 18 and 19: the SHA-256 of the software and of the firmware package as the
  // catalog writes it (64 hexadecimal digits, either case). Empty when the catalog
  // names none; a malformed value is kept as it stands, so that the package check
  // refuses the package instead of skipping the check.
  DeviceText szSoftwareSha256;
  DeviceText szFirmwareSha256;
  quint8 bLinkKnown;
  quint8 bInstalled;
  DeviceText szInstallLocation;
  DeviceText szUninstallString;
  DeviceText szDisplayVersion;
  quint8 bLinkOn;

  bool operator==(const DEVICE_INFO&) const = default;
};

// The device list: the records in catalog order, owned by the list. Records are only
// appended; their addresses never change.
using DeviceList = std::vector<std::unique_ptr<DEVICE_INFO>>;

// Copies TEXT into FIELD. A text of more than 259 units does not fit: FIELD is left as
// it was and the result is false. Like the fixed fields it stands for, a field ends at
// the first NUL of TEXT.
bool SetDeviceText(DeviceText& field, QStringView text);
// The text held by FIELD.
QString DeviceTextOf(const DeviceText& field);
// True when FIELD holds the empty text.
inline bool IsEmptyText(const DeviceText& field) { return field.m_text.isEmpty(); }
