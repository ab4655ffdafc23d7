/*
 * Checks the byte form of text in three ways. Any UTF-16 text, lone surrogates included, must
 * convert to bytes and back unchanged, with a matching length in units. IsStrictUtf8 must accept
 * exactly the bytes that QString::fromUtf8 converts without change. Offsets must count UTF-16
 * units.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "xml/DocumentText.h"

namespace {

QString Units(std::initializer_list<char16_t> units) {
  return QString(reinterpret_cast<const QChar*>(units.begin()), qsizetype(units.size()));
}

TEST(DocumentText, KeepsEveryUtf16TextIncludingUnpairedSurrogates) {
  const QString texts[] = {
      QString(),
      QStringLiteral("<r a='1'>plain</r>"),
      QString::fromUtf16(u"caf\u00e9 \u4e2d \U0001F600 \ufeff\uffff"),
      Units({u'a', 0xD800, u'b'}),  // lone high surrogate
      Units({0xDC00, u'x'}),        // lone low surrogate first
      Units({0xDE00, 0xD83D}),      // a pair the wrong way round
      Units({u'x', 0xD83D}),        // high surrogate at the end
  };
  for (const QString& text : texts) {
    const QByteArray bytes = document_text::FromUtf16(text);
    EXPECT_EQ(document_text::ToUtf16(bytes), text);
    // The offset of the end of the bytes must equal the text's length in units.
    EXPECT_EQ(document_text::Utf16Offset(bytes, bytes.size()), text.size());
    EXPECT_EQ(document_text::IsAscii(bytes), text.toLatin1() == bytes && !bytes.contains('\x80'));
  }
}

TEST(DocumentText, StrictUtf8IsWhatQtConvertsUnchanged) {
  struct Case {
    QByteArray bytes;
    bool strict;
  };
  const Case cases[] = {
      {"", true},
      {"<a>plain ASCII text longer than a word</a>", true},
      {"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", true},
      {"mark inside \xEF\xBB\xBF kept", true},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", true},  // non-characters are converted as they are
      {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
      {"\xEF\xBB\xBF<a/>", false},         // fromUtf8 drops a leading mark
      {"\xC0\x80", false},                 // overlong
      {"\xE0\x80\x80", false},
      {"\xF0\x80\x80\x80", false},
      {"\xED\xA0\x80", false},      // an encoded surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xE9t\xC3\xA9", false},     // Latin-1
      {"cut \xE2\x82", false},
      {"cut \xF0\x9F\x98", false},
      {"\xC3\xA9\x80", false},  // stray continuation byte
  };
  for (const Case& c : cases) {
    // -1 shows whether IsStrictUtf8 wrote the count, and the count is compared only for strict
    // input.
    qsizetype units = -1;
    EXPECT_EQ(document_text::IsStrictUtf8(c.bytes, &units), c.strict) << c.bytes.toHex().toStdString();
    if (c.strict) {
      const QString converted = QString::fromUtf8(c.bytes);
      EXPECT_EQ(units, converted.size()) << c.bytes.toHex().toStdString();
      EXPECT_EQ(document_text::ToUtf16(c.bytes), converted) << c.bytes.toHex().toStdString();
    }
  }
}

// é is two bytes and one unit, the emoji four bytes and two units, and the last character three
// bytes and one unit. So byte 5 is unit 4, byte 9 is unit 6 and byte 12 is unit 7, and an offset
// past the 13 bytes gives the whole length, 8.
TEST(DocumentText, OffsetsCountUtf16Units) {
  const QByteArray bytes = "<r>\xC3\xA9\xF0\x9F\x98\x80\xE4\xB8\xAD<";
  EXPECT_EQ(document_text::Utf16Offset(bytes, 3), 3);
  EXPECT_EQ(document_text::Utf16Offset(bytes, 5), 4);
  EXPECT_EQ(document_text::Utf16Offset(bytes, 9), 6);
  EXPECT_EQ(document_text::Utf16Offset(bytes, 12), 7);
  EXPECT_EQ(document_text::Utf16Offset(bytes, 99), 8);
}

}  // namespace
