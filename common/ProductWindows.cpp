/*
 * Posts a close request to both product windows, then, when one is still there, runs a local event
 * loop that re-checks the window directory every 10 ms until both are gone or the deadline passes.
 */
#include "common/ProductWindows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "common/ProductNames.h"
#include "common/platform/bus/WindowDirectory.h"

namespace {

// How often the directory is asked again while waiting.
constexpr int kPollMs = 10;

}  // namespace

bool ProductWindowsExist() {
  return platform::WindowExists(kMainWindowTitle.toString()) ||
         platform::WindowExists(kTrayWindowTitle.toString());
}

bool CloseProductWindows(int maxWaitMs) {
  platform::PostWindowClose(kMainWindowTitle.toString());
  platform::PostWindowClose(kTrayWindowTitle.toString());
  if (!ProductWindowsExist()) {
    return true;
  }
  // Without an application object no event loop can run, so waiting could not help windows of this
  // process; a zero or negative wait gives up at once.
  if (QCoreApplication::instance() == nullptr || maxWaitMs <= 0) {
    return false;
  }
  const QDeadlineTimer deadline(maxWaitMs);
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(kPollMs);
  // Each tick quits the loop on success or on timeout; the final check below decides the result
  // either way.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!ProductWindowsExist() || deadline.hasExpired()) {
      loop.quit();
    }
  });
  poll.start();
  loop.exec();
  return !ProductWindowsExist();
}
