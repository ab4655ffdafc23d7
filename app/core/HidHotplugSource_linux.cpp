/*
 * Listens on a udev netlink monitor filtered to the hid subsystem. A QSocketNotifier on the
 * monitor's descriptor calls ReadEvents on this object's thread, and ReadEvents turns add and
 * remove events into deviceChanged signals. The path reported for each added interface is
 * remembered by sys path, so that its removal is reported with the same path.
 */
#include "app/core/HidHotplugSource.h"

#include <QSocketNotifier>

#include <libudev.h>

#include "app/core/HidDevices.h"

HidHotplugSource::HidHotplugSource(QObject* parent) : QObject(parent) {
  m_udev = udev_new();
  if (m_udev == nullptr) {
    return;
  }
  m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
  if (m_monitor == nullptr ||
      udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hid", nullptr) < 0 ||
      udev_monitor_enable_receiving(m_monitor) < 0) {
    // m_notifier stays null, so IsActive reports false; the destructor releases whatever was made
    // up to this point.
    return;
  }
  m_notifier = new QSocketNotifier(udev_monitor_get_fd(m_monitor), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &HidHotplugSource::ReadEvents);
}

HidHotplugSource::~HidHotplugSource() {
  // The notifier is deleted before the monitor is unreffed, so it stops watching the descriptor
  // before that descriptor goes away.
  delete m_notifier;
  udev_monitor_unref(m_monitor);
  udev_unref(m_udev);
}

void HidHotplugSource::ReadEvents() {
  // Drains every queued event on each activation, stopping when receive returns null.
  while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
    const QString action = QString::fromLatin1(udev_device_get_action(device));
    const QString sysPath = QString::fromLocal8Bit(udev_device_get_syspath(device));
    const QString hidId = QString::fromLatin1(udev_device_get_property_value(device, "HID_ID"));
    // The action, sys path and HID_ID are copied into QStrings above, so the device can be
    // released here.
    udev_device_unref(device);
    if (action == QLatin1String("add")) {
      const QString path = HidInterfacePath(sysPath, hidId);
      if (!path.isEmpty()) {
        m_paths.insert(sysPath, path);
        emit deviceChanged(path, true);
      }
    } else if (action == QLatin1String("remove")) {
      // take removes the entry, so the map holds only interfaces still present. When no path was
      // remembered, it falls back to the remove event's own HID_ID.
      QString path = m_paths.take(sysPath);
      if (path.isEmpty()) {
        path = HidInterfacePath(sysPath, hidId);
      }
      if (!path.isEmpty()) {
        // Any action other than add or remove is ignored.
        emit deviceChanged(path, false);
      }
    }
  }
}
