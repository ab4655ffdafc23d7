// Glimmet, the tray program: keeps the product's icon in the notification area and
// opens, brings forward or closes the main program from there.
#include <QApplication>
#include <QIcon>

#include <cstdio>

#include "common/ProgramNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/NamedLock.h"
#include "tray/CGlimmetWnd.h"

int main(int argc, char** argv) {
  // A second copy ends before it opens a display or touches the bus.
  platform::NamedLock lock(kTrayLockName.toString());
  if (!lock.TryLock()) {
    if (lock.HeldByAnother()) {
      return 0;
    }
    // Without a usable lock the program still runs, like a failed mutex creation.
    std::fprintf(stderr, "glimmet: %s\n", qPrintable(lock.ErrorString()));
  }
  // The tray program is part of the product: it shares the main program's app id.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.tarvik.Wenlo"));
  QApplication app(argc, argv);
  QGuiApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("io.tarvik.Wenlo"), QIcon(QStringLiteral(":/glimmet/Icon.png"))));
  // The program's window is never shown; it ends when that window is closed.
  QApplication::setQuitOnLastWindowClosed(false);
  CGlimmetWnd window(platform::ExeFolder());
  QObject::connect(&window, &CGlimmetWnd::finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  return QApplication::exec();
}
