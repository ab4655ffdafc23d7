/*
 * Tests XmlTree, which parses UTF-16 text into a flat table of ElementRecord entries linked by
 * parent, first-child and sibling indices, with record 0 standing for the document. A cursor of
 * Current, Parent and Child positions then walks the table. Parsing keeps only the first problem
 * in Status, marks ill-formed input on record 0 and still builds a consistent table from broken
 * markup. Navigation starts with Rewind, then uses NextChild, EnterChild or NextElement, and reads
 * child text and attributes with references decoded.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "xml/XmlTree.h"

namespace {

// Walks the table from the document down and checks that every element is
// reached exactly once, through links that agree with each other, and that every
// record stays inside the text.
void ExpectConsistentTable(const XmlTree& tree) {
  // seen collects every index reached; parents is an explicit stack starting at record 0, so deep
  // documents such as the 70000-level one are walked without recursion.
  std::set<quint32> seen;
  std::vector<quint32> parents{0};
  while (!parents.empty()) {
    const quint32 parent = parents.back();
    parents.pop_back();
    const quint32 first = tree.Element(parent).firstChild;
    // Index 0 means "none" in every link, since the document record can never be a child.
    quint32 previous = 0;
    for (quint32 child = first; child != 0; child = tree.Element(child).nextSibling) {
      ASSERT_LT(child, tree.ElementCount());
      ASSERT_TRUE(seen.insert(child).second) << "element " << child << " reached twice";
      const ElementRecord& record = tree.Element(child);
      EXPECT_EQ(record.parent, parent);
      EXPECT_LE(qsizetype(record.start) + record.length, tree.Text().size());
      // Each record's start must point at the '<' of its start tag.
      EXPECT_EQ(tree.Text()[record.start], u'<');
      if (previous != 0) {
        EXPECT_EQ(record.previousSibling, previous);
      }
      previous = child;
      parents.push_back(child);
    }
    // The first child's previousSibling holds the last child, so it must equal the final child the
    // loop visited.
    if (first != 0) {
      EXPECT_EQ(tree.Element(first).previousSibling, previous) << "last-child link of " << parent;
    }
  }
  // Every record except the document must be reached, which catches a record left out of all child
  // lists.
  EXPECT_EQ(seen.size(), tree.ElementCount() - 1);
}

// The names of the children of the element reached from the root by `path`
// (names separated by '/'; empty for the root itself).
QStringList ChildNames(XmlTree& tree, const QString& path) {
  // Rewind resets the cursor so that Current is the root element; the navigation test below shows
  // Current 1 after Rewind and NextChild.
  tree.Rewind();
  for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
    // NextChild sets Child to the next matching child of Current, and EnterChild then makes that
    // child Current.
    if (!tree.NextChild(name)) {
      // A marker in place of the names makes a failed step show up in the comparison.
      return {QStringLiteral("<missing %1>").arg(name)};
    }
    tree.EnterChild();
  }
  QStringList names;
  // Without a name, NextChild accepts any child.
  while (tree.NextChild()) {
    names.append(tree.ElementName(tree.Child()));
  }
  return names;
}

// illFormedBit is the expected state of kIllFormed on record 0; status is the exact first problem,
// empty when well formed.
struct ParseCase {
  const char* name;
  const char16_t* text;
  bool wellFormed;
  bool illFormedBit;
  const char* status;
};

class ParseTextCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTextCases, ReportsTheFirstProblem) {
  const ParseCase& c = GetParam();
  XmlTree tree;
  EXPECT_EQ(tree.ParseText(QString::fromUtf16(c.text)), c.wellFormed);
  EXPECT_EQ(tree.Status(), QString::fromLatin1(c.status));
  // The cases expect kIllFormed for tag mismatches, scanner errors and unended elements, but not
  // for a missing root or root siblings.
  EXPECT_EQ((tree.Element(0).flags & ElementRecord::kIllFormed) != 0, c.illFormedBit);
  ExpectConsistentTable(tree);
}

// ScannerErrorGoesOn and OnlyTheFirstProblemCounts show that parsing continues after a problem but
// keeps the first message. UnendedRootWithChildrenGetsSiblings shows an unclosed root giving up
// its children to the top level, so the reported problem is a root with siblings.
INSTANTIATE_TEST_SUITE_P(
    Documents, ParseTextCases,
    ::testing::Values(
        ParseCase{"WellFormed", u"<?xml version='1.0'?>\n<r a='1'><!-- c --><k>v</k><e/></r>\n", true, false,
                  ""},
        ParseCase{"Empty", u"", false, false, "Empty document"},
        ParseCase{"NoElement", u"just text", false, false, "No root element"},
        ParseCase{"StrayEndTag", u"<a>1</b></a>", false, true, "No start tag for end tag 'b' at offset 4"},
        ParseCase{"MismatchedEndTag", u"<a><b>x</a>", false, true,
                  "End tag 'a' at offset 8 does not match start tag 'b' at offset 3"},
        ParseCase{"MismatchNamesTheInnermost", u"<r><a><b><c>x</r>", false, true,
                  "End tag 'r' at offset 14 does not match start tag 'c' at offset 9"},
        ParseCase{"RootSiblings", u"<a/><b/>", false, false, "Root element has sibling"},
        ParseCase{"NotEnded", u"<r>text", false, true, "Element 'r' at offset 0 not ended"},
        ParseCase{"UnendedRootWithChildrenGetsSiblings", u"<r><k>1</k>", false, true,
                  "Root element has sibling"},
        ParseCase{"ScannerErrorGoesOn", u"<r>< x<a>1</a></r>", false, true,
                  "Incorrect tag name character at offset 3"},
        ParseCase{"OnlyTheFirstProblemCounts", u"<r></x>< </r>", false, true,
                  "No start tag for end tag 'x' at offset 3"},
        ParseCase{"CutInComment", u"<r><!-- <k>", false, true, "Comment at offset 3 unterminated"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A new tree already holds record 0 with no children and the empty-document status.
TEST(XmlTree, StartsAsAnEmptyDocument) {
  XmlTree tree;
  EXPECT_EQ(tree.Status(), QStringLiteral("Empty document"));
  EXPECT_EQ(tree.ElementCount(), 1u);
  EXPECT_FALSE(tree.NextChild());
  EXPECT_TRUE(tree.ChildText().isEmpty());
}

// The stray end tag closes nothing, so a still spans all 12 units to its own end tag and its text
// is still "1".
TEST(XmlTree, StrayEndTagKeepsTheText) {
  XmlTree tree;
  EXPECT_FALSE(tree.ParseText(QStringLiteral("<a>1</b></a>")));
  EXPECT_EQ(tree.ElementText(1), QStringLiteral("1"));
  EXPECT_EQ(tree.Element(1).length, 12u);
}

// When '</a>' arrives with b still open, b keeps only its 3-unit start tag, has no end tag and
// gets kUnended, while a ends at the 4-unit '</a>' and spans all 11 units.
TEST(XmlTree, MismatchedEndTagLeavesTheInnerElementUnended) {
  XmlTree tree;
  EXPECT_FALSE(tree.ParseText(QStringLiteral("<a><b>x</a>")));
  const ElementRecord& a = tree.Element(1);
  const ElementRecord& b = tree.Element(2);
  EXPECT_EQ(a.length, 11u);
  EXPECT_EQ(tree.EndTagLength(1), 4u);
  EXPECT_EQ(b.start, 3u);
  EXPECT_EQ(b.length, 3u);
  EXPECT_EQ(tree.EndTagLength(2), 0u);
  EXPECT_NE(b.flags & ElementRecord::kUnended, 0u);
  EXPECT_EQ(b.parent, 1u);
}

// c is unended too, so when r closes, b, c and d all move up beside a, which keeps no children.
TEST(XmlTree, ChildrenOfAnUnendedElementBecomeItsSiblings) {
  XmlTree tree;
  tree.ParseText(QStringLiteral("<r><a><b/><c><d>x</d></r>"));
  EXPECT_EQ(ChildNames(tree, ""), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(ChildNames(tree, "a"), QStringList());
  ExpectConsistentTable(tree);
}

// Each of the 5000 unended <br> elements hands its content back to p instead of nesting deeper, so
// p ends up with 5000 direct children and r still holds just p and q.
TEST(XmlTree, LongRunOfUnendedElementsStaysFlat) {
  QString text = QStringLiteral("<r><p>");
  for (int i = 0; i < 5000; ++i) {
    text += QStringLiteral("<br>%1").arg(i);
  }
  text += QStringLiteral("</p><q/></r>");
  XmlTree tree;
  EXPECT_FALSE(tree.ParseText(text));
  EXPECT_EQ(ChildNames(tree, "p").size(), 5000);
  EXPECT_EQ(ChildNames(tree, ""), (QStringList{"p", "q"}));
  ExpectConsistentTable(tree);
}

// With two root elements, NextElement reaches both a and b and leaves b (record 2) as Current.
TEST(XmlTree, BothRootSiblingsAreReachable) {
  XmlTree tree;
  EXPECT_FALSE(tree.ParseText(QStringLiteral("<a/><b/>")));
  tree.Rewind();
  EXPECT_TRUE(tree.NextElement(u"a"));
  EXPECT_TRUE(tree.NextElement(u"b"));
  EXPECT_EQ(tree.Current(), 2u);
}

// A failed NextChild keeps the earlier position, so ChildText still gives "3". NextElement
// searches forward only, so it cannot find s, which has already been passed, but it does find t,
// leaving r as Parent and no child selected.
TEST(XmlTree, NavigatesAndLeavesThePositionOnFailure) {
  XmlTree tree;
  ASSERT_TRUE(tree.ParseText(QStringLiteral("<r><s><a>1</a><b>2</b><a>3</a></s><t/></r>")));
  tree.Rewind();
  // Current stays on r (1) while Child points at s (2).
  EXPECT_TRUE(tree.NextChild(u"s"));
  EXPECT_EQ(tree.Current(), 1u);
  EXPECT_EQ(tree.Child(), 2u);
  // EnterChild makes s Current and r its Parent.
  tree.EnterChild();
  EXPECT_EQ(tree.Parent(), 1u);
  EXPECT_EQ(tree.Current(), 2u);
  EXPECT_TRUE(tree.NextChild(u"a"));
  EXPECT_EQ(tree.ChildText(), QStringLiteral("1"));
  EXPECT_TRUE(tree.NextChild(u"a"));
  EXPECT_EQ(tree.ChildText(), QStringLiteral("3"));
  EXPECT_FALSE(tree.NextChild(u"a"));
  EXPECT_EQ(tree.ChildText(), QStringLiteral("3"));
  EXPECT_FALSE(tree.NextElement(u"s"));
  EXPECT_TRUE(tree.NextElement(u"t"));
  EXPECT_EQ(tree.Parent(), 1u);
  EXPECT_EQ(tree.Child(), 0u);
  EXPECT_TRUE(tree.ChildText().isEmpty());
}

// Names match whole and case-sensitively. A searched name ends at '[' or '=', so "key[1]" and
// "key=x" find the first key, while "ke" and "KEY" find nothing.
TEST(XmlTree, NamesCompareCaseSensitivelyWithTheirDelimiters) {
  XmlTree tree;
  ASSERT_TRUE(tree.ParseText(QStringLiteral("<r><Key>1</Key><key2>2</key2><key>3</key></r>")));
  const struct {
    const char16_t* searched;
    const char* text;
  } cases[] = {{u"key", "3"},    {u"Key", "1"},   {u"KEY", ""}, {u"key2", "2"},
               {u"key[1]", "3"}, {u"key=x", "3"}, {u"ke", ""}};
  for (const auto& c : cases) {
    tree.Rewind();
    const bool found = tree.NextChild(c.searched);
    // An empty expected text marks a case that must not be found, and ChildText is then empty too.
    EXPECT_EQ(found, *c.text != 0) << QString::fromUtf16(c.searched).toStdString();
    EXPECT_EQ(tree.ChildText(), QString::fromLatin1(c.text));
  }
}

// ChildText joins the child's own text and CDATA content, decoding references, dropping comments,
// instructions, whitespace-only runs and stray end tags, and keeping spaces inside text. Text
// inside nested elements is left out.
TEST(XmlTree, ChildTextDecodesTextAndKeepsCdata) {
  const struct {
    const char16_t* element;
    const char16_t* text;
  } cases[] = {
      {u"<k>A &amp; B &#x41;</k>", u"A & B A"},
      {u"<k><![CDATA[<x>]]> y</k>", u"<x> y"},
      {u"<k>a<!--c-->b</k>", u"ab"},
      {u"<k> a <?pi?> &lt;b</k>", u" a  <b"},
      {u"<k>\n  <!-- only a comment -->\n</k>", u""},
      {u"<k>  spaced  </k>", u"  spaced  "},
      {u"<k><![CDATA[]]></k>", u""},
      {u"<k><c>1</c></k>", u""},
      {u"<k/>", u""},
      {u"<k>x</b></k>", u"x"},
  };
  for (const auto& c : cases) {
    XmlTree tree;
    // Each fragment is wrapped in r so that k is a child of the root, where NextChild looks after
    // Rewind.
    tree.ParseText(QStringLiteral("<r>") + QString::fromUtf16(c.element) + QStringLiteral("</r>"));
    tree.Rewind();
    ASSERT_TRUE(tree.NextChild(u"k"));
    EXPECT_EQ(tree.ChildText(), QString::fromUtf16(c.text)) << QString::fromUtf16(c.element).toStdString();
  }
}

// Values may be quoted, unquoted or absent, a bare name giving itself as value. Names match whole
// and case-sensitively, so av is not v and V is not v. A '>' inside quotes does not end the tag,
// and a missing attribute, including the element's own name, gives an empty string.
TEST(XmlTree, ChildAttributeReadsQuotedUnquotedAndBareValues) {
  const struct {
    const char16_t* element;
    const char16_t* name;
    const char16_t* value;
  } cases[] = {
      {u"<k v='1'/>", u"v", u"1"},
      {u"<k v=1></k>", u"v", u"1"},
      {u"<k v></k>", u"v", u"v"},
      {u"<k a=\"x &amp; y\" v = \"2\"/>", u"a", u"x & y"},
      {u"<k a=\"x &amp; y\" v = \"2\"/>", u"v", u"2"},
      {u"<k av='1' v='2'/>", u"v", u"2"},
      {u"<k a='>' v='2'/>", u"v", u"2"},
      {u"<k v='1'/>", u"w", u""},
      {u"<k V='1'/>", u"v", u""},
      {u"<k/>", u"k", u""},
  };
  for (const auto& c : cases) {
    XmlTree tree;
    tree.ParseText(QStringLiteral("<r>") + QString::fromUtf16(c.element) + QStringLiteral("</r>"));
    tree.Rewind();
    ASSERT_TRUE(tree.NextChild(u"k"));
    EXPECT_EQ(tree.ChildAttribute(c.name), QString::fromUtf16(c.value))
        << QString::fromUtf16(c.element).toStdString();
  }
}

// Named references cover the XML five, HTML names such as nbsp and euro, case pairs like Agrave
// and agrave, and the spellings AMP and Hellip. Decimal and hex (x or X) references decode, with
// values above U+FFFF becoming a surrogate pair. Zero, values past U+10FFFF, empty or bad digits,
// unknown or overlong names, a missing semicolon and a lone '&' stay as written.
TEST(XmlTree, EntityReferences) {
  const struct {
    const char16_t* encoded;
    const char16_t* decoded;
  } cases[] = {
      {u"&lt;&gt;&quot;&apos;&amp;", u"<>\"'&"},
      {u"&nbsp;&euro;&hellip;", u"\u00a0\u20ac\u2026"},
      {u"&Agrave;&agrave;&Dagger;&dagger;", u"\u00c0\u00e0\u2021\u2020"},
      {u"&AMP;&Hellip;", u"&\u2026"},
      {u"&#65;&#x42;&#X43;&#128512;",
       u"A"
       u"B"
       u"C\U0001F600"},
      {u"&#0;&#x110000;&#;&#x;&#12a;", u"&#0;&#x110000;&#;&#x;&#12a;"},
      {u"&amp &unknown; &toolongname; &\u00e9;", u"&amp &unknown; &toolongname; &\u00e9;"},
      {u"&&amp;", u"&&"},
  };
  for (const auto& c : cases) {
    XmlTree tree;
    tree.ParseText(QStringLiteral("<r><k>") + QString::fromUtf16(c.encoded) + QStringLiteral("</k></r>"));
    tree.Rewind();
    ASSERT_TRUE(tree.NextChild(u"k"));
    EXPECT_EQ(tree.ChildText(), QString::fromUtf16(c.decoded)) << QString::fromUtf16(c.encoded).toStdString();
  }
}

// 150000 e elements plus r and the document make kCount + 2 records; the last e is record kCount +
// 1 and holds kCount - 1. Links must stay intact after the table grows this large.
TEST(XmlTree, TableGrowsAcrossPages) {
  QString text = QStringLiteral("<r>");
  constexpr int kCount = 150000;
  for (int i = 0; i < kCount; ++i) {
    text += QStringLiteral("<e>%1</e>").arg(i);
  }
  text += QStringLiteral("</r>");
  XmlTree tree;
  ASSERT_TRUE(tree.ParseText(text));
  EXPECT_EQ(tree.ElementCount(), quint32(kCount + 2));
  EXPECT_EQ(tree.ElementText(kCount + 1), QString::number(kCount - 1));
  ExpectConsistentTable(tree);
}

// A very long attribute value and an end tag padded with 2000 spaces must keep their full lengths,
// so the later child text, attribute and sibling lookups still land on the right text.
TEST(XmlTree, VeryLongTagsKeepTheirLengths) {
  const QString value(0x400000 + 10, u'x');
  const QString text = QStringLiteral("<r><k v='") + value + QStringLiteral("'>t</k><e>u</e") +
                       QString(2000, u' ') + QStringLiteral("></r>");
  XmlTree tree;
  ASSERT_TRUE(tree.ParseText(text));
  tree.Rewind();
  ASSERT_TRUE(tree.NextChild(u"k"));
  EXPECT_EQ(tree.ChildText(), QStringLiteral("t"));
  EXPECT_EQ(tree.ChildAttribute(u"v").size(), value.size());
  ASSERT_TRUE(tree.NextChild(u"e"));
  EXPECT_EQ(tree.ChildText(), QStringLiteral("u"));
}

// At 70000 levels the depth saturates at kLevelMask, and no other flag bit is set by the overflow.
TEST(XmlTree, DeepNestingDoesNotSpillIntoTheFlags) {
  constexpr int kDepth = 70000;
  const QString text = QStringLiteral("<a>").repeated(kDepth) + QStringLiteral("</a>").repeated(kDepth);
  XmlTree tree;
  ASSERT_TRUE(tree.ParseText(text));
  const ElementRecord& deepest = tree.Element(kDepth);
  EXPECT_EQ(deepest.Level(), ElementRecord::kLevelMask);
  EXPECT_EQ(deepest.flags & ~ElementRecord::kLevelMask, 0u);
}

// ParseText without an argument parses the text loaded by ReadTextFile. Status then holds the read
// status, a space and the first parse problem; a well-formed parse leaves only the read status.
TEST_F(IsolatedTest, ReadStatusComesBeforeTheParseStatus) {
  const QString path = m_env.Path("skin.xml");
  ASSERT_TRUE(WriteTestFile(path, "<a/><b/>"));
  XmlTree tree;
  ASSERT_TRUE(tree.ReadTextFile(path));
  EXPECT_FALSE(tree.ParseText());
  EXPECT_EQ(tree.Status(), QStringLiteral("UTF-8 length 8 to 8 wide chars  Root element has sibling"));

  ASSERT_TRUE(WriteTestFile(path, "<a/>"));
  ASSERT_TRUE(tree.ReadTextFile(path));
  EXPECT_TRUE(tree.ParseText());
  EXPECT_EQ(tree.Status(), QStringLiteral("UTF-8 length 4 to 4 wide chars "));
}

// A failed read replaces the status and drops the earlier tree, so navigation afterwards finds
// nothing.
TEST_F(IsolatedTest, FailedReadLeavesNothingToLookUp) {
  const QString path = m_env.Path("skin.xml");
  ASSERT_TRUE(WriteTestFile(path, "<r><s><k>1</k></s></r>"));
  XmlTree tree;
  ASSERT_TRUE(tree.ReadTextFile(path));
  ASSERT_TRUE(tree.ParseText());
  EXPECT_FALSE(tree.ReadTextFile(m_env.Path("missing.xml")));
  EXPECT_EQ(tree.Status(), QStringLiteral("No such file or directory"));
  tree.Rewind();
  EXPECT_FALSE(tree.NextChild(u"s"));
  EXPECT_TRUE(tree.ChildText().isEmpty());
}

}  // namespace
