#include "StartupOptions.h"

#include <array>

namespace {

struct Language {
  const char* word;
  const char* folder;
};

// In index order.
constexpr std::array<Language, 17> kLanguages{{
    {"en", "Lang/EN/"},
    {"french", "Lang/French/"},
    {"german", "Lang/German/"},
    {"italian", "Lang/Italian/"},
    {"japan", "Lang/Japanese/"},
    {"korean", "Lang/Korean/"},
    {"portuguese", "Lang/Portuguese/"},
    {"brazil", "Lang/Brazil/"},
    {"russian", "Lang/Russian/"},
    {"cs", "Lang/CS/"},
    {"spanish", "Lang/Spanish/"},
    {"ct", "Lang/CT/"},
    {"thailand", "Lang/Thailand/"},
    {"malaysia", "Lang/Malaysia/"},
    {"indonesia", "Lang/Indonesia/"},
    {"viet_nam", "Lang/Viet_Nam/"},
    {"swedish", "Lang/Swedish/"},
}};

}  // namespace

StartupOptions ParseCommandLine(const QStringList& args) {
  StartupOptions options;
  for (const QString& arg : args) {
    const QString word = arg.toLower();
    if (word == QLatin1String("true")) {
      continue;
    }
    if (word == QLatin1String("debug")) {
      options.bDebug = true;
      continue;
    }
    for (size_t i = 0; i < kLanguages.size(); ++i) {
      if (word == QLatin1String(kLanguages[i].word)) {
        options.nLanguage = quint8(i);
        break;
      }
    }
  }
  return options;
}

QString LanguageFolder(quint8 language) {
  return language < kLanguages.size() ? QString::fromLatin1(kLanguages[language].folder) : QString();
}

QString ResolutionFolder(int screenWidth) {
  if (screenWidth > 1920) {
    return QStringLiteral("1920x1080/");
  }
  if (screenWidth > 1366) {
    return QStringLiteral("1366x768/");
  }
  return QStringLiteral("960x540/");
}
