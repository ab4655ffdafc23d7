/*
 * Tests that shortcut requests made with .lnk names come out as desktop entries on disk:
 * ShortcutFile maps the name, CreateShortcut writes the entry and RemoveShortcut takes it away.
 * Each fixture test works in a fresh menu folder inside the isolated test environment. It reads
 * the written entry back as text, pulls keys out with Key, undoes the Exec quoting with
 * UnquotedExec and runs desktop-file-validate on it. The refusal and link tests also check the
 * disk afterwards, proving that nothing was written and that no file behind a symbolic link was
 * changed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "common/platform/Shortcut.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

// The desktop-entry reading of a value: general escapes first, then the Exec key's
// quoting, as a desktop would undo them. Returns the program path of a quoted Exec.
QString UnquotedExec(const QString& value) {
  QString unescaped;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value.at(i) == '\\' && i + 1 < value.size()) {
      const QChar next = value.at(++i);
      unescaped += next == 's' ? QChar(' ') : next == 't' ? QChar('\t') : next;
    } else {
      unescaped += value.at(i);
    }
  }
  // The Exec value must be one quoted argument; a failed check marks the test failed, but the
  // function still goes on and drops the first and last characters.
  EXPECT_TRUE(unescaped.startsWith('"') && unescaped.endsWith('"')) << unescaped.toStdString();
  QString path;
  // The second pass runs between the quotes and drops each backslash in front of an escaped
  // character, so \"q\" gives "q", and the text "/x/100%%" gives /x/100%.
  for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
    if (unescaped.at(i) == '\\') {
      path += unescaped.at(++i);
    } else if (unescaped.at(i) == '%') {
      path += unescaped.at(++i);  // "%%" is one percent sign
    } else {
      path += unescaped.at(i);
    }
  }
  return path;
}

// Returns whatever follows the first line that starts with key and '=', or an empty string when no
// line does, so a missing key and an empty value read alike.
QString Key(const QString& text, const QString& key) {
  for (const QString& line : text.split('\n')) {
    if (line.startsWith(key + '=')) {
      return line.mid(key.size() + 1);
    }
  }
  return {};
}

// desktop-file-validate's verdict: empty when the entry is valid and draws no warning.
QString ValidatorComplaints(const QString& path) {
  QProcess validator;
  validator.start(QStringLiteral("desktop-file-validate"), {path});
  // Waits up to 30 seconds; a validator that fails to start or hangs yields a non-empty message,
  // so the test fails rather than passing on silence.
  if (!validator.waitForFinished(30000)) {
    return QStringLiteral("desktop-file-validate did not run");
  }
  // Output on either stream counts as a complaint, even when the exit code is zero.
  const QString output =
      QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
  return validator.exitCode() == 0 && output.trimmed().isEmpty() ? QString() : output;
}

class ShortcutTest : public IsolatedTest {
 protected:
  // m_env belongs to the IsolatedTest base, which is fully built before this initialiser runs;
  // SetUp then creates the folder.
  QString m_folder = m_env.Path("menu/");
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_folder)); }
};

// Only a final .lnk suffix is swapped, in any letter case; a .lnk in a directory name or any other
// suffix is left alone.
TEST(ShortcutFile, LnkNamesBecomeDesktopEntriesOthersStay) {
  EXPECT_EQ(ShortcutFile("/a/Tarvik Wenlo.lnk"), "/a/Tarvik Wenlo.desktop");
  EXPECT_EQ(ShortcutFile("/a/Uninstall Tarvik Wenlo.LNK"), "/a/Uninstall Tarvik Wenlo.desktop");
  EXPECT_EQ(ShortcutFile("/a/Wenlo.desktop"), "/a/Wenlo.desktop");
  EXPECT_EQ(ShortcutFile("/a.lnk/readme"), "/a.lnk/readme");
}

TEST_F(ShortcutTest, EntriesStartTheirProgramWhateverItsPathHoldsAndPassTheValidator) {
  // The second path packs quotes, backticks, a dollar sign, backslash, percent, shell-special
  // characters and non-ASCII text, so the Exec round trip has to survive both layers of escaping.
  const QString targets[] = {
      m_env.Path("Program Files/Tarvik/Tarvik Wenlo/Tarvik Wenlo"),
      m_env.Path(QString::fromUtf8("app \"q\" `b` $HOME \\x 100% ~#&;*?()<>|'/プログラム")),
      m_env.Path("plain/wenlo"),
  };
  for (const QString& target : targets) {
    SCOPED_TRACE(target.toStdString());
    // The fourth field is the icon source; passing the program itself checks that a file which is
    // not a picture leaves Icon empty.
    ShortcutRequest request{m_folder + "Tarvik Wenlo.lnk", target, "Tarvik Wenlo uninstall", target};
    ASSERT_TRUE(CreateShortcut(request));
    const QString file = m_folder + "Tarvik Wenlo.desktop";
    EXPECT_FALSE(QFileInfo::exists(m_folder + "Tarvik Wenlo.lnk"));
    const QString text = QString::fromUtf8(ReadTestFile(file));
    EXPECT_EQ(UnquotedExec(Key(text, "Exec")), target);
    EXPECT_EQ(Key(text, "Name"), "Tarvik Wenlo");
    EXPECT_EQ(Key(text, "Comment"), "Tarvik Wenlo uninstall");
    EXPECT_EQ(Key(text, "Icon"), "");  // a program file is no picture
    EXPECT_TRUE(QFileInfo(file).permissions().testFlag(QFile::ExeOwner));
    EXPECT_EQ(ValidatorComplaints(file), "");
  }
}

TEST_F(ShortcutTest, ACommentThatRepeatsTheNameIsLeftOutAndPicturesBecomeTheIcon) {
  // The comment equals the shortcut's name, so it is left out; the .ico file becomes the Icon, and
  // with no categories or window class neither key is written.
  ShortcutRequest request{m_folder + "Tarvik Wenlo.lnk", "/opt/Tarvik Wenlo/Tarvik Wenlo", "Tarvik Wenlo",
                          "/opt/Tarvik Wenlo/Config.ico"};
  ASSERT_TRUE(CreateShortcut(request));
  const QString text = QString::fromUtf8(ReadTestFile(m_folder + "Tarvik Wenlo.desktop"));
  EXPECT_FALSE(text.contains("Comment="));
  EXPECT_EQ(Key(text, "Icon"), "/opt/Tarvik Wenlo/Config.ico");
  EXPECT_FALSE(text.contains("Categories="));
  EXPECT_FALSE(text.contains("StartupWMClass="));
  EXPECT_EQ(ValidatorComplaints(m_folder + "Tarvik Wenlo.desktop"), "");
}

TEST_F(ShortcutTest, CategoriesAndTheWindowClassFileTheEntryAndPassTheValidator) {
  const struct {
    QStringList categories;
    QString windowClass;
    const char* categoriesLine;
  } cases[] = {
      {{"Settings", "HardwareSettings"}, "Tarvik Wenlo", "Settings;HardwareSettings;"},
      {{"Settings", "PackageManager"}, "uninsTarvik Wenlo", "Settings;PackageManager;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.categoriesLine);
    // An empty comment, then the categories and window class as the fifth and sixth fields; each
    // category is written with a trailing semicolon.
    ShortcutRequest request{m_folder + "Tarvik Wenlo.lnk",
                            "/opt/Tarvik Wenlo/Tarvik Wenlo",
                            "",
                            "/opt/Tarvik Wenlo/io.tarvik.Wenlo.png",
                            c.categories,
                            c.windowClass};
    ASSERT_TRUE(CreateShortcut(request));
    const QString text = QString::fromUtf8(ReadTestFile(m_folder + "Tarvik Wenlo.desktop"));
    EXPECT_EQ(Key(text, "Icon"), "/opt/Tarvik Wenlo/io.tarvik.Wenlo.png");
    EXPECT_EQ(Key(text, "Categories"), c.categoriesLine);
    EXPECT_EQ(Key(text, "StartupWMClass"), c.windowClass);
    EXPECT_EQ(ValidatorComplaints(m_folder + "Tarvik Wenlo.desktop"), "");
  }
}

TEST_F(ShortcutTest, RefusesWhatADesktopEntryCannotHoldAndWritesNothing) {
  // Each request has one flaw: a relative target, a newline or '=' in the target, a newline in the
  // comment, nothing before .lnk, or a semicolon, newline, empty text or newline in a category or
  // window class.
  const ShortcutRequest requests[] = {
      {m_folder + "a.lnk", "relative/program", "", ""},
      {m_folder + "a.lnk", "/opt/line\nbreak", "", ""},
      {m_folder + "a.lnk", "/opt/x=y/program", "", ""},
      {m_folder + "a.lnk", "/opt/program", "two\nlines", ""},
      {m_folder + ".lnk", "/opt/program", "", ""},
      {m_folder + "a.lnk", "/opt/program", "", "", {"Settings;Game"}},
      {m_folder + "a.lnk", "/opt/program", "", "", {"Settings\nNoDisplay=true"}},
      {m_folder + "a.lnk", "/opt/program", "", "", {""}},
      {m_folder + "a.lnk", "/opt/program", "", "", {}, "class\nExec=/bin/sh"},
  };
  for (const ShortcutRequest& request : requests) {
    SCOPED_TRACE(request.target.toStdString());
    EXPECT_FALSE(CreateShortcut(request));
  }
  // Hidden and system entries are counted too, so even a leftover dot file from a refused request
  // fails the test.
  EXPECT_TRUE(QDir(m_folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST_F(ShortcutTest, ALinkInTheEntrysPlaceIsReplacedAndRemovedNeverFollowed) {
  const QString outside = m_env.Path("outside.txt");
  ASSERT_TRUE(WriteTestFile(outside, "keep"));
  const QString entry = m_folder + "Tarvik Wenlo.desktop";
  // The entry's place holds a symbolic link to a file outside the menu folder.
  ASSERT_TRUE(QFile::link(outside, entry));

  ASSERT_TRUE(CreateShortcut({m_folder + "Tarvik Wenlo.lnk", "/opt/program", "", ""}));
  // The link itself is replaced rather than written through, so outside.txt keeps its content.
  EXPECT_FALSE(QFileInfo(entry).isSymLink());
  EXPECT_EQ(ReadTestFile(outside), "keep");

  ASSERT_TRUE(QFile::remove(entry));
  ASSERT_TRUE(QFile::link(outside, entry));
  EXPECT_TRUE(RemoveShortcut(m_folder + "Tarvik Wenlo.lnk"));
  EXPECT_FALSE(QFileInfo(entry).isSymLink());
  EXPECT_EQ(ReadTestFile(outside), "keep");
}

TEST_F(ShortcutTest, RemovingTakesTheEntryAndAnyFileOfTheGivenName) {
  ASSERT_TRUE(CreateShortcut({m_folder + "Wenlo.lnk", "/opt/program", "", ""}));
  // A plain file under the .lnk name is removed together with the desktop entry.
  ASSERT_TRUE(WriteTestFile(m_folder + "Wenlo.lnk", "copied from elsewhere"));
  EXPECT_TRUE(RemoveShortcut(m_folder + "Wenlo.lnk"));
  EXPECT_FALSE(QFileInfo::exists(m_folder + "Wenlo.lnk"));
  EXPECT_FALSE(QFileInfo::exists(m_folder + "Wenlo.desktop"));
  EXPECT_TRUE(RemoveShortcut(m_folder + "Wenlo.lnk"));  // nothing left: still done

  // A folder in the way is not a shortcut and stays.
  ASSERT_TRUE(QDir().mkpath(m_folder + "Folder.desktop/inner"));
  // A .desktop name is used as it is; a directory at that path makes removal report failure and
  // leaves the directory untouched.
  EXPECT_FALSE(RemoveShortcut(m_folder + "Folder.desktop"));
  EXPECT_TRUE(QFileInfo(m_folder + "Folder.desktop/inner").isDir());
}

}  // namespace
}  // namespace platform
