#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/zip/ArchiveRules.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipFixture.h"
#include "app/zip/ZipReader.h"

namespace {

class ZipReaderTest : public IsolatedTest {
 protected:
  QString Archive(const QList<ZipFixtureItem>& items) {
    const QString path = m_env.Path("package.zip");
    EXPECT_TRUE(WriteZipFixture(path, items));
    return path;
  }
  QString Root() const { return m_env.Path("pkg/root"); }
  // Every file and folder below FOLDER, relative to it.
  static QStringList Tree(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
  }
  static mode_t Mode(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
  }
};

ZipFixtureItem Item(const QByteArray& name, const QByteArray& data) {
  ZipFixtureItem item;
  item.name = name;
  item.data = data;
  return item;
}

TEST_F(ZipReaderTest, CountsItemsAndRejectsIndexesOutsideThem) {
  auto reader = OpenArchive(Archive({Item("a", "1"), Item("b", "2"), Item("c", "3")}), Root());
  ASSERT_TRUE(reader);
  ArchiveEntry entry;
  entry.name = "stale";
  ASSERT_EQ(GetArchiveItem(reader.get(), -1, entry), ArchiveResult::Success);
  EXPECT_EQ(entry.index, 3);
  EXPECT_TRUE(entry.name.isEmpty());
  EXPECT_EQ(GetArchiveItem(reader.get(), 3, entry), ArchiveResult::InvalidIndex);
  EXPECT_EQ(GetArchiveItem(reader.get(), -2, entry), ArchiveResult::InvalidIndex);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 3, "c"), ArchiveResult::InvalidIndex);
  // Forward, backward and repeated lookups land on the right item.
  for (const int index : {2, 0, 0, 1, 2}) {
    ASSERT_EQ(GetArchiveItem(reader.get(), index, entry), ArchiveResult::Success);
    EXPECT_EQ(entry.index, index);
    EXPECT_EQ(entry.name, QString(QChar(u'a' + index)));
  }
  CloseArchive(std::move(reader));
}

TEST_F(ZipReaderTest, AFileThatIsNotAZipArchiveDoesNotOpen) {
  ASSERT_TRUE(WriteTestFile(m_env.Path("not.zip"), QByteArray("PK\x03\x04 but nothing else", 21)));
  ASSERT_TRUE(WriteTestFile(m_env.Path("empty.zip"), ""));
  EXPECT_FALSE(OpenArchive(m_env.Path("not.zip")));
  EXPECT_FALSE(OpenArchive(m_env.Path("empty.zip")));
  EXPECT_FALSE(OpenArchive(m_env.Path("missing.zip")));
}

TEST_F(ZipReaderTest, ExtractsStoredAndDeflatedItemsIntoFolders) {
  QByteArray big;
  for (int i = 0; i < 20000; ++i) big += QByteArray::number(i * 7919 % 10007);
  ZipFixtureItem folder = Item("docs/", "");
  folder.externalAttributes = (040755u << 16) | 0x10;
  ZipFixtureItem stored = Item("docs\\readme.txt", "plain");
  stored.deflate = false;
  auto reader = OpenArchive(Archive({folder, stored, Item("bin/deep/setup.bin", big), Item("empty.txt", ""),
                                     Item("top.txt", "top")}),
                            Root());
  ASSERT_TRUE(reader);
  for (int i = 0; i < 5; ++i) {
    ArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(reader.get(), i, entry), ArchiveResult::Success);
    EXPECT_EQ(ExtractArchiveItem(reader.get(), i, entry.name), ArchiveResult::Success)
        << entry.name.toStdString();
  }
  EXPECT_EQ(Tree(Root()), (QStringList{"bin", "bin/deep", "bin/deep/setup.bin", "docs", "docs/readme.txt",
                                       "empty.txt", "top.txt"}));
  EXPECT_EQ(ReadTestFile(Root() + "/bin/deep/setup.bin"), big);
  EXPECT_EQ(ReadTestFile(Root() + "/docs/readme.txt"), QByteArray("plain"));
  EXPECT_EQ(QFileInfo(Root() + "/empty.txt").size(), 0);
}

