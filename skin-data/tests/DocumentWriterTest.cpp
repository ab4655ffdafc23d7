/*
 * Writes one section holding one entry whose text and attribute both carry every markup character,
 * then parses the bytes back with XmlTree and expects both values unchanged.
 */
#include "skin-data/DocumentWriter.h"

#include "xml/XmlTree.h"

#include <gtest/gtest.h>

using skindata::XmlDocumentBytes;
using skindata::XmlEntry;
using skindata::XmlSection;

TEST(DocumentWriter, MarkupCharactersInTextsAndAttributesReadBackUnchanged) {
  const QString text = QStringLiteral("Save & quit <now> \"here\" 'there'");
  const QList<XmlSection> sections{{"MAIN", {XmlEntry{"STR_TITLE", text, {{"tip", text}}}}}};
  const QByteArray bytes = XmlDocumentBytes("Strings", sections);
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));

  XmlTree tree;
  // The three lead bytes checked above are cut off, and the rest is decoded as UTF-8 before
  // parsing.
  ASSERT_TRUE(tree.ParseText(QString::fromUtf8(bytes.mid(3)))) << tree.Status().toStdString();
  tree.Rewind();
  ASSERT_TRUE(tree.NextChild(u"MAIN"));
  tree.EnterChild();
  ASSERT_TRUE(tree.NextChild(u"STR_TITLE"));
  EXPECT_EQ(tree.ChildText(), text);
  EXPECT_EQ(tree.ChildAttribute(u"tip"), text);
}
