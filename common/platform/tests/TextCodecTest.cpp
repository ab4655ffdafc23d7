/*
 * Checks the text decoding helpers. DecodeCodePage turns bytes in a numbered code page into a
 * QString, and gives nothing for a page it does not know. CodePageCharset maps a page number to a
 * charset name, and DecodeCharset decodes by that name. EncodeAnsi and DecodeAnsi round-trip
 * through the locale charset. Table rows pair input bytes with the expected text, and malformed
 * input must decode to replacement characters rather than fail.
 */
#include "common/platform/TextCodec.h"

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace platform {
namespace {

// One decoding case: the trace label, the code page number passed to DecodeCodePage, the raw input
// bytes and the exact text it must yield.
struct CodePageRow {
  const char* name;
  unsigned codePage;
  QByteArray bytes;
  QString text;
};

TEST(TextCodec, DecodesCodePages) {
  const CodePageRow rows[] = {
      {"CP1252 euro and quotes", 1252, "\x80 \x93x\x94 \xe9",
       QString::fromUtf16(u"\u20ac \u201cx\u201d \u00e9")},
      {"GBK", 936, "\xd6\xd0\xce\xc4", QString::fromUtf16(u"\u4e2d\u6587")},
      {"Shift-JIS", 932, "\x93\xfa\x96\x7b", QString::fromUtf16(u"\u65e5\u672c")},
      {"CP932 keeps the backslash of paths", 932, "C:\\x", "C:\\x"},
      {"UTF-8", 65001, "gr\xc3\xbc\xc3\x9f", QString::fromUtf16(u"gr\u00fc\u00df")},
      {"UTF-8 invalid byte", 65001,
       "a\xff"
       "b",
       QString::fromUtf16(u"a\ufffdb")},
      {"UTF-8 cut at the end", 65001, "a\xe4\xb8", QString::fromUtf16(u"a\ufffd\ufffd")},
      {"GBK lead byte at the end", 936, "\xd6\xd0\xd6", QString::fromUtf16(u"\u4e2d\ufffd")},
      {"UTF-16LE", 1200, QByteArray("h\0i\0", 4), "hi"},
      {"empty", 1252, "", ""},
  };
  for (const CodePageRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<QString> text = DecodeCodePage(row.bytes, row.codePage);
    // Every page in the table is a known one, so a missing value fails that row at once, and
    // SCOPED_TRACE names which row it was.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, row.text);
  }
}

// The input is 10000 bytes of one repeated two-byte character. Decoding must carry on past any
// fixed-size conversion chunk and still yield exactly 5000 characters, with no replacement
// character where a chunk boundary falls.
TEST(TextCodec, LongInputCrossesTheConversionBuffer) {
  const QByteArray bytes = QByteArray("\xd6\xd0", 2).repeated(5000);
  const std::optional<QString> text = DecodeCodePage(bytes, 936);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, QString(5000, QChar(0x4e2d)));
}

TEST(TextCodec, UnknownCodePagesAndCharsetsGiveNothing) {
  EXPECT_FALSE(DecodeCodePage("abc", 12345).has_value());
  EXPECT_TRUE(CodePageCharset(12345).isEmpty());
  EXPECT_FALSE(DecodeCharset("abc", "NO-SUCH-CHARSET").has_value());
  EXPECT_EQ(CodePageCharset(65001), "UTF-8");
  EXPECT_EQ(CodePageCharset(936), "GBK");
}

TEST(TextCodec, AnsiFollowsTheLocaleCharset) {
  const QString text = QString::fromUtf16(u"plain ascii");
  EXPECT_EQ(DecodeAnsi(EncodeAnsi(text)), text);
  // The non-ASCII round trip is only checked under a UTF-8 locale, because only then does the ANSI
  // encoding of the wide text equal its UTF-8 bytes.
  if (LocaleCharset() == "UTF-8") {
    const QString wide = QString::fromUtf16(u"\u4e2d\u00e9");
    EXPECT_EQ(EncodeAnsi(wide), wide.toUtf8());
    EXPECT_EQ(DecodeAnsi(wide.toUtf8()), wide);
  }
}

}  // namespace
}  // namespace platform
