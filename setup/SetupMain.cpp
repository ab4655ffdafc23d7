// The installer "setup": the wizard that installs the product from the package
// folder "Setup/" beside it.
#include <QApplication>
#include <QIcon>

#include "common/platform/KnownFolders.h"
#include "setup/CQX5_SetupApp.h"

int main(int argc, char** argv) {
  // An id of its own: the installer is not the product, and no desktop file names it.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.tarvik.Wenlo.Setup"));
  QApplication application(argc, argv);
  // The product's icon, from the icon theme or else from the program folder it installs.
  QGuiApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("io.tarvik.Wenlo"),
                       QIcon(platform::ExeFolder() + QStringLiteral("Setup/File/Config.ico"))));
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  CQX5_SetupApp setup;
  setup.InitInstance(arguments);
  return 0;
}
