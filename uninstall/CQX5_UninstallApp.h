#pragma once

#include <QString>
#include <QStringList>

// The uninstaller program: one copy at a time (a second one ends silently), "debug"
// as the first argument switches the trace on, and the window runs until it closes.
class CQX5_UninstallApp {
 public:
  static constexpr const char* kLockName = "Tarvik_Uninstall_Setup_configure";

  // True when the first argument after the program path is "debug" in any case.
  static bool IsDebugRequested(const QStringList& arguments);

  // The removal that Yes runs for the uninstaller at UNINSTALLERPATH, with the setup
  // log in DEBUG mode: true when the product was removed completely. When it was not
  // (the registry store cannot be read, or recorded files are left), the uninstaller and
  // its list stay for a second run.
  static bool RemoveProduct(const QString& uninstallerPath, bool debug);

  // Runs the program inside an existing QApplication; returns the exit code.
  int Run();
};
