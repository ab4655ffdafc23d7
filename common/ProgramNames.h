#pragma once

#include <QStringView>

// The names by which the suite's programs find each other: window titles in the
// window directory, single-instance lock names, program files in the program folder,
// and the data folder the main program and the tray program share.

inline constexpr QStringView kMainWindowTitle = u"Tarvik Wenlo";
inline constexpr QStringView kTrayWindowTitle = u"Tarvik Wenlo Glimmet";

inline constexpr QStringView kMainLockName = u"Tarvik Wenlo_configure";
inline constexpr QStringView kTrayLockName = u"Tarvik Wenlo_Glimmet";

inline constexpr QStringView kMainProgramFile = u"Tarvik Wenlo";
inline constexpr QStringView kTrayProgramFile = u"glimmet";

// The data folder's name below the per-user application data folder.
inline constexpr QStringView kDataFolderName = u"TarvikWenlo";
