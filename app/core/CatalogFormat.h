#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// The text format shared by both catalog files: decoding, records and fields.

// The whole file as text: UTF-16 little-endian when it starts with the bytes FF FE,
// otherwise the locale's character set. A U+FEFF at the start of a line (the
// byte-order mark among them) is dropped. nullopt when the file cannot be opened.
std::optional<QString> ReadCatalogText(const QString& path);
// The same decoding for bytes already in memory.
QString DecodeCatalogBytes(const QByteArray& bytes);

// Calls HANDLE for each record of TEXT. Records end at CR LF only; a lone CR or LF
// stays inside its record. The walk stops when fewer than two characters remain
// after a CR LF, so a trailing CR LF adds no record; an empty text is one empty record.
void ForEachCatalogRecord(QStringView text, const std::function<void(QStringView record)>& handle);

// Splits one record at commas, honouring fields that start with a double quote (they
// end at the next double quote followed by a comma), and cleans every field: white
// space trimmed, enclosing quotes removed, each "" made one ".
QStringList SplitCsvLine(QStringView record);

// A field read as an unsigned hexadecimal number. A field that contains "0x" must
// start with it; otherwise an optional 0x/0X prefix is accepted. Reading stops at the
// first character that is not a hexadecimal digit. Nothing readable, or a number
// that does not fit 32 bits, gives 0.
quint32 ParseHexNumber(QStringView field);
