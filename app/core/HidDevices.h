#pragma once

#include <QString>
#include <QStringList>

#include "app/core/DeviceInfo.h"

// The HID interfaces of the machine. Each interface is named by a path that holds its
// identifiers the way the matching expects them: the device's sys path followed by
// "#vid_xxxx&pid_xxxx".

// The path of the interface at SYS_PATH whose udev property HID_ID is HID_ID
// ("bus:vendor:product" in hexadecimal); empty when HID_ID cannot be read.
QString HidInterfacePath(const QString& sysPath, const QString& hidId);

// The paths of the HID interfaces present now; empty when none or when the device
// database cannot be read.
QStringList EnumerateHidPaths();

// Marks every record that matches a present HID interface as connected.
void EnumerateHidDevices(DeviceList& list);
