// tarvik-demo-device: the configuration program of a demo device. It keeps the
// device's link state and exchanges it with Tarvik Wenlo over the session bus
// (TARVIK_DEV_SYNC), until SIGTERM, SIGINT or a Close to its window.
//   tarvik-demo-device [--conf FILE] [--vid HEX] [--pid HEX] [--link on|off] [--title TEXT]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QTextStream>
#include <QTimer>

#include "demo/device/DemoDevice.h"
#include "demo/device/DeviceConf.h"
#include "demo/device/TerminationSignal.h"

namespace {

// A program that only talks over the bus has nothing left to do once the bus is gone
// (the session ended, or a test's private bus closed).
constexpr int kBusCheckMs = 2000;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  DeviceConf conf;
  if (const QString problem = ParseDeviceArguments(app.arguments().mid(1), &conf); !problem.isEmpty()) {
    err << "tarvik-demo-device: " << problem << Qt::endl;
    return 2;
  }
  TerminationSignal termination;
  if (!termination.IsInstalled()) {
    err << "tarvik-demo-device: cannot handle SIGTERM" << Qt::endl;
    return 1;
  }
  QObject::connect(&termination, &TerminationSignal::received, &app, [] { QCoreApplication::exit(0); });

  DemoDevice device(conf);
  QObject::connect(&device, &DemoDevice::closeRequested, &app, [] { QCoreApplication::exit(0); });
  if (!device.Start()) {
    err << "tarvik-demo-device: no session bus to report the link state on" << Qt::endl;
    return 1;
  }
  QTimer busCheck;
  QObject::connect(&busCheck, &QTimer::timeout, &app, [] {
    if (!QDBusConnection::sessionBus().isConnected()) {
      QCoreApplication::exit(1);
    }
  });
  busCheck.start(kBusCheckMs);
  return QCoreApplication::exec();
}
