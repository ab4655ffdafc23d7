#pragma once

#include <QStringList>

// The main program's command-line words. The folders they choose come from the skin
// lookups (LanguageFolder, ResolutionFolder).

inline constexpr quint8 kNoLanguage = 255;

struct StartupOptions {
  bool debug = false;
  quint8 language = kNoLanguage;
  bool operator==(const StartupOptions&) const = default;
};

// ARGS are the words after the program name. Each is compared whole, without regard
// to case: "debug" turns debug mode on, "true" is accepted without effect, a language
// word sets the language (the last one wins), anything else is ignored.
StartupOptions ParseCommandLine(const QStringList& args);
