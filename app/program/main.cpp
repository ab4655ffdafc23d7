// The main program "Tarvik Wenlo".
#include <QDialog>
#include <QGuiApplication>
#include <QIcon>

#include "app/ui/CConfigApp.h"
#include "app/ui/CConfigDlg.h"
#include "common/platform/KnownFolders.h"

int main(int argc, char** argv) {
  // The app id names the installed desktop file, so that docks find its name and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.tarvik.Wenlo"));
  // X11's window class follows the name, which otherwise comes from argv[0]: started
  // through /usr/bin/tarvik-wenlo or from its folder, the window keeps one class.
  QCoreApplication::setApplicationName(QStringLiteral("Tarvik Wenlo"));
  CConfigApp app(argc, argv);
  app.SetMainWindowFactory([](const QString& resolutionFolder, int languageIndex) {
    // The program folder's icon is the picture the icon theme gets at install time; asking
    // the theme instead would scan its folders before the first paint (a tenth of the start).
    QGuiApplication::setWindowIcon(QIcon(platform::ExeFolder() + QStringLiteral("Config.ico")));
    auto window = std::make_unique<CConfigDlg>();
    window->SetResolutionFolder(resolutionFolder);
    window->SetLanguageIndex(languageIndex);
    return std::unique_ptr<QDialog>(std::move(window));
  });
  app.InitInstance();
  return app.ExitInstance();
}
