#include "app/core/DeviceInfo.h"

#include <algorithm>

bool SetDeviceText(DeviceText& field, QStringView text) {
  if (text.size() >= kDeviceTextUnits) {
    return false;
  }
  std::copy_n(text.utf16(), text.size(), field);
  std::fill(field + text.size(), field + kDeviceTextUnits, u'\0');
  return true;
}

QString DeviceTextOf(const DeviceText& field) {
  const auto end = std::find(field, field + kDeviceTextUnits, u'\0');
  return QString::fromUtf16(field, end - field);
}
