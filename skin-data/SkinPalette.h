#pragma once

#include <QColor>

// The colours of the skin: a dark frame, light cards for lists and messages, and one
// red accent. The accent is the only red: it marks the primary action, hover and
// pressed rings, selection, progress, and it is the red of every red caption. Its
// contrast against every surface it is written on is checked by the palette test.
namespace skindata::palette {

inline const QColor kFrame(0x1b, 0x1e, 0x24);
inline const QColor kHeader(0x12, 0x14, 0x18);
inline const QColor kHeaderLine(0x2a, 0x2e, 0x36);
inline const QColor kPanel(0x20, 0x24, 0x2b);
inline const QColor kCard(0xf3, 0xf4, 0xf6);
inline const QColor kCardLine(0xdf, 0xe2, 0xe7);
inline const QColor kListBack(0xe6, 0xe8, 0xec);
inline const QColor kWhite(0xff, 0xff, 0xff);
inline const QColor kAccent(0xc8, 0x14, 0x1e);
inline const QColor kAccentDark(0x9e, 0x0f, 0x17);
inline const QColor kButton(0x2b, 0x30, 0x38);
inline const QColor kButtonLine(0x3b, 0x41, 0x4b);
inline const QColor kButtonRaised(0x3a, 0x40, 0x4a);
inline const QColor kButtonSunken(0x15, 0x17, 0x1b);
// A light button pressed: one step darker than white, still light enough for an
// accent caption.
inline const QColor kLightPressed(0xe4, 0xe7, 0xeb);
inline const QColor kPressShadow(0x00, 0x00, 0x00, 0x50);
inline const QColor kDisabledLight(0xdc, 0xdf, 0xe4);
inline const QColor kDisabledDark(0x24, 0x28, 0x2e);
inline const QColor kIllustration(0xc9, 0xce, 0xd6);
inline const QColor kDevice(0x4a, 0x50, 0x5c);
inline const QColor kDeviceDetail(0x8d, 0x94, 0xa0);
inline const QColor kScrollTrack(0xe3, 0xe6, 0xea);
inline const QColor kScrollThumb(0xb3, 0xb9, 0xc2);
inline const QColor kScrollThumbHover(0x8f, 0x96, 0xa1);
inline const QColor kScrollArrow(0x6b, 0x72, 0x80);
// The dark scroll bar beside the installer's language list: a track a step below the
// rows, a thumb and arrows that stand out from it by 3:1.
inline const QColor kScrollTrackDark(0x23, 0x27, 0x2e);
inline const QColor kScrollArrowBackDarkHover(0x3b, 0x41, 0x4b);
inline const QColor kScrollArrowDark(0xa3, 0xaa, 0xb5);
inline const QColor kScrollThumbDark(0x6b, 0x72, 0x80);
inline const QColor kScrollThumbDarkHover(0x87, 0x8e, 0x9b);
// The link toggle when off: a dark grey track that stands out from the list.
inline const QColor kToggleOff(0x5f, 0x66, 0x73);
// The installer's language list: a dark surface like the installer's buttons.
inline const QColor kLanguageList(0x2b, 0x30, 0x38);
inline const QColor kLanguageListLine(0x3b, 0x41, 0x4b);
inline const QColor kStatusStrip(0x26, 0x2a, 0x31);  // the panel's download strip
inline const QColor kPill(0x23, 0x27, 0x2e);         // header buttons at rest

// Caption colours the programs draw with, as colours. Red captions are the accent.
inline const QColor kTextWhite(0xff, 0xff, 0xff);
inline const QColor kTextDark(0x33, 0x33, 0x33);       // rows and menu items
inline const QColor kTextBody(0x56, 0x56, 0x56);       // popup messages
inline const QColor kTextMuted(0xaa, 0xaa, 0xaa);      // installer body texts
inline const QColor kTextDisabled(0x82, 0x82, 0x82);   // disabled captions
inline const QColor kTextList(0xd5, 0xd9, 0xdf);       // language list items
inline const QColor kTextListHover(0xfe, 0xff, 0xff);  // language list item under the mouse

}  // namespace skindata::palette
