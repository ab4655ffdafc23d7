#pragma once

#include <QString>

class SkinSet;

// The texts of the tray program, from the section "GLIMMET" of its strings document.
struct GlimmetTexts {
  QString tip;   // "NAME": the icon's tip
  QString exit;  // "EXIT": the menu's one entry
};

// The notification area's tip field holds 127 characters.
inline constexpr int kMaxTipLength = 127;

// Loads the tray program's skin set from FOLDER (ending in a separator), which holds
// all three documents itself; a missing file leaves its document empty.
void LoadGlimmetSkin(SkinSet& set, const QString& folder);

// The texts of SET's strings document (empty when missing); the tip is cut by
// LimitTipText.
GlimmetTexts ReadGlimmetTexts(SkinSet& set);

// TEXT when it has at most 127 UTF-16 units, otherwise its first 127 (126 when the
// 127th would be the first half of a surrogate pair, so no character is split).
QString LimitTipText(const QString& text);
