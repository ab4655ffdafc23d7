#include <QEventLoop>

#include "app/net/DownloadDriver.h"
#include "cli/Command.h"
#include "cli/CommandLibrary.h"
#include "cli/Output.h"

namespace {

// Runs the download the way the program's own downloads run: in auto mode, without a window.
// It starts at once: the window's start pause (timer 101) only lets the window settle first.
int Fetch(const QStringList& args) {
  if (args.size() != 2) {
    return UsageError(NetCommands()[0]);
  }
  DownloadDriver driver;
  driver.SetUrl(args[0]);
  driver.SetSavePath(args[1]);
  driver.SetAutoRun(true);
  driver.SetMd5Wanted(true);  // printed on the second line
  QEventLoop loop;
  QObject::connect(&driver, &DownloadDriver::closeRequested, &loop, &QEventLoop::quit);
  driver.OnInitDialog();
  driver.OnOK();
  loop.exec();
  // A failed connection leaves the result empty; its status says what happened.
  PrintLine(driver.Result().isEmpty() ? driver.Display().status : driver.Result());
  if (driver.Result() != kDownloadSuccess && !driver.FailureReason().isEmpty()) {
    PrintError(driver.FailureReason());
  }
  PrintLine(driver.Display().md5);
  return driver.Result() == kDownloadSuccess ? 0 : kExitFailed;
}

}  // namespace

WENLO_LIBRARY_ENTRY int WenloFetch(const QStringList& args) { return Fetch(args); }
