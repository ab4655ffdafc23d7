#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <optional>

// The words of markup as lookups read them again from the document text: element
// names and the attributes of a start tag. Everything returned is a view into the
// text; nothing is copied. Each function reads a UTF-16 text or a document's bytes
// (see DocumentText.h), with offsets in the units of the text.
namespace markup {

// The name of the element or processing instruction whose name begins at offset:
// optional whitespace, then characters up to the first of space, tab, LF, CR, '<',
// '>', '=', '\', '/', '?', '!', '"', '\'' or ';'. `end` bounds the reading.
QStringView ReadName(QStringView text, qsizetype offset, qsizetype end, qsizetype* after = nullptr);
QByteArrayView ReadName(QByteArrayView text, qsizetype offset, qsizetype end, qsizetype* after = nullptr);

// A name read from the document matches a searched name when it equals the
// searched name's first characters and the searched name ends there or goes on
// with ' ', '=', '/', '[' or ']'. An empty searched name matches every name.
bool NameMatches(QStringView name, QStringView searched, bool ignoreCase);
bool NameMatches(QByteArrayView name, QStringView searched, bool ignoreCase);

// The raw value of attribute `name` in the markup text[from, end), where `from` is
// just after the element name: the value without its quotes, or the attribute's own
// name when it has no '='; nullopt when it is absent.
std::optional<QStringView> FindAttribute(QStringView text, qsizetype from, qsizetype end, QStringView name,
                                         bool ignoreCase);
std::optional<QByteArrayView> FindAttribute(QByteArrayView text, qsizetype from, qsizetype end,
                                            QStringView name, bool ignoreCase);

}  // namespace markup
