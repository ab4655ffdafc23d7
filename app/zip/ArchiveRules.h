#pragma once

#include <QByteArray>
#include <QString>

#include "app/zip/ArchiveEntry.h"

// The rules that turn a zip item's stored fields into an ArchiveEntry.

// Strips drive letters, leading separators and every ".." step, so that the name stays
// inside the folder it is extracted into. Both "\" and "/" count as separators.
QString SanitizeArchiveName(const QString& strName);

// TEXT with every control and format character written as \xNN or \uNNNN and "\" as
// "\\", so that an item's name printed to a terminal shows what it holds and does nothing.
QString EscapeControlCharacters(const QString& text);

// Platform attribute bits from the "version made by" field and the external attributes.
quint32 ArchiveAttributes(quint32 nVersionMadeBy, quint32 nExternalAttributes);

// A DOS date (high 16 bits) and time (low 16 bits), read as local time, as a FILETIME;
// 0 when the fields do not form a valid time.
quint64 DosTimeToFileTime(quint32 nDosDateTime);
quint64 UnixTimeToFileTime(qint64 nSeconds);
qint64 FileTimeToUnixTime(quint64 nFileTime);

// Applies the first extended timestamp ("UT") block of a local extra field to ENTRY.
void ApplyExtendedTimestamp(const QByteArray& extraField, ArchiveEntry& entry);
