#pragma once

#include <QString>

#include "app/core/DeviceInfo.h"

// The text by which a device's identifiers appear in a HID interface path:
// "vid_%04x&pid_%04x", lower-case digits, at least four of them.
QString DeviceMatchKey(quint32 vid, quint32 pid);

// Marks every record whose (nVid, nPid) or (nVid, nPid2) key occurs in PATH (any
// letter case) as connected when PRESENT, or as not connected otherwise. Returns
// true when at least one record's bConnected changed.
bool MatchDevicePath(DeviceList& list, const QString& path, bool present);
