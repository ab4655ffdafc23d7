// The yardstick of the start-up benchmark: the main program's start without its work.
// It starts as the main program does (application names set before the QApplication,
// a frameless dialog with the same window flags and paint attributes, shown through
// exec() at the size given), and reports its first paint the same way: after the paint
// has been handed to the display, the milliseconds since the epoch go to the logging
// category "tarvik.startup" (off unless QT_LOGGING_RULES turns it on). It then ends.
//
//   bare_window [WIDTH HEIGHT]
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLoggingCategory>
#include <QPainter>

#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "tarvik.startup", QtWarningMsg)

void ReportFirstPaint() {
  qCInfo(lcStartup, "first paint at %lld ms since the epoch", QDateTime::currentMSecsSinceEpoch());
}

class BareWindow : public QDialog {
 public:
  BareWindow()
      : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (!m_painted) {
      m_painted = true;
      QMetaObject::invokeMethod(this, &ReportFirstPaint, Qt::QueuedConnection);
      QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
  }

 private:
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication::setDesktopFileName(QStringLiteral("io.tarvik.BareWindow"));
  QCoreApplication::setApplicationName(QStringLiteral("Bare Window"));
  QApplication app(argc, argv);
  BareWindow window;
  window.setFixedSize(argc > 2 ? std::atoi(argv[1]) : 880, argc > 2 ? std::atoi(argv[2]) : 500);
  window.exec();
  return 0;
}
