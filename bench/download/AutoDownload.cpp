// Downloads URL to OUT the way the main program's own downloads run: the download driver in
// auto mode, without a window and without the MD5. Exits 0 when the result is "Success".
//
// usage: download_auto URL OUT [--start-pause]
// With --start-pause the download starts from timer 101 after its 100 ms, as the window
// starts it; without, it starts at once, like a click on "Download".

#include <QCoreApplication>

#include <cstring>

#include "app/net/DownloadDriver.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3 || argc > 4) {
    return 2;
  }
  const bool startPause = argc == 4 && std::strcmp(argv[3], "--start-pause") == 0;
  DownloadDriver driver;
  driver.SetUrl(QString::fromLocal8Bit(argv[1]));
  driver.SetSavePath(QString::fromLocal8Bit(argv[2]));
  driver.SetAutoRun(true);
  QObject::connect(&driver, &DownloadDriver::closeRequested, &app, &QCoreApplication::quit);
  driver.OnInitDialog();
  if (!startPause) {
    driver.OnOK();
  }
  app.exec();
  return driver.Result() == kDownloadSuccess ? 0 : 1;
}
