#pragma once

#include <QStringView>

// The names by which the suite's programs find each other: window titles in the
// window directory, single-instance lock names, and program files in the program
// folder.

inline constexpr QStringView kMainWindowTitle = u"Tarvik Wenlo";
inline constexpr QStringView kTrayWindowTitle = u"Tarvik Wenlo Glimmet";

inline constexpr QStringView kMainLockName = u"Tarvik Wenlo_configure";
inline constexpr QStringView kTrayLockName = u"Tarvik Wenlo_Glimmet";

inline constexpr QStringView kMainProgramFile = u"Tarvik Wenlo";
inline constexpr QStringView kTrayProgramFile = u"glimmet";
