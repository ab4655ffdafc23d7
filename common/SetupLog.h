#pragma once

#include <QString>

// The installer's and uninstaller's diagnostic trace, written in debug mode only (the
// callers decide). Each line is appended to "Tarvik Wenlo Setup.log" on the user's
// desktop as "MM/DD HH:MM message" + CR LF in UTF-16LE (the byte order mark FF FE
// starts an empty file), and the same line goes to standard error. The time stamp comes from
// platform::WallTime(), which tests set through platform::SetClockForTesting. Failures to write
// the file are ignored: the trace must never stop an install.

inline constexpr char kSetupLogFileName[] = "Tarvik Wenlo Setup.log";
// Longer messages are cut to this many UTF-16 code units (a surrogate pair is never
// split), the size the trace has always had.
inline constexpr int kMaxSetupLogMessage = 1023;

// Writes MESSAGE as it stands; a "%" in it is plain text.
void WriteSetupLog(const QString& message);
// Formats with QString::asprintf (UTF-8 format, texts as UTF-8 through "%s", e.g.
// qUtf8Printable(path)), so the callers' printf-style formats stay as they are and the
// compiler checks their arguments.
void WriteSetupLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
