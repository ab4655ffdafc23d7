#pragma once

#include <QColor>

// The colours of the skin: a dark frame, light cards for lists and messages, and one
// red accent for hover, selection and progress.
namespace skindata::palette {

inline const QColor kFrame(0x1b, 0x1e, 0x24);
inline const QColor kHeader(0x12, 0x14, 0x18);
inline const QColor kHeaderLine(0x2a, 0x2e, 0x36);
inline const QColor kPanel(0x20, 0x24, 0x2b);
inline const QColor kCard(0xf3, 0xf4, 0xf6);
inline const QColor kCardLine(0xdf, 0xe2, 0xe7);
inline const QColor kListBack(0xe6, 0xe8, 0xec);
inline const QColor kWhite(0xff, 0xff, 0xff);
inline const QColor kAccent(0xe0, 0x2a, 0x2f);
inline const QColor kAccentDark(0xa9, 0x1c, 0x21);
inline const QColor kButton(0x2b, 0x30, 0x38);
inline const QColor kButtonLine(0x3b, 0x41, 0x4b);
inline const QColor kButtonRaised(0x3a, 0x40, 0x4a);
inline const QColor kButtonSunken(0x15, 0x17, 0x1b);
inline const QColor kDisabledLight(0xdc, 0xdf, 0xe4);
inline const QColor kDisabledDark(0x24, 0x28, 0x2e);
inline const QColor kIllustration(0xc9, 0xce, 0xd6);
inline const QColor kDevice(0x4a, 0x50, 0x5c);
inline const QColor kDeviceDetail(0x8d, 0x94, 0xa0);
inline const QColor kScrollTrack(0xe3, 0xe6, 0xea);
inline const QColor kScrollThumb(0xb3, 0xb9, 0xc2);
inline const QColor kScrollThumbHover(0x8f, 0x96, 0xa1);
inline const QColor kLanguageList(0x9a, 0xa1, 0xab);

}  // namespace skindata::palette
