/*
 * Builds matchable interface paths from udev. HidInterfacePath appends the vendor/product key
 * taken from a HID_ID value to a sys path, and EnumerateHidPaths walks the hid subsystem once to
 * collect them. EnumerateHidDevices marks each record that matches one of these paths as
 * connected.
 */
#include "app/core/HidDevices.h"

#include <libudev.h>

#include "app/core/DeviceMatching.h"

QString HidInterfacePath(const QString& sysPath, const QString& hidId) {
  const QStringList parts = hidId.split(':');
  // The bus, the first part, is not used. An empty HID_ID splits into a single part and gives an
  // empty path.
  if (parts.size() != 3) {
    return {};
  }
  bool vendorOk = false;
  bool productOk = false;
  // "0003:0000046D:0000C52B" reads as vendor 0x46d and product 0xc52b, which gives
  // "#vid_046d&pid_c52b".
  const quint32 vendor = parts.at(1).toUInt(&vendorOk, 16);
  const quint32 product = parts.at(2).toUInt(&productOk, 16);
  if (!vendorOk || !productOk) {
    return {};
  }
  return sysPath + '#' + DeviceMatchKey(vendor, product);
}

QStringList EnumerateHidPaths() {
  QStringList paths;
  udev* context = udev_new();
  if (context == nullptr) {
    return paths;
  }
  udev_enumerate* enumerate = udev_enumerate_new(context);
  // If any setup step fails the loop is skipped, and the cleanup below still runs.
  if (enumerate != nullptr && udev_enumerate_add_match_subsystem(enumerate, "hid") >= 0 &&
      udev_enumerate_scan_devices(enumerate) >= 0) {
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
      udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
      if (device == nullptr) {
        continue;
      }
      const QString path =
          HidInterfacePath(QString::fromLocal8Bit(udev_device_get_syspath(device)),
                           QString::fromLatin1(udev_device_get_property_value(device, "HID_ID")));
      // Devices without a usable HID_ID are left out.
      if (!path.isEmpty()) {
        paths.append(path);
      }
      udev_device_unref(device);
    }
  }
  udev_enumerate_unref(enumerate);
  udev_unref(context);
  return paths;
}

void EnumerateHidDevices(DeviceList& list) {
  for (const QString& path : EnumerateHidPaths()) {
    // Only sets records connected; a record already marked connected whose device is gone stays
    // marked.
    MatchDevicePath(list, path, true);
  }
}
