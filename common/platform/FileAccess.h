#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Whole-file reading and appending for callers outside the platform layer (the XML
// reader, the setup log), so that they make no system calls of their own.
namespace platform {

// Reads the whole file at PATH into *BYTES. A file larger than MAXSIZE is refused
// ("File too large"). On failure *REASON is the system's message and *BYTES is empty.
bool ReadWholeFile(const QString& path, qint64 maxSize, QByteArray* bytes, QString* reason);

// Appends BYTES to the file at PATH, creating it (mode 0666 less the umask) when it is
// missing; PREFIXWHENEMPTY goes in front when the file is empty. Each call is one
// append, so that two writers never overwrite each other's lines, and a pipe in the
// file's place never blocks the caller. A link, a hard link or anything but a regular
// file at PATH is refused. False when nothing could be written.
bool AppendToFile(const QString& path, QByteArrayView bytes, QByteArrayView prefixWhenEmpty = {});

}  // namespace platform
