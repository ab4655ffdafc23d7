#include "app/core/DeviceChangeHandler.h"

#include "app/core/DeviceMatching.h"

// listChanged is emitted only when some record's connected state actually changed.
void DeviceChangeHandler::OnDeviceChanged(const QString& path, bool present) {
  if (MatchDevicePath(m_list, path, present)) {
    emit listChanged();
  }
}
