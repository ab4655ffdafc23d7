// The main program "Tarvik Wenlo".
#include <QDialog>

#include "app/ui/CConfigApp.h"
#include "app/ui/CConfigDlg.h"

int main(int argc, char** argv) {
  CConfigApp app(argc, argv);
  app.SetMainWindowFactory([](const QString& resolutionFolder, int languageIndex) {
    auto window = std::make_unique<CConfigDlg>();
    window->SetResolutionFolder(resolutionFolder);
    window->SetLanguageIndex(languageIndex);
    return std::unique_ptr<QDialog>(std::move(window));
  });
  app.InitInstance();
  return app.ExitInstance();
}
