// tarvik-demo-pictures: draws the big and small picture of every demo device.
//   tarvik-demo-pictures DEVICES OUTDIR
// writes OUTDIR/<folder>/Big.png and Small.png for each line of the device table.
#include "skin-data/FontFaces.h"
#include "skin-data/PicturePainter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

namespace {

// A device on a soft round shadow, as a product shot.
QImage Shot(const skindata::PicturePainter& painter, bool keyboard, QSize size, QColor accent) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The shadow's centre sits at 86% of the height and its gradient radius is 40% of the width; for
  // the 480x300 picture that is centre (240, 258) and radius 192.
  QRadialGradient shadow(QPointF(size.width() / 2.0, size.height() * 0.86), size.width() * 0.4);
  shadow.setColorAt(0, QColor(0, 0, 0, 60));
  shadow.setColorAt(1, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  // The ellipse reaches 40% of the width to each side but only 8% of the height up and down, so
  // for 480x300 it is a flat 384 by 48 pixel patch.
  p.drawEllipse(QPointF(size.width() / 2.0, size.height() * 0.86), size.width() * 0.4, size.height() * 0.08);
  // The device takes 90% of the width and 80% of the height; 480x300 gives 432x240, drawn 24
  // pixels from the left and 15 from the top, so its bottom edge at 255 sits just above the
  // shadow's centre at 258.
  const QSize device(size.width() * 9 / 10, size.height() * 8 / 10);
  p.drawImage(QPoint((size.width() - device.width()) / 2, size.height() / 20),
              painter.Device(keyboard, device, accent));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is chosen only when the variable is unset or empty, so a caller can still pick a
  // platform; it must be set before QGuiApplication is built, which reads it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 3) {
    err << "usage: tarvik-demo-pictures DEVICES OUTDIR\n";
    return 2;
  }
  QFile table(QString::fromLocal8Bit(argv[1]));
  if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) {
    err << "tarvik-demo-pictures: cannot read " << table.fileName() << "\n";
    return 1;
  }
  const QString out = QString::fromLocal8Bit(argv[2]);
  const skindata::FontFaces faces;
  const skindata::PicturePainter painter(faces);
  // Each table line is folder|kind|colour; lines starting with # and lines with fewer than three
  // fields are skipped, and any further fields are ignored.
  for (const QString& line : QString::fromUtf8(table.readAll()).split('\n')) {
    const QStringList fields = line.split('|');
    if (line.startsWith('#') || fields.size() < 3) {
      continue;
    }
    const QString folder = out + '/' + fields[0] + '/';
    const bool keyboard = fields[1] == "Keyboard";
    const QColor accent(fields[2]);
    QDir().mkpath(folder);
    // Because of ||, Small.png is not attempted when Big.png fails; the first failed save ends the
    // run with 1, leaving the folders already written in place.
    if (!Shot(painter, keyboard, QSize(480, 300), accent).save(folder + "Big.png") ||
        !Shot(painter, keyboard, keyboard ? QSize(300, 150) : QSize(150, 150), accent)
             .save(folder + "Small.png")) {
      err << "tarvik-demo-pictures: cannot write " << folder << "\n";
      return 1;
    }
  }
  return 0;
}
