// A stand-in for one of the suite's programs in end-to-end tests: it publishes a window
// titled by its first argument (or, without one, by its own file name, so that a copy
// named "Tarvik Wenlo" stands in for the main program) in the window directory, and
// ends when that window is asked to close. It notes what happened, one word a line,
// in the file "<its own path>.log": started, activated, closed.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "common/platform/bus/BusWindow.h"

namespace {

void Note(const QString& logPath, const char* word) {
  QFile log(logPath);
  if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
    log.write(QByteArray(word) + '\n');
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString program = QCoreApplication::applicationFilePath();
  const QStringList args = QCoreApplication::arguments();
  const QString title = args.size() > 1 ? args.at(1) : QFileInfo(program).fileName();
  const QString logPath = program + QStringLiteral(".log");

  // Noted before the window is published: a test that sees the window may read the note.
  Note(logPath, "started");
  platform::BusWindow window(title);
  QObject::connect(&window, &platform::BusWindow::activateRequested, [&] { Note(logPath, "activated"); });
  QObject::connect(&window, &platform::BusWindow::closeRequested, [&] {
    Note(logPath, "closed");
    QCoreApplication::quit();
  });
  return QCoreApplication::exec();
}
