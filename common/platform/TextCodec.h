#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Conversion of 8-bit texts to UTF-16 through iconv: the locale's character set
// (what the programs call the "ANSI" code page) and numbered code pages.
namespace platform {

// The locale's character set as iconv names it (nl_langinfo(CODESET)), e.g. "UTF-8".
QByteArray LocaleCharset();

// The iconv name of a Windows code page number (65001 -> "UTF-8", 1252 -> "CP1252",
// 932 -> "CP932", 936 -> "GBK", ...); empty when the number is unknown.
QByteArray CodePageCharset(unsigned codePage);

// Decodes bytes in the named iconv character set. Bytes that cannot be converted are
// replaced by U+FFFD; returns nullopt only when iconv does not know the name.
std::optional<QString> DecodeCharset(QByteArrayView bytes, const QByteArray& charset);

// The locale's character set ("ANSI") to UTF-16.
QString DecodeAnsi(QByteArrayView bytes);
// A numbered code page to UTF-16; nullopt when the code page is unknown.
std::optional<QString> DecodeCodePage(QByteArrayView bytes, unsigned codePage);

// UTF-16 to the locale's character set; characters it cannot hold become "?".
QByteArray EncodeAnsi(const QString& text);

}  // namespace platform
