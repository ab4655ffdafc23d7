// The yardstick of the start-up benchmark: a bare Qt program that opens an empty
// window of the given size and ends after its first paint, which it reports the way
// the main program does (milliseconds since the epoch into TARVIK_FIRST_PAINT_FILE).
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (!m_painted) {
      m_painted = true;
      QMetaObject::invokeMethod(this, &BareWindow::Report, Qt::QueuedConnection);
    }
  }

 private:
  void Report() {
    QFile file(qEnvironmentVariable("TARVIK_FIRST_PAINT_FILE"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n');
    }
    QApplication::quit();
  }
  bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.setFixedSize(argc > 2 ? atoi(argv[1]) : 880, argc > 2 ? atoi(argv[2]) : 500);
  window.show();
  return app.exec();
}