TEST_F(ZipReaderTest, TheRootFolderIsTheCurrentFolderWhenNoneIsGiven) {
  const QString archive = Archive({Item("here.txt", "x")});
  ASSERT_TRUE(QDir().mkpath(Root()));
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Root()));
  auto reader = OpenArchive(archive);
  QDir::setCurrent(saved);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->RootFolder(), QDir(Root()).canonicalPath() + "/");
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "here.txt"), ArchiveResult::Success);
  EXPECT_EQ(ReadTestFile(Root() + "/here.txt"), QByteArray("x"));
}

TEST_F(ZipReaderTest, HostileNamesNeverLeaveTheTargetFolder) {
  const QByteArray escape = "/tarvik-zip-escape-" + QByteArray::number(::getpid());
  const QByteArray escapeName = escape.mid(1);
  const struct {
    QByteArray stored;
    const char* name;
    const char* landsAt;  // below the root; empty: refused
  } cases[] = {
      {"../x1", "x1", "x1"},
      {"../../evil.exe", "evil.exe", "evil.exe"},
      {escape, escapeName.constData(), escapeName.constData()},
      {"a/../../x2", "x2", "x2"},
      {"C:\\x3", "x3", "x3"},
      {"C:\\a\\..\\b\\c.txt", "b\\c.txt", "b/c.txt"},
      {"\\\\server\\share\\x4", "server\\share\\x4", "server/share/x4"},
      {"a\\..\\..\\x5", "x5", "x5"},
      {"d/..", "d/..", ""},
      {"..", "", ""},
      {"./dot", "./dot", "dot"},
      {"nul.txt\x01../../x6", "nul.txt", "nul.txt"},
      {QByteArray(300, 'n'), "", ""},
      {"deep/" + QByteArray(240, 'd') + "/../../../x7", "x7", "x7"},
  };
  QList<ZipFixtureItem> items;
  for (const auto& c : cases) items << Item(c.stored, c.stored);
  auto reader = OpenArchive(Archive(items), Root());
  ASSERT_TRUE(reader);
  QStringList expected;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const auto& c = cases[i];
    ArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(reader.get(), i, entry), ArchiveResult::Success);
    EXPECT_LE(entry.name.size(), 259);
    if (c.stored.size() != 300) {
      EXPECT_EQ(entry.name, QString(c.name)) << i;
    }
    const ArchiveResult result = ExtractArchiveItem(reader.get(), i, entry.name);
    if (QByteArray(c.landsAt).isEmpty()) {
      EXPECT_NE(result, ArchiveResult::Success) << i;
    } else {
      EXPECT_EQ(result, ArchiveResult::Success) << i;
      EXPECT_EQ(ReadTestFile(Root() + "/" + c.landsAt), c.stored) << i;
      expected << c.landsAt;
    }
  }
  // Nothing beside the root, nothing above the test folder, nothing at the absolute name.
  EXPECT_EQ(Tree(m_env.Path("pkg")).filter(QRegularExpression("^(?!root)")), QStringList());
  for (const char* name : {"x1", "x2", "evil.exe", "x5", "x6", "x7"}) {
    EXPECT_FALSE(QFile::exists(m_env.Path(name))) << name;
    EXPECT_FALSE(QFile::exists(m_env.Root() + "/../" + name)) << name;
  }
  EXPECT_FALSE(QFile::exists(QString::fromLatin1(escape)));
  for (const QString& path : Tree(Root())) {
    EXPECT_FALSE(QFileInfo(Root() + "/" + path).isSymLink()) << path.toStdString();
  }
  EXPECT_TRUE(Tree(Root()).contains("evil.exe"));
}

TEST_F(ZipReaderTest, KeepsUnixPermissionsAndNeverCreatesLinks) {
  ZipFixtureItem tool = Item("setup", "#!/bin/sh\n");
  tool.externalAttributes = 0104755u << 16;  // set-user-id is dropped
  ZipFixtureItem readOnly = Item("readme", "r");
  readOnly.externalAttributes = 0100444u << 16;
  ZipFixtureItem link = Item("link", "/etc/passwd");
  link.externalAttributes = 0120777u << 16;
  ZipFixtureItem dosReadOnly = Item("dos.txt", "d");
  dosReadOnly.versionMadeBy = 0x0014;
  dosReadOnly.externalAttributes = 0x21;
  auto reader = OpenArchive(Archive({tool, readOnly, link, dosReadOnly}), Root());
  ASSERT_TRUE(reader);
  const struct {
    const char* name;
    quint32 attributes;
    mode_t mode;
  } cases[] = {
      {"setup", 0x20, 0100755},
      {"readme", 0x21, 0100444},
      {"link", 0x20, 0100644},
      {"dos.txt", 0x21, 0100444},
  };
  ::umask(022);
  for (int i = 0; i < 4; ++i) {
    ArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(reader.get(), i, entry), ArchiveResult::Success);
    EXPECT_EQ(entry.attributes, cases[i].attributes) << cases[i].name;
    ASSERT_EQ(ExtractArchiveItem(reader.get(), i, entry.name), ArchiveResult::Success) << cases[i].name;
    EXPECT_EQ(Mode(Root() + "/" + cases[i].name), cases[i].mode) << cases[i].name;
  }
  EXPECT_EQ(ReadTestFile(Root() + "/link"), QByteArray("/etc/passwd"));
  // A second extraction replaces the read-only file.
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 1, "readme"), ArchiveResult::Success);
}

