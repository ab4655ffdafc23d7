/*
 * Checks ReadTextFile, which loads a file and picks an encoding from a byte-order mark, an XML
 * declaration, an HTML meta charset, a leading '<' or UTF-8 detection. It converts the result to
 * UTF-16, drops zero units and reports what it did in a status string and in mark flags. Each case
 * writes a file into the IsolatedTest environment, reads it back and compares text, status and
 * flags; a failed read leaves the system message as status. Further tests call CodePageForCharset,
 * IsValidUtf8 and FindDeclaredEncoding directly.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "common/platform/TextCodec.h"
#include "xml/TextFileReader.h"

namespace {

// Emits each UTF-16 unit as two bytes in the chosen order and adds no mark, so cases prepend the
// BOM themselves; surrogates pass through unpaired. For example, 0x0061 becomes 00 61 big-endian
// or 61 00 little-endian.
QByteArray Utf16(const QString& text, bool bigEndian) {
  QByteArray bytes;
  for (const QChar c : text) {
    const char high = char(c.unicode() >> 8);
    const char low = char(c.unicode() & 0xFF);
    bytes.append(bigEndian ? high : low);
    bytes.append(bigEndian ? low : high);
  }
  return bytes;
}

// status is the exact expected text, trailing space included; flags holds the mark bits expected
// after the read.
struct ReadCase {
  const char* name;
  QByteArray bytes;
  QString text;
  QString status;
  quint32 flags;
};

class ReadTextFileCases : public IsolatedTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTextFileCases, ConvertsToUtf16AndDescribesTheRead) {
  const ReadCase& c = GetParam();
  const QString path = m_env.Path("doc.xml");
  ASSERT_TRUE(WriteTestFile(path, c.bytes));
  // Nonempty text and preset flags show that a read replaces both rather than appending or OR-ing
  // into them.
  QString text = QStringLiteral("old");
  QString status;
  quint32 flags = kXmlUtf16BE;  // a stale mark bit from an earlier read
  EXPECT_TRUE(ReadTextFile(path, text, status, flags));
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(flags, c.flags);
}

// A single é, used to build expected texts from Latin literals.
const QString kEacute = QString(QChar(0xE9));

// The first case shows a UTF-8 mark winning over a conflicting declaration: the 40 bytes after the
// mark become 39 characters because é takes two bytes. UTF-16 statuses give only the unit count,
// adding "endian swap" for big-endian. Zero units or bytes are counted in the status and removed.
// Without a mark, a declared or meta charset is used first, then a leading '<' means UTF-8,
// otherwise UTF-8 detection runs.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ReadTextFileCases,
    ::testing::Values(
        ReadCase{"Utf8MarkWinsOverDeclaration", "\xEF\xBB\xBF<?xml encoding='windows-1252'?><a>\xC3\xA9</a>",
                 "<?xml encoding='windows-1252'?><a>" + kEacute + "</a>",
                 "UTF-8 BOM + length 40 to 39 wide chars ", kXmlUtf8Mark},
        ReadCase{"Utf16LittleEndian", "\xFF\xFE" + Utf16("<a>" + kEacute + "</a>", false),
                 "<a>" + kEacute + "</a>", "UTF-16LE BOM + length 8 ", kXmlUtf16LE},
        ReadCase{"Utf16BigEndianIsSwapped", "\xFE\xFF" + Utf16(QString::fromUtf16(u"<a>\u4e2d</a>"), true),
                 QString::fromUtf16(u"<a>\u4e2d</a>"), "UTF-16BE BOM + length 8 endian swap ", kXmlUtf16BE},
        ReadCase{"Utf16UnpairedSurrogateKept",
                 "\xFE\xFF" + Utf16(QString("<a>") + QChar(char16_t(0xD800)) + "</a>", true),
                 QString("<a>") + QChar(char16_t(0xD800)) + "</a>", "UTF-16BE BOM + length 8 endian swap ",
                 kXmlUtf16BE},
        ReadCase{"Utf16ZeroUnitsRemoved", "\xFF\xFE" + Utf16(QString::fromUtf16(u"<a>\0x</a>", 9), false),
                 "<a>x</a>", "UTF-16LE BOM + length 9 (1 nulls removed) ", kXmlUtf16LE},
        ReadCase{"DeclaredWindows1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xE9\x80</a>",
                 QString::fromUtf16(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\u00e9\u20ac</a>"),
                 "windows-1252 length 54 to 54 wide chars ", 0},
        ReadCase{"DeclaredNameInUpperCase", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>",
                 "<?xml version='1.0' encoding='ISO-8859-1'?><a>" + kEacute + "</a>",
                 "ISO-8859-1 length 51 to 51 wide chars ", 0},
        ReadCase{"CodePageThroughItsIconvName", "<?xml encoding='x-mac-ce'?><a>\x80</a>",
                 QString::fromUtf16(u"<?xml encoding='x-mac-ce'?><a>\u00c4</a>"),
                 "x-mac-ce length 35 to 35 wide chars ", 0},
        ReadCase{"HtmlMetaCharset",
                 "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">"
                 "</head>\xC1</html>",
                 QString::fromUtf16(u"<html><head><meta http-equiv=\"Content-Type\" "
                                    u"content=\"text/html; charset=koi8-r\"></head>\u0430</html>"),
                 "koi8-r length 95 to 95 wide chars ", 0},
        ReadCase{"LessThanFirstMeansUtf8", "<a>\xC3\xA9</a>", "<a>" + kEacute + "</a>",
                 "UTF-8 length 9 to 8 wide chars ", 0},
        ReadCase{"DetectedUtf8", " <a>\xC3\xA9</a>", " <a>" + kEacute + "</a>",
                 "UTF-8 length 10 (used UTF-8 detection) to 9 wide chars ", 0},
        ReadCase{"ZeroBytesRemovedBeforeConversion", QByteArray("<a>\0x\0</a>", 10), "<a>x</a>",
                 "UTF-8 length 10 (2 nulls removed) to 8 wide chars ", 0},
        ReadCase{"EmptyFile", "", "", "ANSI 0 length ", 0},
        ReadCase{"MarkOnly", "\xEF\xBB\xBF", "", "UTF-8 BOM + 0 length ", kXmlUtf8Mark}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Without a mark, declaration or leading '<', bytes that fail UTF-8 detection fall back to the
// ANSI code page; the expectation comes from platform::DecodeAnsi, so it holds for any such page.
TEST_F(IsolatedTest, InvalidUtf8WithoutMarkOrDeclarationIsReadAsAnsi) {
  const QByteArray bytes = " <a>\xE9</a>";
  const QString path = m_env.Path("ansi.xml");
  ASSERT_TRUE(WriteTestFile(path, bytes));
  QString text;
  QString status;
  quint32 flags = 0;
  ASSERT_TRUE(ReadTextFile(path, text, status, flags));
  EXPECT_EQ(text, platform::DecodeAnsi(bytes));
  EXPECT_EQ(status,
            QStringLiteral("ANSI length 9 (used UTF-8 detection) to %1 wide chars ").arg(text.size()));
}

// A failed read empties the text and leaves the flags as they were; the status holds only the
// system error text.
TEST_F(IsolatedTest, UnreadableFileGivesTheSystemMessage) {
  QString text = QStringLiteral("old");
  QString status;
  quint32 flags = kXmlIgnoreCase;
  EXPECT_FALSE(ReadTextFile(m_env.Path("missing.xml"), text, status, flags));
  EXPECT_EQ(status, QStringLiteral("No such file or directory"));
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(flags, quint32(kXmlIgnoreCase));

  // Writing folder/x creates the folder, so reading the folder path hits a directory.
  ASSERT_TRUE(WriteTestFile(m_env.Path("folder/x"), "x"));
  EXPECT_FALSE(ReadTextFile(m_env.Path("folder"), text, status, flags));
  EXPECT_EQ(status, QStringLiteral("Is a directory"));
}

// Lookups ignore letter case and accept alias names; empty, unknown and overlong names all give
// kAnsiCodePage.
TEST(CodePageForCharset, FindsNamesWhateverTheirCase) {
  const struct {
    const char16_t* name;
    unsigned codePage;
  } cases[] = {
      {u"windows-1252", 1252},
      {u"ISO-8859-1", 28591},
      {u"Shift_JIS", 932},
      {u"UTF-8", 65001},
      {u"us-ascii", 20127},
      {u"_iso-2022-jp$sio", 50222},
      {u"iso_646.irv:1991", 20127},
      {u"x-ebcdic-cp-us-euro", 1140},
      {u"UTF-32LE", kUtf32CodePage},
      {u"", kAnsiCodePage},
      {u"no-such-charset", kAnsiCodePage},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageForCharset(QStringView(c.name)), c.codePage)
        << QString::fromUtf16(c.name).toStdString();
  }
  // A 120-character name matches nothing and gets the ANSI fallback.
  EXPECT_EQ(CodePageForCharset(QString(120, u'a')), kAnsiCodePage);
}

// A lead byte must be followed by its full count of continuation bytes. A cut sequence, a
// continuation replaced by ASCII, or a five-byte lead fails, while a lead byte that comes after a
// zero byte is not rejected.
TEST(IsValidUtf8, ChecksSequenceLengths) {
  const struct {
    QByteArray bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},
      {"\xC3"
       "A",
       false},
      {"\xE2\x82", false},
      {"\xF8\x88\x80\x80\x80", false},
      {QByteArray("a\0\xC3", 3), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes.toHex().toStdString();
  }
}

// A declaration counts only at the very start of the text, in any letter case; a leading space
// hides it, and so does an encoding attribute on an ordinary element. A meta charset after </head>
// is ignored, a meta without a charset is passed over for a later one, and a cut-off tag gives
// nothing.
TEST(FindDeclaredEncoding, ReadsXmlDeclarationsAndHtmlMetaCharsets) {
  const struct {
    const char* sample;
    const char* encoding;
  } cases[] = {
      {"<?xml version='1.0' encoding='windows-1250'?><a/>", "windows-1250"},
      {"<?XML ENCODING=\"Big5\"?>", "Big5"},
      {"<?xml version='1.0'?><html><meta http-equiv='Content-Type' content='charset=x'>", ""},
      {" <?xml encoding='windows-1250'?>", ""},
      {"<root encoding='x'/>", ""},
      {"<!-- c --><HTML><HEAD><META HTTP-EQUIV=content-type CONTENT='text/html;charset=gb2312'>", "gb2312"},
      {"<html><head></head><meta http-equiv='Content-Type' content='text/html; charset=gb2312'>", ""},
      {"<html><meta http-equiv='Content-Type' content='text/html'><meta http-equiv='Content-Type' "
       "content='text/html; charset=euc-kr'>",
       "euc-kr"},
      {"<html><head>< meta", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindDeclaredEncoding(QString::fromUtf8(c.sample)), QString::fromUtf8(c.encoding)) << c.sample;
  }
}

}  // namespace
