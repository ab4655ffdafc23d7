// The installer "setup": the wizard that installs the product from the package
// folder "Setup/" beside it.
#include <QApplication>

#include "setup/CQX5_SetupApp.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  CQX5_SetupApp setup;
  setup.InitInstance(arguments);
  return 0;
}