TEST_F(ZipReaderTest, TakesTimesFromTheExtendedTimestampOrTheDosFields) {
  const qint32 modified = 1600000000;
  ZipFixtureItem stamped = Item("stamped.txt", "s");
  stamped.localExtra = ExtendedTimestamp(1, {modified});
  auto reader = OpenArchive(Archive({stamped, Item("plain.txt", "p")}), Root());
  ASSERT_TRUE(reader);
  ArchiveEntry entry;
  ASSERT_EQ(GetArchiveItem(reader.get(), 0, entry), ArchiveResult::Success);
  const quint64 dos = DosTimeToFileTime(0x58B16A2F);
  EXPECT_EQ(entry.modificationTime, UnixTimeToFileTime(modified));
  EXPECT_EQ(entry.accessTime, dos);
  EXPECT_EQ(entry.creationTime, dos);
  ASSERT_EQ(ExtractArchiveItem(reader.get(), 0, entry.name), ArchiveResult::Success);
  EXPECT_EQ(QFileInfo(Root() + "/stamped.txt").lastModified().toSecsSinceEpoch(), modified);
  ASSERT_EQ(ExtractArchiveItem(reader.get(), 1, "plain.txt"), ArchiveResult::Success);
  EXPECT_EQ(QFileInfo(Root() + "/plain.txt").lastModified().toSecsSinceEpoch(), FileTimeToUnixTime(dos));
}

TEST_F(ZipReaderTest, ACorruptOrEncryptedItemFailsAloneAndKeepsTheEarlierFile) {
  ZipFixtureItem badCrc = Item("bad.bin", "data whose checksum is wrong");
  badCrc.wrongCrc = true;
  ZipFixtureItem locked = Item("locked.bin", "secret");
  locked.encryptedFlag = true;
  auto reader = OpenArchive(Archive({badCrc, locked, Item("good.bin", "good")}), Root());
  ASSERT_TRUE(reader);
  ASSERT_TRUE(WriteTestFile(Root() + "/bad.bin", "earlier"));
  ASSERT_TRUE(WriteTestFile(Root() + "/locked.bin", "earlier"));

  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "bad.bin"), ArchiveResult::Corrupt);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 1, "locked.bin"), ArchiveResult::PasswordNeeded);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 2, "good.bin"), ArchiveResult::Success);

  EXPECT_EQ(ReadTestFile(Root() + "/bad.bin"), QByteArray("earlier"));
  EXPECT_EQ(ReadTestFile(Root() + "/locked.bin"), QByteArray("earlier"));
  EXPECT_EQ(ReadTestFile(Root() + "/good.bin"), QByteArray("good"));
  EXPECT_EQ(Tree(Root()), (QStringList{"bad.bin", "good.bin", "locked.bin"}));
}

TEST_F(ZipReaderTest, ATruncatedArchiveReportsCorruptItems) {
  QByteArray data;
  for (int i = 0; i < 5000; ++i) data += QByteArray::number(i);
  const QString path = Archive({Item("a.bin", data)});
  QByteArray bytes = ReadTestFile(path);
  // Damage the deflated data in the middle; the directories stay readable.
  bytes[60] = char(bytes[60] ^ 0xff);
  bytes[61] = char(bytes[61] ^ 0xff);
  ASSERT_TRUE(WriteTestFile(path, bytes));
  auto reader = OpenArchive(path, Root());
  ASSERT_TRUE(reader);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "a.bin"), ArchiveResult::Corrupt);
  EXPECT_FALSE(QFile::exists(Root() + "/a.bin"));
}

}  // namespace
