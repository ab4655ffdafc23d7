#include "app/core/DeviceInfo.h"

bool SetDeviceText(DeviceText& field, QStringView text) {
  if (text.size() >= kDeviceTextUnits) {
    return false;
  }
  const qsizetype end = text.indexOf(QChar(u'\0'));
  // A copy of exactly the text's size: a view into a longer line must not keep it alive.
  field.m_text = (end < 0 ? text : text.first(end)).toString();
  field.m_text.squeeze();
  return true;
}

QString DeviceTextOf(const DeviceText& field) { return field.m_text; }
