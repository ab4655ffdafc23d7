#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The form a document is kept in: UTF-8, except that a UTF-16 code unit that is an
// unpaired surrogate is kept as its own three-byte sequence, so that any UTF-16
// text goes in and comes back out unchanged. Markup characters are ASCII, so the
// scanner reads this form byte by byte; only the texts and names that lookups
// return are converted. Offsets that are reported to people count UTF-16 units,
// as they would in the converted text.
namespace document_text {

// The bytes of a UTF-16 text.
QByteArray FromUtf16(QStringView text);

// The UTF-16 text of bytes made by FromUtf16 or accepted by IsStrictUtf8.
QString ToUtf16(QByteArrayView bytes);

// True when the bytes are UTF-8 that QString::fromUtf8 converts without any
// replacement or dropped mark, so that the bytes can stand for its result; sets
// *units to the length of that result in UTF-16 units.
bool IsStrictUtf8(QByteArrayView bytes, qsizetype* units);

// The number of UTF-16 units that bytes[0, offset) stand for.
qsizetype Utf16Offset(QByteArrayView bytes, qsizetype offset);

// True when the bytes hold only ASCII characters.
bool IsAscii(QByteArrayView bytes);

}  // namespace document_text
