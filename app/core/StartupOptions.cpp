/*
 * Turns the program's command-line words into StartupOptions by lowercasing each word and
 * comparing it with a fixed set: "true" is skipped, "debug" sets the debug flag, and a language
 * word stores its position in kLanguageWords.
 */
#include "app/core/StartupOptions.h"

#include <array>

namespace {

// The language words in index order.
constexpr std::array<const char*, 17> kLanguageWords{
    "en", "french",  "german", "italian",  "japan",    "korean",    "portuguese", "brazil",  "russian",
    "cs", "spanish", "ct",     "thailand", "malaysia", "indonesia", "viet_nam",   "swedish",
};

}  // namespace

StartupOptions ParseCommandLine(const QStringList& args) {
  StartupOptions options;
  for (const QString& arg : args) {
    const QString word = arg.toLower();
    if (word == QLatin1String("true")) {
      continue;
    }
    if (word == QLatin1String("debug")) {
      options.debug = true;
      continue;
    }
    // The position in kLanguageWords becomes the language number, so reordering the array changes
    // what each number means. A later language word overwrites an earlier one, and an unknown word
    // leaves the options unchanged.
    for (size_t i = 0; i < kLanguageWords.size(); ++i) {
      if (word == QLatin1String(kLanguageWords[i])) {
        options.language = quint8(i);
        break;
      }
    }
  }
  return options;
}
