/*
 * Maps locale names to the installer's seventeen language indices and back to display-name keys,
 * picks the locale the environment selects, and scans arguments for the debug switch. One index
 * space ties everything together: kNameKeys is indexed by it, kCodes and the special cases in
 * LanguageFromLocale yield it, and LanguageListOrder lists each index once.
 */
#include "setup/SetupLanguage.h"

#include <QtGlobal>

#include <array>

namespace {

// Position in this array is the language index, so it must stay in step with the numbers in
// kCodes, LanguageFromLocale and LanguageListOrder; for example 16 is "SWEDISH".
constexpr std::array<const char*, kSetupLanguageCount> kNameKeys = {"ENGLISH",    "FRENCH",
                                                                    "GERMAN",     "ITALIAN",
                                                                    "JAPANESE",   "KOREAN",
                                                                    "PORTUGUESE", "PORTUGUESE_BRAZIL",
                                                                    "RUSSIAN",    "SIMPLIFIED_CHINESE",
                                                                    "SPANISH",    "TRADITIONAL_CHINESE",
                                                                    "THAILAND",   "MALAYSIA",
                                                                    "INDONESIA",  "VIET_NAM",
                                                                    "SWEDISH"};

// Pairs a lowercase language code with its index; "id" and "in" both give 14.
struct LanguageCode {
  const char* code;
  int index;
};

// Languages whose index does not depend on the region.
constexpr std::array<LanguageCode, 13> kCodes = {{{"de", 2},
                                                  {"es", 10},
                                                  {"fr", 1},
                                                  {"it", 3},
                                                  {"ja", 4},
                                                  {"ko", 5},
                                                  {"ru", 8},
                                                  {"sv", 16},
                                                  {"th", 12},
                                                  {"id", 14},
                                                  {"in", 14},
                                                  {"vi", 15},
                                                  {"ms", 13}}};

}  // namespace

QString LanguageNameKey(int languageIndex) {
  if (languageIndex < 0 || languageIndex >= kSetupLanguageCount) {
    return {};
  }
  return QString::fromLatin1(kNameKeys[static_cast<size_t>(languageIndex)]);
}

int LanguageFromLocale(const QString& locale) {
  // "ll_RR.codeset@modifier": only the language and the region matter.
  QString name = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  // Example: "pt_BR.UTF-8@euro" is cut to "pt_BR", so the language is "pt" and the region "BR",
  // giving 7; a name with no underscore leaves the region empty.
  const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
  const QString region = name.section(QLatin1Char('_'), 1, 1).toUpper();
  if (language == QLatin1String("zh")) {
    // Only region "TW" gives traditional Chinese; "zh" with no region or any other region gives 9.
    return region == QLatin1String("TW") ? 11 : 9;
  }
  if (language == QLatin1String("pt")) {
    return region == QLatin1String("BR") ? 7 : 6;
  }
  for (const LanguageCode& code : kCodes) {
    if (language == QLatin1String(code.code)) {
      return code.index;
    }
  }
  // An empty or unlisted language falls back to English.
  return 0;
}

QString MessagesLocaleFromEnvironment() {
  // The first variable that is set and not empty wins, so LC_ALL outranks LC_MESSAGES, which
  // outranks LANG.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) {
      return value;
    }
  }
  return {};
}

bool DebugRequested(const QStringList& argumentsAfterProgram) {
  for (const QString& argument : argumentsAfterProgram) {
    if (argument.toLower() == QLatin1String("debug")) {
      return true;
    }
  }
  return false;
}

// Each index from 0 to 16 appears once; Swedish (16) follows Spanish (10).
QList<int> LanguageListOrder() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 11, 12, 13, 14, 15}; }
