#pragma once

#include <QString>

#include "app/core/DeviceInfo.h"

// The device panel's decisions, free of any window.

// A record is listed when it is plugged in, its software is installed, or in debug mode.
bool IsListed(const DEVICE_INFO& d, bool debug);

// Which of the panel's action buttons are enabled for the selected device.
struct ButtonStates {
  bool install = false;
  bool start = false;
  bool update = false;
  bool uninstall = false;
  bool firmwareUpdate = false;
  bool operator==(const ButtonStates&) const = default;
};
ButtonStates ComputeButtonStates(const DEVICE_INFO& d, bool debug);

// Whether the catalog's version LATEST is newer than the installed version INSTALLED,
// comparing dotted decimal texts part by part as integers (1.10 is newer than 1.9).
// A text that runs out of parts repeats its last part.
bool IsNewerVersion(const QString& installed, const QString& latest);
