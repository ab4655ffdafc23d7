#pragma once

#include <QStringList>

// The private fonts of the skin, registered for this process only.

// The font files of the main program, relative to the program folder.
QStringList ProgramFontFiles();

// Registers FILES (relative to the current skin set's program folder); a file that
// fails is skipped and the windows fall back to the font substitution. Returns how
// many were registered.
int AddSkinFonts(const QStringList& files = ProgramFontFiles());
// Removes every font AddSkinFonts registered.
void RemoveSkinFonts();
