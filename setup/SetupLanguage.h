#pragma once

#include <QString>
#include <QStringList>

// The installer's choices made before its window opens: the language offered first
// (from the system locale), the display names of the languages and the debug switch.

inline constexpr int kSetupLanguageCount = 17;

// The key of a language's display name in the section "LANGUAGE" of Strings.xml;
// empty outside 0..16.
QString LanguageNameKey(int languageIndex);

// The language index for a POSIX locale name such as "pt_BR.UTF-8" or "zh_TW":
// Taiwanese Chinese gives traditional Chinese, every other Chinese simplified,
// Brazilian Portuguese its own folder; languages without a folder give English (0).
int LanguageFromLocale(const QString& locale);

// The locale that decides the messages' language: LC_ALL, else LC_MESSAGES, else
// LANG (the first one set and not empty).
QString MessagesLocaleFromEnvironment();

// True when an argument after the program path is "debug" in any letter case.
bool DebugRequested(const QStringList& argumentsAfterProgram);

// The order of the languages in the language list: 0 to 10, 16, 11 to 15.
QList<int> LanguageListOrder();
