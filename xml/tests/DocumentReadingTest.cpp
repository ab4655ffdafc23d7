/*
 * Each parameterised case writes its bytes to a file, reads and parses it, and compares the
 * combined status with the text and attribute "a" of record 1. The two plain tests parse UTF-16
 * text given directly. One looks up non-ASCII names and checks that neither a prefix nor a
 * different case finds anything. The other checks that lone surrogates in a value and in content
 * come back as given.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "xml/XmlTree.h"

// What the reader gives for documents whose text is not plain ASCII: offsets in
// the status count UTF-16 units, bytes that are not clean UTF-8 read as their
// replacement characters, and lookups return exactly the UTF-16 text the whole
// file converts to.
namespace {

// Builds a QString from raw code units, so that lone or reversed surrogates, which a char16_t
// literal cannot spell, can be given.
QString Units(std::initializer_list<char16_t> units) {
  return QString(reinterpret_cast<const QChar*>(units.begin()), qsizetype(units.size()));
}

// status is the whole status text: the read's part, ending in a space, followed by any parse
// message.
struct FileCase {
  const char* name;
  QByteArray bytes;
  QString status;
  QString rootText;
  QString rootAttribute;  // attribute "a" of the root
};

class DocumentReadingCases : public IsolatedTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DocumentReadingCases, ReadsLikeTheConvertedText) {
  const FileCase& c = GetParam();
  const QString path = m_env.Path("Strings.xml");
  ASSERT_TRUE(WriteTestFile(path, c.bytes));
  XmlTree tree;
  ASSERT_TRUE(tree.ReadTextFile(path));
  // Reading and parsing are separate steps, and the status after ParseText starts with what the
  // read set.
  tree.ParseText();
  EXPECT_EQ(tree.Status(), c.status);
  // Record 1 is the first element opened, which in every case here is the root r.
  ASSERT_GE(tree.ElementCount(), 2u);
  EXPECT_EQ(tree.ElementText(1), c.rootText);
  EXPECT_EQ(tree.ElementAttribute(1, u"a"), c.rootAttribute);
}

const QString kEacute = QString(QChar(0xE9));
const QString kSmiley = QString::fromUtf16(u"\U0001F600");
const QString kReplacement = QString(QChar(0xFFFD));

// In "OffsetOfAnEndTagCountsUnits" the "</x>" starts at byte 9 but at UTF-16 unit 6, since é is
// one unit and the emoji two. In "CdataCutSplitsAPair" the section has 16 units, so the cut of
// nine units from the front starts at the pair's low half, 0xDE00.
INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentReadingCases,
    ::testing::Values(
        FileCase{"SecondMarkIsDropped", "\xEF\xBB\xBF\xEF\xBB\xBF<r>x</r>",
                 "UTF-8 BOM + length 11 to 8 wide chars ", "x", ""},
        FileCase{"MarkInsideTextIsKept", "<r a='caf\xC3\xA9 &amp; &#x1F600;'>\xC3\xA9&lt;\xEF\xBB\xBF</r>",
                 "UTF-8 length 42 to 38 wide chars ", kEacute + "<" + QChar(0xFEFF),
                 "caf" + kEacute + " & " + kSmiley},
        FileCase{"BadSequencesAreReplaced", "<r a='\xE9'>\xC0\x80</r>", "UTF-8 length 15 to 15 wide chars ",
                 kReplacement + kReplacement, kReplacement},
        FileCase{"ZeroByteInsideASequence", QByteArray("<r>\xC3\0\xA9</r>", 10),
                 "UTF-8 length 10 (1 nulls removed) to 8 wide chars ", kEacute, ""},
        FileCase{"OffsetOfAnEndTagCountsUnits", "<r>\xC3\xA9\xF0\x9F\x98\x80</x></r>",
                 "UTF-8 length 17 to 14 wide chars  No start tag for end tag 'x' at offset 6",
                 kEacute + kSmiley, ""},
        FileCase{"MismatchNamesAndOffsetsInUnits", "<r>\xC3\xA9<\xC3\xA9>t</r>",
                 "UTF-8 length 14 to 12 wide chars  End tag 'r' at offset 9 does not match start tag '" +
                     kEacute + "' at offset 4",
                 "", ""},
        FileCase{"ScannerErrorOffsetCountsUnits", "<r>\xC3\xA9<!-- x",
                 "UTF-8 length 11 to 10 wide chars  Comment at offset 4 unterminated", "", ""},
        // "<![C" and any five characters are cut from a CDATA section, counted in
        // UTF-16 units: here the cut goes through the middle of a surrogate pair.
        FileCase{"CdataCutCountsUnits", "<r><![C\xF0\x9F\x98\x80\xC3\xA9xyz]]></r>",
                 "UTF-8 length 23 to 20 wide chars ", "z", ""},
        FileCase{"CdataCutSplitsAPair",
                 "<r><![Cabcd\xF0\x9F\x98\x80"
                 "efg]]></r>",
                 "UTF-8 length 25 to 23 wide chars ", Units({0xDE00, u'e', u'f', u'g'}), ""},
        FileCase{"DeclaredWindows1252", "<?xml version='1.0' encoding='windows-1252'?><r a='\x80'>\xE9</r>",
                 "windows-1252 length 59 to 59 wide chars ", kEacute, QString(QChar(0x20AC))},
        FileCase{"Utf16UnpairedSurrogateInAValue",
                 QByteArray("\xFF\xFE<\0r\0 \0a\0=\0'\0\x00\xD8'\0>\0\x3D\xD8\x00\xDE<\0/\0r\0>\0", 32),
                 "UTF-16LE BOM + length 15 ", kSmiley, Units({0xD800})}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DocumentReading, NonAsciiNamesAreLookedUpByTheirText) {
  XmlTree tree;
  ASSERT_TRUE(tree.ParseText(
      QString::fromUtf16(u"<r><caf\u00e9 x='\U0001F600'>1</caf\u00e9><\u4e2d>2</\u4e2d></r>")));
  // After Rewind, NextChild first moves to the root r, then searches r's children.
  ASSERT_TRUE(tree.NextChild(QString::fromUtf16(u"\u4e2d")));
  EXPECT_EQ(tree.ChildText(), QStringLiteral("2"));
  tree.Rewind();
  ASSERT_TRUE(tree.NextChild(QString::fromUtf16(u"caf\u00e9")));
  EXPECT_EQ(tree.ElementName(tree.Child()), QString::fromUtf16(u"caf\u00e9"));
  EXPECT_EQ(tree.ChildAttribute(u"x"), kSmiley);
  tree.Rewind();
  // A fresh tree that parses given text has no flags set, so names compare exactly: neither a
  // prefix nor another case matches.
  EXPECT_FALSE(tree.NextChild(u"caf"));
  EXPECT_FALSE(tree.NextChild(QString::fromUtf16(u"CAF\u00c9")));
}

TEST(DocumentReading, UnpairedSurrogatesOfAGivenTextComeBack) {
  XmlTree tree;
  const QString text = QStringLiteral("<r a='") + QChar(char16_t(0xDBFF)) + QStringLiteral("'>x") +
                       QChar(char16_t(0xDC00)) + QStringLiteral("</r>");
  ASSERT_TRUE(tree.ParseText(text));
  EXPECT_EQ(tree.ElementAttribute(1, u"a"), QString(QChar(char16_t(0xDBFF))));
  EXPECT_EQ(tree.ElementText(1), QStringLiteral("x") + QChar(char16_t(0xDC00)));
}

}  // namespace
