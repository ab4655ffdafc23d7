/*
 * Table-driven checks of NodeScanner::Scan, which reads one node of a string from a given offset
 * and fills an XmlNode with its kind, start, length, empty-element flag and, for errors, a
 * message. Each ScanCase gives the text, the offset and the expected results. The parameterized
 * test checks that the returned kind matches the kind stored in the node, and that every node,
 * errors included, starts at the offset it was given. A separate test scans again from the end of
 * a start tag to check the name ranges of both tags.
 */
#include <gtest/gtest.h>

#include "xml/NodeScanner.h"
#include "tests/support/QtPrinters.h"

namespace {

// One expected scan result; the error text is compared only for kNodeError, so the other cases
// pass an empty string.
struct ScanCase {
  const char* name;
  const char16_t* text;
  qsizetype offset;
  int kind;
  // Length in UTF-16 units from the offset, e.g. 4 for the run " \t\r\n" that stops before "<a>".
  qsizetype length;
  // True only for a self-closing element; the cases show that a slash straight after an attribute
  // name, inside the tag or inside an unquoted value does not count.
  bool empty;
  const char* error;
};

class NodeScannerCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(NodeScannerCases, ReadsOneNode) {
  const ScanCase& c = GetParam();
  const QString text = QString::fromUtf16(c.text);
  XmlNode node;
  // Scan both returns the kind and writes it into node, so the two must agree.
  EXPECT_EQ(NodeScanner(text).Scan(c.offset, node), c.kind);
  EXPECT_EQ(node.kind, c.kind);
  EXPECT_EQ(node.start, c.offset);
  EXPECT_EQ(node.length, c.length);
  EXPECT_EQ(node.empty, c.empty);
  // Only error nodes are checked for a message; other kinds leave it unspecified here.
  if (c.kind == kNodeError) {
    EXPECT_EQ(node.error, QString::fromLatin1(c.error));
  }
}

// Error lengths stop where scanning failed. For example, BadNameCharacter starts at offset 2 and
// reports length 1, covering only the '<' before the space, while truncated nodes span to the end
// of the text. The final lambda turns each case name into the gtest parameter name, so names must
// be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Nodes, NodeScannerCases,
    ::testing::Values(
        ScanCase{"Text", u"hello<a>", 0, kNodeText, 5, false, ""},
        ScanCase{"TextToEnd", u"hello", 0, kNodeText, 5, false, ""},
        ScanCase{"WhitespaceRun", u" \t\r\n<a>", 0, kNodeWhitespace, 4, false, ""},
        ScanCase{"WhitespaceBecomesText", u"  x <a>", 0, kNodeText, 4, false, ""},
        ScanCase{"StartTag", u"<a b='1'>", 0, kNodeElement, 9, false, ""},
        ScanCase{"EmptyAfterName", u"<a/>", 0, kNodeElement, 4, true, ""},
        ScanCase{"EmptyAfterSpace", u"<a />", 0, kNodeElement, 5, true, ""},
        ScanCase{"EmptyAfterQuote", u"<a b=\"1\"/>", 0, kNodeElement, 10, true, ""},
        ScanCase{"SlashAfterAttributeName", u"<a b/>", 0, kNodeElement, 6, false, ""},
        ScanCase{"EmptyAfterAttributeNameAndBlank", u"<a b />", 0, kNodeElement, 7, true, ""},
        ScanCase{"EmptyAfterQuoteOfSecondValue", u"<a b=\"1\" c='2'/>", 0, kNodeElement, 16, true, ""},
        ScanCase{"SlashInsideTheTag", u"<a b/c/>", 0, kNodeElement, 8, false, ""},
        ScanCase{"SlashOfUnquotedValue", u"<a b=x/>", 0, kNodeElement, 8, false, ""},
        ScanCase{"QuotedValueHidesGreaterThan", u"<a b='>'>x", 0, kNodeElement, 9, false, ""},
        ScanCase{"QuoteOutsideValueIsPlain", u"<a \"b>c\">", 0, kNodeElement, 6, false, ""},
        ScanCase{"UnquotedValueEndsAtGreaterThan", u"<k v=1></k>", 0, kNodeElement, 7, false, ""},
        ScanCase{"NonAsciiName", u"<\u00e9t\u00e9>", 0, kNodeElement, 5, false, ""},
        ScanCase{"EndTag", u"</a >x", 0, kNodeEndTag, 5, false, ""},
        ScanCase{"ProcessingInstruction", u"<?xml a='?'?>", 0, kNodeProcessingInstruction, 13, false, ""},
        ScanCase{"Comment", u"<!-- a -- b -->", 0, kNodeComment, 15, false, ""},
        ScanCase{"CommentNeedsAllOfItsEnd", u"<!-->x-->", 0, kNodeComment, 9, false, ""},
        ScanCase{"Cdata", u"<![CDATA[<x>]]>", 0, kNodeCdata, 15, false, ""},
        ScanCase{"DocTypeNestsAndQuotes", u"<!DOCTYPE a [<!ENTITY b 'c>'>]>x", 0, kNodeDocType, 31, false,
                 ""},
        ScanCase{"Declaration", u"<!ENTITY x y>", 0, kNodeDocType, 13, false, ""},
        ScanCase{"BadNameCharacter", u"ab< c>", 2, kNodeError, 1, false,
                 "Incorrect tag name character at offset 2"},
        ScanCase{"BadComment", u"<!-x>", 0, kNodeError, 3, false, "Incorrect comment tag at offset 0"},
        ScanCase{"BadCdata", u"<![X[", 0, kNodeError, 3, false, "Incorrect tag at offset 0"},
        ScanCase{"BadDeclaration", u"<!x>", 0, kNodeError, 2, false, "Incorrect ! tag at offset 0"},
        ScanCase{"LoneLessThan", u"<", 0, kNodeError, 1, false, "tag at offset 0 unterminated"},
        ScanCase{"CutStartTag", u"<a b='>", 0, kNodeError, 7, false, "Element tag at offset 0 unterminated"},
        ScanCase{"CutEndTag", u"x</a", 1, kNodeError, 3, false, "Element end tag at offset 1 unterminated"},
        ScanCase{"CutCdata", u"<![CDATA[x]]", 0, kNodeError, 12, false,
                 "CDATA Section at offset 0 unterminated"},
        ScanCase{"CutInstruction", u"<?x ?", 0, kNodeError, 5, false,
                 "Processing instruction at offset 0 unterminated"},
        ScanCase{"CutComment", u"<!-- --", 0, kNodeError, 7, false, "Comment at offset 0 unterminated"},
        ScanCase{"CutDocType", u"<!DOCTYPE a [<!x>", 0, kNodeError, 17, false,
                 "Doctype at offset 0 unterminated"},
        ScanCase{"CutBeforeKind", u"<!-", 0, kNodeError, 3, false, "tag at offset 0 unterminated"},
        ScanCase{"EndOfText", u"ab", 2, kNodeEndOfText, 0, false, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// nameStart and nameLength index the whole text, not the node, and the end tag's trailing tab is
// not part of its name.
TEST(NodeScanner, GivesTheNamesOfStartAndEndTags) {
  const QString text = QStringLiteral("<key a='1'></key\t>");
  const NodeScanner scanner(text);
  XmlNode node;
  ASSERT_EQ(scanner.Scan(0, node), kNodeElement);
  EXPECT_EQ(QStringView(text).sliced(node.nameStart, node.nameLength), u"key");
  // Scanning from start + length resumes right after the start tag; nothing lies between the tags
  // here, so the next node is the end tag.
  ASSERT_EQ(scanner.Scan(node.start + node.length, node), kNodeEndTag);
  EXPECT_EQ(QStringView(text).sliced(node.nameStart, node.nameLength), u"key");
}

}  // namespace
