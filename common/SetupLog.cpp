/*
 * Builds trace lines as time stamp, message cut to kMaxSetupLogMessage and CR LF, then appends
 * each line to the desktop log in UTF-16LE and echoes it to standard error as UTF-8.
 */
#include "common/SetupLog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "common/platform/FileAccess.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/SteadyClock.h"

namespace {

// "%m/%d %H:%M " in local time; empty when the time cannot be converted.
QString TimeStamp() {
  const std::time_t now = platform::WallTime();
  std::tm local{};
  // When conversion fails the line is still written, only without a time stamp.
  if (localtime_r(&now, &local) == nullptr) {
    return QString();
  }
  char text[32];
  // "12/31 23:59 " needs 12 bytes plus the terminator, so 32 always suffices.
  const std::size_t length = std::strftime(text, sizeof text, "%m/%d %H:%M ", &local);
  return QString::fromLatin1(text, qsizetype(length));
}

QString CutMessage(const QString& message) {
  if (message.size() <= kMaxSetupLogMessage) {
    return message;
  }
  qsizetype length = kMaxSetupLogMessage;
  // With 2000 units whose 1023rd is a high surrogate, 1022 are kept, so the pair stays whole.
  if (message.at(length - 1).isHighSurrogate()) {
    --length;
  }
  return message.left(length);
}

// Appends LINE; every failure is ignored on purpose.
void AppendToLogFile(const QString& line) {
  const QString folder = platform::DesktopFolder();
  QDir().mkpath(folder);
  // UTF-16LE to match the FF FE mark that starts an empty file.
  const QByteArray bytes = QStringEncoder(QStringConverter::Utf16LE)(line);
  platform::AppendToFile(folder + QLatin1String(kSetupLogFileName), bytes, QByteArrayLiteral("\xFF\xFE"));
}

void WriteToStandardError(const QString& line) {
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

void WriteSetupLog(const QString& message) {
  const QString line = TimeStamp() + CutMessage(message) + QLatin1String("\r\n");
  AppendToLogFile(line);
  WriteToStandardError(line);
}

void WriteSetupLog(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // A "%" produced by an argument is not formatted again, because the result goes through the
  // QString overload.
  const QString message = QString::vasprintf(format, args);
  va_end(args);
  WriteSetupLog(message);
}
