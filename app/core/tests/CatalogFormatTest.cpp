/*
 * Tests the helpers for the catalog's text format, each through a table of cases. SplitCsvLine
 * splits the fields of one record, ParseHexNumber reads identifier columns, ForEachCatalogRecord
 * splits text into records at CR LF, and DecodeCatalogBytes and ReadCatalogText turn file bytes
 * into text. Each table row carries a name that is passed to SCOPED_TRACE or to the failure
 * message, so a failing case is reported by name. Utf16Le builds the UTF-16 input bytes by hand.
 */
#include <gtest/gtest.h>

#include "app/core/CatalogFormat.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct SplitCase {
  const char* name;
  QString record;
  QStringList fields;
};

TEST(SplitCsvLine, SplitsAndCleansFieldsAsTheCatalogWritesThem) {
  const SplitCase cases[] = {
      {"plain", "a,b,c", {"a", "b", "c"}},
      {"empty record is one empty field", "", {""}},
      {"trailing comma gives an empty last field", "a,", {"a", ""}},
      {"blanks and tabs trimmed", "  a \t, b ", {"a", "b"}},
      {"quoted comma stays inside", R"("Keyboard, Pro",x)", {"Keyboard, Pro", "x"}},
      {"doubled quotes become one", R"("say ""hi""",x)", {R"(say "hi")", "x"}},
      {"empty quoted field", R"("",x)", {"", "x"}},
      {"quote inside an unquoted field is plain", R"(ab"c,d)", {R"(ab"c)", "d"}},
      {"unquoted pair of quotes also collapses", R"(a""b)", {R"(a"b)"}},
      {"unclosed quote runs to the end", R"("a,b)", {"a,"}},
      {"quoted last field", R"(x,"y,z")", {"x", "y,z"}},
      {"quote then comma right away closes at once", R"(",a)", {R"(")", "a"}},
      {"lone LF stays in the field", "a\nb,c", {"a\nb", "c"}},
      {"blanks before a quoted field: split at the comma, then unquoted", R"( "a" ,b)", {"a", "b"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitCsvLine(c.record), c.fields);
  }
}

// The cases show the rule. An optional 0x or 0X counts only at the very start, and hex digits are
// then read up to the first non-digit. So "27g" gives 0x27, and "Device ID" gives 0xDE from its
// leading "De". A value past 32 bits, a minus sign, or no digits at all gives 0. Leading zeros do
// not count toward the limit, as the sixteen-character case shows.
TEST(ParseHexNumber, ReadsHexadecimalColumns) {
  const struct {
    const char* field;
    quint32 value;
  } cases[] = {
      {"2516", 0x2516},
      {"0x2516", 0x2516},
      {"0X2516", 0x2516},
      {"0027", 0x27},
      {"0", 0},
      {"", 0},
      {"abc0x12", 0},
      {"x0x12", 0},
      {"1234", 0x1234},
      {"27g", 0x27},
      {"VID", 0},
      {"Device ID", 0xDE},
      {"ffffffff", 0xFFFFFFFF},
      {"100000000", 0},
      {"0000000000002516", 0x2516},
      {"-1", 0},
      {"0x", 0},
      {"0xg", 0},
      {"12345", 0x12345},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseHexNumber(QString::fromLatin1(c.field)), c.value) << c.field;
  }
}

// Each view the callback receives is copied with toString, because a QStringView does not own its
// characters.
QStringList Records(const QString& text) {
  QStringList records;
  ForEachCatalogRecord(text, [&](QStringView record) { records.append(record.toString()); });
  return records;
}

// A lone LF or CR stays part of its record. Text after the last CR LF becomes a record only when
// it is longer than one character, as the stray-character and two-character cases show.
TEST(ForEachCatalogRecord, SplitsAtCrLfOnly) {
  const SplitCase cases[] = {
      {"two rows", "ab\r\ncd", {"ab", "cd"}},
      {"trailing CR LF adds nothing", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"one stray character after the last CR LF is ignored", "ab\r\ncd\r\nx", {"ab", "cd"}},
      {"two characters after it form a record", "ab\r\nxy", {"ab", "xy"}},
      {"LF only is one record", "ab\ncd\nef", {"ab\ncd\nef"}},
      {"lone CR stays", "a\rb\r\ncd", {"a\rb", "cd"}},
      {"empty line between rows", "ab\r\n\r\ncd", {"ab", "", "cd"}},
      {"empty text is one empty record", "", {""}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Records(c.record), c.fields);
  }
}

// Writes the low byte and then the high byte of each UTF-16 code unit, which is little-endian
// order. When MARK is set, the FF FE byte-order mark comes first.
QByteArray Utf16Le(const QString& text, bool mark) {
  QByteArray bytes;
  if (mark) {
    bytes.append("\xFF\xFE", 2);
  }
  for (const QChar c : text) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return bytes;
}

// The same CR LF text must decode equally from UTF-16 with a mark and from Latin-1 bytes. The
// non-Latin text survives only on the UTF-16 path.
TEST(DecodeCatalogBytes, ReadsUtf16WithMarkAndAnsiOtherwise) {
  const QString text = QStringLiteral("Mouse,2516,27\r\nKeys,2516,28\r\n");
  EXPECT_EQ(DecodeCatalogBytes(Utf16Le(text, true)), text);
  EXPECT_EQ(DecodeCatalogBytes(text.toLatin1()), text);

  const QString wide = QStringLiteral(u"M\u00e4us \u9f20\u6807");
  EXPECT_EQ(DecodeCatalogBytes(Utf16Le(wide, true)), wide);
  // Without the mark the bytes are 8-bit text: the zero bytes show up as characters.
  EXPECT_NE(DecodeCatalogBytes(Utf16Le(wide, false)), wide);
}

// Only a U+FEFF that starts a line after CR LF is removed; the one inside the line after b stays.
TEST(DecodeCatalogBytes, DropsAMarkAtTheStartOfEveryLine) {
  const QString text = QStringLiteral(u"a\r\n\uFEFFb\uFEFFc");
  EXPECT_EQ(DecodeCatalogBytes(Utf16Le(text, true)), QStringLiteral(u"a\r\nb\uFEFFc"));
}

// There are seven bytes: the two-byte mark, four bytes for "ab", and one left over. That last byte
// cannot form a code unit, so it is dropped.
TEST(DecodeCatalogBytes, IgnoresAnOddTrailingByteOfUtf16) {
  QByteArray bytes = Utf16Le("ab", true);
  bytes.append('\x41');
  EXPECT_EQ(DecodeCatalogBytes(bytes), "ab");
}

class ReadCatalogTextTest : public IsolatedTest {};

// A missing file gives nullopt, while an empty file gives an empty string, so callers can tell the
// two apart.
TEST_F(ReadCatalogTextTest, MissingFileIsNotAnEmptyText) {
  EXPECT_FALSE(ReadCatalogText(m_env.Path("none.csv")).has_value());
  ASSERT_TRUE(WriteTestFile(m_env.Path("empty.csv"), {}));
  const auto text = ReadCatalogText(m_env.Path("empty.csv"));
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->isEmpty());
}

}  // namespace
