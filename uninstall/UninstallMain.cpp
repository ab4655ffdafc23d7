#include <QApplication>

#include "uninstall/CQX5_UninstallApp.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return CQX5_UninstallApp().Run();
}
