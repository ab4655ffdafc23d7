/*
 * Writes text as UTF-8 lines to standard output or standard error, with error lines prefixed by
 * "wenlo: ".
 */
#include "cli/Output.h"

#include <cstdio>

void PrintLine(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  // The byte count is given explicitly, so text holding a NUL character is still written whole.
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fputc('\n', stdout);
}

void PrintErrorLine(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  std::fputc('\n', stderr);
}

void PrintError(const QString& text) { PrintErrorLine(QStringLiteral("wenlo: ") + text); }
