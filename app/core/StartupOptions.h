#pragma once

#include <QString>
#include <QStringList>

// The main program's command-line words and the skin folders they choose.

inline constexpr quint8 kNoLanguage = 255;

struct StartupOptions {
  bool bDebug = false;
  quint8 nLanguage = kNoLanguage;
  bool operator==(const StartupOptions&) const = default;
};

// ARGS are the words after the program name. Each is compared whole, without regard
// to case: "debug" turns debug mode on, "true" is accepted without effect, a language
// word sets the language (the last one wins), anything else is ignored.
StartupOptions ParseCommandLine(const QStringList& args);

// The language folder of an index, "Lang/EN/" for 0; empty for 255 and any unknown
// index, which reads the skin from the program folder itself.
QString LanguageFolder(quint8 language);

// The skin resolution folder for a screen width in pixels.
QString ResolutionFolder(int screenWidth);
