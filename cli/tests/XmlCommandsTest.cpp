/*
 * Checks wenlo's xml subcommands as separate processes. status reports a file's encoding, its
 * length and whether it is well-formed, while text, attr and rect look up an element by its
 * parent's name and its own.
 */
#include <gtest/gtest.h>

#include "cli/tests/WenloRunner.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

using XmlCommands = IsolatedTest;

TEST_F(XmlCommands, StatusTellsWellFormedBrokenAndUnreadable) {
  const QString good = m_env.Path("Skins.xml");
  const QString broken = m_env.Path("Broken.xml");
  // The content after the byte order mark is 48 bytes, the length status reports.
  ASSERT_TRUE(WriteTestFile(good, "\xEF\xBB\xBF<S><INFO><SW_VERSION>1.0</SW_VERSION></INFO></S>"));
  ASSERT_TRUE(WriteTestFile(broken, "<a><b>x</a>"));
  const struct {
    QString file;
    int exitCode;
    const char* out;
  } cases[] = {
      {good, 0, "UTF-8 BOM + length 48 to 48 wide chars \n"},
      {broken, 1,
       "UTF-8 length 11 to 11 wide chars  End tag 'a' at offset 8 does not match start tag 'b' at offset "
       "3\n"},
      {m_env.Path("missing.xml"), 2, "No such file or directory\n"},
  };
  // Well-formed, broken and unreadable files exit with 0, 1 and 2; a broken file also gets the
  // parser's message after its lengths.
  for (const auto& c : cases) {
    const WenloRun run = Wenlo({"xml", "status", c.file});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.file.toStdString();
    EXPECT_EQ(run.out, QString::fromUtf8(c.out));
  }
}

TEST_F(XmlCommands, LooksUpTextsAttributesAndRectangles) {
  const QString file = m_env.Path("Buttons.xml");
  // LIST_X sits in a MAIN nested inside MAIN and is still found under the parent name MAIN.
  ASSERT_TRUE(WriteTestFile(file,
                            "<B><MAIN><BUTTON_OK FONT='Caf\xC3\xA9' SIZE='12'>OK, 10, 20, 100, 30</BUTTON_OK>"
                            "<MAIN><LIST_X>x,1,2,3,4,Caption,7</LIST_X></MAIN></MAIN></B>"));
  const struct {
    QStringList args;
    const char* out;
  } cases[] = {
      {{"text", file, "MAIN", "BUTTON_OK"}, "OK, 10, 20, 100, 30\n"},
      {{"text", file, "MAIN", "MISSING"}, "\n"},
      {{"attr", file, "MAIN", "BUTTON_OK", "FONT"}, "Caf\xC3\xA9\n"},
      {{"attr", file, "MAIN", "BUTTON_OK", "WEIGHT"}, "\n"},
      {{"rect", file, "MAIN", "BUTTON_OK"}, "10 20 110 50 100 30\n"},
      {{"rect", file, "MAIN", "LIST_X"}, "1 2 4 6 Caption 7\n"},
      {{"rect", file, "MAIN", "MISSING"}, "0 0 0 0  0\n"},
  };
  // A missing element or attribute prints an empty line or zeros and still exits with 0. rect
  // turns width and height into right and bottom, for example 10 + 100 = 110 and 20 + 30 = 50.
  for (const auto& c : cases) {
    const WenloRun run = Wenlo(QStringList{"xml"} + c.args);
    EXPECT_EQ(run.exitCode, 0) << c.args.join(' ').toStdString();
    EXPECT_EQ(run.out, QString::fromUtf8(c.out)) << c.args.join(' ').toStdString();
  }
}

TEST_F(XmlCommands, AnUnreadableFileFailsWithOneAndWrongArgumentsExitWithTwo) {
  const WenloRun missing = Wenlo({"xml", "text", m_env.Path("missing.xml"), "MAIN", "KEY"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.out.isEmpty());
  EXPECT_TRUE(missing.err.contains("No such file or directory")) << missing.err.toStdString();
  EXPECT_EQ(Wenlo({"xml", "rect", "only-a-file"}).exitCode, 2);
  EXPECT_EQ(Wenlo({"xml", "status"}).exitCode, 2);
}

}  // namespace
