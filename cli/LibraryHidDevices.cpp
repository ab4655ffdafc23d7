// The HID enumeration of "wenlo devices", in the command library because it needs libudev.
#include "app/core/HidDevices.h"
#include "cli/CommandLibrary.h"

WENLO_LIBRARY_ENTRY void WenloEnumerateHidDevices(DeviceList& list) { EnumerateHidDevices(list); }
