#pragma once

#include <QString>

#include <span>

namespace skindata {

// Which fonts a language needs: the Latin-script faces cover Latin, Cyrillic and
// Vietnamese; Japanese, Korean and the two Chinese each need a face with their own
// glyph forms (the same character is drawn differently in each); Thai has its own.
enum class Script { Latin, Japanese, Korean, SimplifiedChinese, TraditionalChinese, Thai };

// One of the 17 languages of the skin, in the order of its language index.
struct Language {
  int index;
  const char* folder;   // folder below "Lang/"
  const char* nameKey;  // key of its display name in the installer's LANGUAGE section
  const char* endonym;  // its display name, written in the language itself
  Script script;
};

std::span<const Language> Languages();

inline QString LanguageFolder(const Language& language) {
  return QStringLiteral("Lang/%1/").arg(QLatin1String(language.folder));
}

}  // namespace skindata
