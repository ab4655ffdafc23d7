#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "common/platform/NamedLock.h"

class QApplication;
class QDialog;

// The application object of the main program. It makes sure one copy runs, reads the
// start-up words, picks the skin's resolution folder from the primary screen's width
// and runs the main window modally; when that window closes the program ends.
class CConfigApp {
 public:
  // Makes the main window for the resolution folder and language index chosen at
  // start. The default makes CConfigDlg; tests hand in their own.
  using MainWindowFactory =
      std::function<std::unique_ptr<QDialog>(const QString& resolutionFolder, int languageIndex)>;

  // ARGC and ARGV are the process's own and must outlive the object (the application
  // object of the toolkit keeps them).
  CConfigApp(int& argc, char** argv);
  ~CConfigApp();
  CConfigApp(const CConfigApp&) = delete;
  CConfigApp& operator=(const CConfigApp&) = delete;

  // The whole life of the program: single-instance lock, words, screen, main window.
  // A second copy asks the running copy's window to come forward and returns, before
  // it makes a window, reads its words or a skin file. Always false: there is no
  // message loop after it.
  bool InitInstance();
  // Destroys what start-up made and releases the lock. The process's exit code.
  int ExitInstance();

  void SetMainWindowFactory(MainWindowFactory factory) { m_factory = std::move(factory); }
  // True when start-up found another copy running.
  bool IsSecondCopy() const { return m_bSecondCopy; }
  // The main window while it runs, else null.
  QDialog* MainWindow() const { return m_pMainWnd; }

 private:
  QStringList Arguments() const;
  void BringFirstCopyForward();

  int& m_nArgc;
  char** m_pArgv;
  platform::NamedLock m_instanceLock;
  bool m_bSecondCopy = false;
  // Made only when no application object exists yet (tests bring their own).
  std::unique_ptr<QApplication> m_pApplication;
  MainWindowFactory m_factory;
  QDialog* m_pMainWnd = nullptr;
};
