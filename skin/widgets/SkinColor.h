#pragma once

#include <QColor>

// Colours of the skin are 32-bit values in the 0x00BBGGRR layout (red in the low
// byte), as the skin files write them.
inline QColor ColorFromSkin(quint32 value) {
  return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
