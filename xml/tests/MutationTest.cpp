/*
 * Parses every prefix of a skin document and thousands of randomly edited copies, both as given
 * text and as files whose first bytes are changed. After each parse it checks that all links and
 * extents stay inside the table and the text, and that every lookup runs. The uncut document must
 * be well formed. A prefix must be well formed, with an empty status, exactly when it reaches the
 * root's final '>'.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "xml/XmlTree.h"

// Cut and damaged skin documents: the reader must give a status and a table whose
// every record lies inside the text, and lookups must stay inside the text too
// (the sanitizer build checks the reads).
namespace {

const char kSkin[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!DOCTYPE skin [<!ENTITY brand \"Tarvik\"> <!-- note -->]>\n"
    "<SKIN>\n"
    "  <INFO><SW_VERSION>1.2.3</SW_VERSION></INFO>\n"
    "  <GLOBAL><FONT>Noto Sans</FONT><FONT_SIZE>14</FONT_SIZE></GLOBAL>\n"
    "  <MAIN>\n"
    "    <!-- the main window -->\n"
    "    <MASK>Mask.bmp</MASK><NORMAL>Normal.jpg</NORMAL>\n"
    "    <BUTTON_OK FONT=\"Heroic\" SIZE='12' WEIGHT=700 COLOR=\"16777215\">OK, 10, 20, 100, 30</BUTTON_OK>\n"
    "    <STR_TITLE>Caf\xC3\xA9 &amp; more &#x263A; &lt;b&gt;</STR_TITLE>\n"
    "    <STR_HELP><![CDATA[Press <Enter>\\r\\nthen wait]]> &hellip;</STR_HELP>\n"
    "    <LIST_DEVICE ITEM_NUM=\"5\" ITEM_HEIGHT=\"40\" OFFSETX=\"8\"/>\n"
    "    <MAIN><STR_DEEP>deep</STR_DEEP></MAIN>\n"
    "  </MAIN>\n"
    "  <?skin-tool keep?>\n"
    "  <POPUP a='b'/><EMPTY></EMPTY>\n"
    "</SKIN>\n";

// Visits every element the way lookups do and reads its text and an attribute.
void ExerciseLookups(XmlTree& tree) {
  for (quint32 i = 1; i < tree.ElementCount(); ++i) {
    const ElementRecord& record = tree.Element(i);
    ASSERT_LT(record.parent, tree.ElementCount());
    ASSERT_LT(record.firstChild, tree.ElementCount());
    ASSERT_LT(record.nextSibling, tree.ElementCount());
    ASSERT_LE(qsizetype(record.start) + record.length, tree.Text().size());
    ASSERT_LE(tree.StartTagLength(i) + tree.EndTagLength(i), record.length);
    tree.ElementText(i);
    tree.ElementAttribute(i, u"FONT");
    tree.ElementAttribute(i, u"a");
  }
  tree.Rewind();
  // Descends along first children: each NextChild finds the current element's first child and
  // EnterChild makes it current, until an element has none.
  while (tree.NextChild()) {
    tree.ChildText();
    tree.ChildAttribute(u"SIZE");
    tree.EnterChild();
  }
  // A parse that finds no element must still leave a status.
  ASSERT_FALSE(tree.Status().isEmpty() && tree.ElementCount() == 1);
}

// A small deterministic generator, so that a failure can be replayed.
class Lcg {
 public:
  explicit Lcg(quint64 seed) : m_state(seed) {}
  // Returns a value below bound, taken from the state's upper bits; bound must not be 0.
  quint32 Next(quint32 bound) {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return quint32((m_state >> 33) % bound);
  }

 private:
  quint64 m_state;
};

QByteArray Mutate(QByteArray bytes, Lcg& random) {
  // sizeof - 1 drops the terminating null but keeps the embedded '\0', so a zero byte is one of
  // the pieces.
  static const char kPieces[] = "<>/!?-[]\"'=&;# \0\xC3\xFF";
  // One to four edits, each one overwriting a byte, inserting one, removing up to 8, or copying up
  // to 40 bytes from elsewhere to this place.
  const int edits = 1 + int(random.Next(4));
  for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
    const qsizetype at = random.Next(quint32(bytes.size()));
    const char piece = kPieces[random.Next(sizeof(kPieces) - 1)];
    switch (random.Next(4)) {
      case 0:
        bytes[at] = piece;
        break;
      case 1:
        bytes.insert(at, piece);
        break;
      case 2:
        bytes.remove(at, 1 + random.Next(8));
        break;
      default:
        bytes.insert(at, bytes.mid(random.Next(quint32(bytes.size())), 1 + random.Next(40)));
        break;
    }
  }
  return bytes;
}

TEST(XmlTreeMutation, EveryCutOfASkinDocumentParses) {
  // Skipping three bytes drops the leading mark, so the text starts at '<'.
  const QString text = QString::fromUtf8(kSkin + 3);
  XmlTree whole;
  ASSERT_TRUE(whole.ParseText(text)) << whole.Status().toStdString();
  // The last '>' closes SKIN, and only the final newline follows it.
  const qsizetype rootEnd = text.lastIndexOf(u'>') + 1;
  for (qsizetype length = 0; length < text.size(); ++length) {
    XmlTree tree;
    EXPECT_EQ(tree.ParseText(text.left(length)), length >= rootEnd) << "cut at " << length;
    ExerciseLookups(tree);
    EXPECT_EQ(tree.Status().isEmpty(), length >= rootEnd) << "cut at " << length;
  }
}

TEST(XmlTreeMutation, DamagedTextsParse) {
  const QString text = QString::fromUtf8(kSkin + 3);
  Lcg random(20261213);
  for (int round = 0; round < 20000; ++round) {
    const QByteArray bytes = Mutate(text.toUtf8(), random);
    XmlTree tree;
    tree.ParseText(QString::fromUtf8(bytes));
    ExerciseLookups(tree);
  }
}

TEST_F(IsolatedTest, DamagedFilesReadAndParse) {
  Lcg random(7);
  const QString path = m_env.Path("Buttons.xml");
  const QByteArray skin(kSkin);
  for (int round = 0; round < 300; ++round) {
    QByteArray bytes = Mutate(skin, random);
    // A third of the rounds cut the file at a random length, 0 included. Another third replace the
    // first three bytes by a two-byte UTF-16 mark whose byte order alternates.
    if (round % 3 == 1) {
      bytes = bytes.left(random.Next(quint32(bytes.size()) + 1));
    } else if (round % 3 == 2) {
      bytes.replace(0, 3, round % 2 ? "\xFF\xFE" : "\xFE\xFF");
    }
    ASSERT_TRUE(WriteTestFile(path, bytes));
    XmlTree tree;
    ASSERT_TRUE(tree.ReadTextFile(path));
    tree.ParseText();
    ExerciseLookups(tree);
  }
}

}  // namespace
