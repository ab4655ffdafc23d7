/*
 * Drives CConfigApp through its start and end with a window factory that records what it was given
 * and closes the window it returns on the first turn of that window's event loop. One test shows
 * that a first copy reads its start words, hands the factory the resolution folder and language
 * index, holds the single-instance lock while the window runs and frees it at the end. The other
 * shows that a second copy, finding the lock taken, sends its activation token to the first copy's
 * bus window and ends without making any window or reading its words.
 */
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/DebugMode.h"
#include "app/ui/CConfigApp.h"
#include "common/platform/NamedLock.h"
#include "common/platform/bus/BusWindow.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The process's argument vector as CConfigApp receives it.
struct Argv {
  // Each pointer points into a string of storage, so storage must not grow after this loop. It is
  // filled once, before the pointers are taken.
  explicit Argv(std::vector<std::string> words) : storage(std::move(words)) {
    for (std::string& word : storage) {
      pointers.push_back(word.data());
    }
    // The vector ends with a null entry, as a C argument vector does, and argc leaves it out: five
    // words give argc 5 and six pointers.
    pointers.push_back(nullptr);
    argc = int(storage.size());
  }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
  int argc;
};

// What the factory saw, filled in by the closures of ClosingWindow; a language of -1 means the
// factory was never called.
struct Seen {
  int calls = 0;
  QString resolutionFolder;
  int language = -1;
  bool mainWindowWasSet = false;
  bool lockWasHeld = false;
};

CConfigApp::MainWindowFactory ClosingWindow(Seen* seen, CConfigApp* app) {
  return [seen, app](const QString& resolutionFolder, int languageIndex) {
    ++seen->calls;
    seen->resolutionFolder = resolutionFolder;
    seen->language = languageIndex;
    auto window = std::make_unique<QDialog>();
    // A zero-delay timer fires only once the dialog's modal loop runs. So the checks see the
    // window as the app's main window and the lock as it stands while the window is up; accept()
    // then ends the loop.
    QTimer::singleShot(0, window.get(), [seen, app, w = window.get()] {
      seen->mainWindowWasSet = app->MainWindow() == w;
      platform::NamedLock probe("Tarvik Wenlo_configure");
      // A second lock on the same name that cannot be taken shows that the running app holds it.
      seen->lockWasHeld = !probe.TryLock();
      w->accept();
    });
    return window;
  };
}

using ConfigApp = IsolatedTest;

TEST_F(ConfigApp, RunsTheMainWindowModallyWithTheStartUpChoices) {
  Argv argv({"Tarvik Wenlo", "DEBUG", "german", "true", "French"});
  Seen seen;
  {
    CConfigApp app(argv.argc, argv.pointers.data());
    app.SetMainWindowFactory(ClosingWindow(&seen, &app));
    // InitInstance returns false once the window has closed, and MainWindow is null again by then.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(app.IsSecondCopy());
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
  }
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.language, 1);
  EXPECT_TRUE(IsDebugMode());
  // The offscreen screen is 800 pixels wide.
  EXPECT_EQ(seen.resolutionFolder, "960x540/");
  EXPECT_TRUE(seen.mainWindowWasSet);
  EXPECT_TRUE(seen.lockWasHeld);
  platform::NamedLock after("Tarvik Wenlo_configure");
  EXPECT_TRUE(after.TryLock()) << "the lock is released at the end";
  // Debug mode is process-wide, so it is switched off for the tests that follow.
  SetDebugMode(false);
}

TEST_F(ConfigApp, ASecondCopyBringsTheFirstForwardAndEndsBeforeMakingAnyWindow) {
  platform::NamedLock first("Tarvik Wenlo_configure");
  ASSERT_TRUE(first.TryLock());
  platform::BusWindow firstWindow("Tarvik Wenlo");
  QStringList tokens;
  QObject::connect(&firstWindow, &platform::BusWindow::activateRequested,
                   [&tokens](const QString& token) { tokens.append(token); });
  qputenv("XDG_ACTIVATION_TOKEN", "token-of-the-second-start");
  Argv argv({"Tarvik Wenlo", "debug", "japan"});
  Seen seen;
  // Counting top-level widgets before and after shows that no window was made, not even a hidden
  // one.
  const int windowsBefore = int(QApplication::topLevelWidgets().size());
  CConfigApp app(argv.argc, argv.pointers.data());
  app.SetMainWindowFactory(ClosingWindow(&seen, &app));
  EXPECT_FALSE(app.InitInstance());
  EXPECT_TRUE(app.IsSecondCopy());
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
  EXPECT_FALSE(IsDebugMode()) << "the words of a second copy are not even read";
  // QTRY_COMPARE keeps the event loop turning until the token has come over the bus.
  QTRY_COMPARE(tokens, QStringList{"token-of-the-second-start"});
  qunsetenv("XDG_ACTIVATION_TOKEN");
  app.ExitInstance();
  // The first copy still holds its lock.
  platform::NamedLock third("Tarvik Wenlo_configure");
  EXPECT_FALSE(third.TryLock());
}

}  // namespace
