#pragma once

#include <QString>

// The texts of the tray program, from the section "GLIMMET" of its strings document.
struct GlimmetTexts {
  QString tip;   // "NAME": the icon's tip
  QString exit;  // "EXIT": the menu's one entry
};

// The notification area's tip field holds 127 characters.
inline constexpr int kMaxTipLength = 127;

// Reads the texts from the file "Strings.xml" in FOLDER (ending in a separator); a
// missing file or entry gives empty texts. The tip is cut by LimitTipText.
GlimmetTexts ReadGlimmetTexts(const QString& folder);

// TEXT when it has at most 127 UTF-16 units, otherwise its first 127 (126 when the
// 127th would be the first half of a surrogate pair, so no character is split).
QString LimitTipText(const QString& text);
