#pragma once

#include <QStringList>

// The uninstaller program: one copy at a time (a second one ends silently), "debug"
// as the first argument switches the trace on, and the window runs until it closes.
class CQX5_UninstallApp {
 public:
  static constexpr const char* kLockName = "Tarvik_Uninstall_Setup_configure";

  // True when the first argument after the program path is "debug" in any case.
  static bool IsDebugRequested(const QStringList& arguments);

  // Runs the program inside an existing QApplication; returns the exit code.
  int Run();
};
