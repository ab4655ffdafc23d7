#include <QApplication>
#include <QIcon>

#include "uninstall/CQX5_UninstallApp.h"

int main(int argc, char** argv) {
  // An id of its own, so that docks never file the uninstaller as the product.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.tarvik.Wenlo.Uninstall"));
  QApplication application(argc, argv);
  QGuiApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("io.tarvik.Wenlo"), QIcon(QStringLiteral(":/uninstall/Icon.png"))));
  return CQX5_UninstallApp().Run();
}
