/*
 * Drives the reader through the package step's functions against archives written by the fixture,
 * then inspects the file tree below the root folder. Each test builds its items, opens them with
 * Root() as root, describes and extracts by index, and compares Tree(), file contents or modes.
 * Many items carry their stored name as data, so a file's content shows which item wrote it. The
 * tests cover indexes, folder creation, hostile and cut names, links already in the root, declared
 * sizes against free space, permissions, times and damaged items.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/zip/ArchiveRules.h"
#include "app/zip/ZipReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZipFixture.h"

namespace {

// Archive() always writes package.zip, so a second call replaces the archive file at the same
// path.
class ZipReaderTest : public IsolatedTest {
 protected:
  QString Archive(const QList<ZipFixtureItem>& items) {
    const QString path = m_env.Path("package.zip");
    EXPECT_TRUE(WriteZipFixture(path, items));
    return path;
  }
  // Not created here; the free-space test shows it stays absent when nothing is written.
  QString Root() const { return m_env.Path("pkg/root"); }
  // Every file and folder below FOLDER, relative to it.
  static QStringList Tree(const QString& folder) {
    QStringList found;
    // FollowSymlinks is not passed, so a link to a folder is listed but what lies behind it is
    // not.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
  }
  static mode_t Mode(const QString& path) {
    struct stat info {};
    // lstat gives a link's own mode rather than its target's; a missing path gives 0, which
    // matches no expected mode.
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
  // A stale name shows that index -1 resets the whole entry, not only its index.
  entry.name = "stale";
  ASSERT_EQ(GetArchiveItem(reader.get(), -1, entry), ArchiveResult::Success);
  EXPECT_EQ(entry.index, 3);
  EXPECT_TRUE(entry.name.isEmpty());
  // The count itself and anything below -1 are out of range, for describing and for extracting
  // alike.
  EXPECT_EQ(GetArchiveItem(reader.get(), 3, entry), ArchiveResult::InvalidIndex);
  EXPECT_EQ(GetArchiveItem(reader.get(), -2, entry), ArchiveResult::InvalidIndex);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 3, "c"), ArchiveResult::InvalidIndex);
  // Forward, backward and repeated lookups land on the right item.
  for (const int index : {2, 0, 0, 1, 2}) {
    // Index 0 after 2, then 0 twice, checks that lookups need not run forward one step at a time.
    ASSERT_EQ(GetArchiveItem(reader.get(), index, entry), ArchiveResult::Success);
    EXPECT_EQ(entry.index, index);
    EXPECT_EQ(entry.name, QString(QChar(u'a' + index)));
  }
  CloseArchive(std::move(reader));
}

TEST_F(ZipReaderTest, AFileThatIsNotAZipArchiveDoesNotOpen) {
  // A leading local header signature alone does not open; an empty file and a missing one give
  // null too.
  ASSERT_TRUE(WriteTestFile(m_env.Path("not.zip"), QByteArray("PK\x03\x04 but nothing else", 21)));
  ASSERT_TRUE(WriteTestFile(m_env.Path("empty.zip"), ""));
  EXPECT_FALSE(OpenArchive(m_env.Path("not.zip")));
  EXPECT_FALSE(OpenArchive(m_env.Path("empty.zip")));
  EXPECT_FALSE(OpenArchive(m_env.Path("missing.zip")));
}

TEST_F(ZipReaderTest, ExtractsStoredAndDeflatedItemsIntoFolders) {
  QByteArray big;
  // Tens of thousands of digits, far more than the 16 KiB buffer, so this deflated item is copied
  // in several rounds.
  for (int i = 0; i < 20000; ++i) big += QByteArray::number(i * 7919 % 10007);
  ZipFixtureItem folder = Item("docs/", "");
  folder.externalAttributes = (040755u << 16) | 0x10;
  // A backslash in the stored name is a folder separator on extraction, so this lands at
  // docs/readme.txt.
  ZipFixtureItem stored = Item("docs\\readme.txt", "plain");
  stored.deflate = false;
  auto reader = OpenArchive(Archive({folder, stored, Item("bin/deep/setup.bin", big), Item("empty.txt", ""),
                                     Item("top.txt", "top")}),
                            Root());
  ASSERT_TRUE(reader);
  // Targets are the sanitised names, relative to the root; "bin" and "bin/deep" have no items and
  // are made as needed.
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
  // An empty item still becomes a file, of size zero.
  EXPECT_EQ(QFileInfo(Root() + "/empty.txt").size(), 0);
}

TEST_F(ZipReaderTest, TheRootFolderIsTheCurrentFolderWhenNoneIsGiven) {
  const QString archive = Archive({Item("here.txt", "x")});
  ASSERT_TRUE(QDir().mkpath(Root()));
  const QString saved = QDir::currentPath();
  // The reader takes the current folder when opened, so the folder is restored right after, before
  // any assertion can return early.
  ASSERT_TRUE(QDir::setCurrent(Root()));
  auto reader = OpenArchive(archive);
  QDir::setCurrent(saved);
  ASSERT_TRUE(reader);
  // The root is kept canonical with a trailing slash, and extraction still lands there after the
  // current folder changed back.
  EXPECT_EQ(reader->RootFolder(), QDir(Root()).canonicalPath() + "/");
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "here.txt"), ArchiveResult::Success);
  EXPECT_EQ(ReadTestFile(Root() + "/here.txt"), QByteArray("x"));
}

TEST_F(ZipReaderTest, HostileNamesNeverLeaveTheTargetFolder) {
  // The process id keeps this absolute name apart from other runs, so a file found there came from
  // this one.
  const QByteArray escape = "/tarvik-zip-escape-" + QByteArray::number(::getpid());
  const QByteArray escapeName = escape.mid(1);
  // name is what describing reports. landsAt uses "/" because a backslash becomes a folder level.
  // "d/.." and "./" keep their stored form yet name nothing and are refused, as are names cut
  // short. The 240-byte level is climbed out of, so "x7" is not cut.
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
      {"", "", ""},
      {"/", "", ""},
      {"\\", "", ""},
      {"./", "./", ""},
      {"C:/", "", ""},
      {"./dot", "./dot", "dot"},
      {"nul.txt\x01../../x6", "nul.txt", ""},
      {QByteArray(300, 'n'), "", ""},
      {"deep/" + QByteArray(240, 'd') + "/../../../x7", "x7", "x7"},
  };
  QList<ZipFixtureItem> items;
  // Each item's data is its own stored name, so a file's content tells which item wrote it.
  for (const auto& c : cases) items << Item(c.stored, c.stored);
  auto reader = OpenArchive(Archive(items), Root());
  ASSERT_TRUE(reader);
  QStringList expected;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const auto& c = cases[i];
    ArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(reader.get(), i, entry), ArchiveResult::Success);
    // Describing never returns more than 259 characters; the 300-byte case is checked only for
    // that bound.
    EXPECT_LE(entry.name.size(), 259);
    if (c.stored.size() != 300) {
      EXPECT_EQ(entry.name, QString(c.name)) << i;
    }
    const ArchiveResult result = ExtractArchiveItem(reader.get(), i, entry.name);
    if (QByteArray(c.landsAt).isEmpty()) {
      // A refused name fails with CannotCreate.
      EXPECT_EQ(result, ArchiveResult::CannotCreate) << i;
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
    // Each escaping name is looked for in the test folder and in its parent.
    EXPECT_FALSE(QFile::exists(m_env.Root() + "/../" + name)) << name;
  }
  EXPECT_FALSE(QFile::exists(QString::fromLatin1(escape)));
  for (const QString& path : Tree(Root())) {
    EXPECT_FALSE(QFileInfo(Root() + "/" + path).isSymLink()) << path.toStdString();
  }
  // The name that climbed out still landed, inside the root.
  EXPECT_TRUE(Tree(Root()).contains("evil.exe"));
}

TEST_F(ZipReaderTest, ItemsWithoutANameFailAloneAsFilesAndAsFolders) {
  const quint32 folderAttributes = (040755u << 16) | 0x10;
  // One unnamed file, then folder items whose names sanitise to nothing, then "./." and the single
  // named item.
  QList<ZipFixtureItem> items = {Item("", "no name")};
  for (const char* name : {"", "/", "./", "\\"}) {
    items << Item(name, "");
    items.back().externalAttributes = folderAttributes;
  }
  items << Item("./.", "dot") << Item("setup.txt", "setup");
  auto reader = OpenArchive(Archive(items), Root());
  ASSERT_TRUE(reader);
  // Relative targets as the command line passes them, absolute ones as the panel does.
  for (const QString& prefix : {QString(), Root() + "/"}) {
    for (int i = 0; i < int(items.size()); ++i) {
      ArchiveEntry entry;
      ASSERT_EQ(GetArchiveItem(reader.get(), i, entry), ArchiveResult::Success) << i;
      EXPECT_EQ(entry.storedName, items[i].name) << i;
      // Only setup.txt is named; on the second pass it replaces the file the first pass wrote.
      const bool named = i == int(items.size()) - 1;
      EXPECT_EQ(ExtractArchiveItem(reader.get(), i, prefix + entry.name),
                named ? ArchiveResult::Success : ArchiveResult::CannotCreate)
          << i << " " << prefix.toStdString();
    }
  }
  // No unnamed item left anything below the root.
  EXPECT_EQ(Tree(Root()), QStringList{"setup.txt"});
}

TEST_F(ZipReaderTest, LinksInsideTheTargetAreNeverFollowed) {
  // Links made before extracting: a top-level folder link, a file link, and a folder link one real
  // level down.
  const QString outside = m_env.Path("outside");
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(WriteTestFile(outside + "/leaf.txt", "keep"));
  ASSERT_TRUE(QDir().mkpath(Root() + "/real"));
  ASSERT_TRUE(QFile::link(outside, Root() + "/dir"));
  ASSERT_TRUE(QFile::link(outside + "/leaf.txt", Root() + "/leaf.txt"));
  ASSERT_TRUE(QFile::link(outside, Root() + "/real/inner"));
  ZipFixtureItem folder = Item("dir/sub/", "");
  folder.externalAttributes = (040755u << 16) | 0x10;
  // Every item but real/ok.txt meets a link: through a folder link, at a folder link's own path,
  // as the file link's name, or one real level down.
  const QList<ZipFixtureItem> items = {Item("dir/x.txt", "x"), folder, Item("leaf.txt", "replaced"),
                                       Item("real/inner/deep/y.txt", "y"), Item("real/ok.txt", "ok")};
  auto reader = OpenArchive(Archive(items), Root());
  ASSERT_TRUE(reader);
  for (int i = 0; i < int(items.size()); ++i) {
    ArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(reader.get(), i, entry), ArchiveResult::Success);
    // Even the item named like the file link fails instead of replacing the link.
    const ArchiveResult expected = i == 4 ? ArchiveResult::Success : ArchiveResult::CannotCreate;
    EXPECT_EQ(ExtractArchiveItem(reader.get(), i, entry.name), expected) << entry.name.toStdString();
  }
  // The link targets are untouched and the links remain links; Tree shows them but not what lies
  // behind.
  EXPECT_EQ(Tree(outside), QStringList{"leaf.txt"});
  EXPECT_EQ(ReadTestFile(outside + "/leaf.txt"), QByteArray("keep"));
  EXPECT_EQ(Tree(Root()), (QStringList{"dir", "leaf.txt", "real", "real/inner", "real/ok.txt"}));
  EXPECT_TRUE(QFileInfo(Root() + "/leaf.txt").isSymLink());
}

TEST_F(ZipReaderTest, ItemsWhoseNamesWereCutFailAndNeverCollide) {
  // Both names are the same once cut to 259 characters, so refusing both keeps one from
  // overwriting the other.
  const QByteArray longStem(300, 'a');
  QByteArray deepPath;
  // A thousand levels make a 2,001-character name, which is cut as well.
  for (int i = 0; i < 1000; ++i) deepPath += "d/";
  const QList<ZipFixtureItem> items = {Item(longStem + "1.txt", "first"), Item(longStem + "2.txt", "second"),
                                       Item(deepPath + "d", "deep"), Item("a.sh\x01.txt", "#!/bin/sh\n"),
                                       Item(QByteArray(258, 'b'), "fits")};
  auto reader = OpenArchive(Archive(items), Root());
  ASSERT_TRUE(reader);
  for (int i = 0; i < 4; ++i) {
    ArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(reader.get(), i, entry), ArchiveResult::Success);
    EXPECT_TRUE(entry.nameCut) << i;
    EXPECT_LE(entry.name.size(), 259);
    QByteArray stored = items[i].name;
    // storedName keeps the name as the archive holds it, uncut.
    EXPECT_EQ(entry.storedName, stored.replace('\x01', '\0')) << i;
    EXPECT_EQ(ExtractArchiveItem(reader.get(), i, entry.name), ArchiveResult::CannotCreate) << i;
  }
  ArchiveEntry fits;
  ASSERT_EQ(GetArchiveItem(reader.get(), 4, fits), ArchiveResult::Success);
  EXPECT_FALSE(fits.nameCut);
  // 258 bytes is too long a file name for the file system, but not a cut one.
  EXPECT_NE(ExtractArchiveItem(reader.get(), 4, fits.name), ArchiveResult::Success);
  // No refused or failed item left anything below the root.
  EXPECT_EQ(Tree(Root()), QStringList());
}

TEST_F(ZipReaderTest, AFolderItemThatCannotBeCreatedIsReported) {
  // A plain file already holds the folder item's name.
  ASSERT_TRUE(WriteTestFile(Root() + "/taken", "a file"));
  ZipFixtureItem folder = Item("taken/", "");
  folder.externalAttributes = (040755u << 16) | 0x10;
  ZipFixtureItem below = Item("taken/sub/", "");
  below.externalAttributes = folder.externalAttributes;
  ZipFixtureItem fine = Item("fine/sub/", "");
  fine.externalAttributes = folder.externalAttributes;
  auto reader = OpenArchive(Archive({folder, below, fine}), Root());
  ASSERT_TRUE(reader);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "taken/"), ArchiveResult::CannotCreate);
  // A level below the blocking file fails too, and the file's content survives.
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 1, "taken/sub/"), ArchiveResult::CannotCreate);
  // One folder item makes both missing levels of fine/sub/.
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 2, "fine/sub/"), ArchiveResult::Success);
  EXPECT_EQ(Tree(Root()), (QStringList{"fine", "fine/sub", "taken"}));
  EXPECT_EQ(ReadTestFile(Root() + "/taken"), QByteArray("a file"));
}

TEST_F(ZipReaderTest, DataBeyondTheDeclaredSizeIsACorruptItem) {
  ZipFixtureItem longer = Item("longer.bin", QByteArray(100000, 'x'));
  // 40,000 bytes declared against 100,000 of data; the copy sees more than declared and stops with
  // Corrupt.
  longer.declaredSize = 40000;
  auto reader = OpenArchive(Archive({longer, Item("good.bin", "good")}), Root());
  ASSERT_TRUE(reader);
  // An earlier file at the target shows that the failed item leaves it untouched.
  ASSERT_TRUE(WriteTestFile(Root() + "/longer.bin", "earlier"));
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "longer.bin"), ArchiveResult::Corrupt);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 1, "good.bin"), ArchiveResult::Success);
  EXPECT_EQ(ReadTestFile(Root() + "/longer.bin"), QByteArray("earlier"));
  // No partial or temporary file remains beside longer.bin.
  EXPECT_EQ(Tree(Root()), (QStringList{"good.bin", "longer.bin"}));
}

TEST_F(ZipReaderTest, AnArchiveLargerThanTheFreeSpaceIsRefusedWhole) {
  // 1,200 items that each declare almost 4 GiB: about 5 TB, more than any test machine has free.
  // (The Zip64 sizes of larger single items are not read by this platform's minizip.)
  QList<ZipFixtureItem> items = {Item("small.txt", "s")};
  for (int i = 0; i < 1200; ++i) {
    ZipFixtureItem huge = Item("huge" + QByteArray::number(i), "h");
    // Each size sits just below the 32-bit limit.
    huge.declaredSize = 0xfffffffeu;
    items << huge;
  }
  auto reader = OpenArchive(Archive(items), Root());
  ASSERT_TRUE(reader);
  quint64 needed = 0;
  qint64 available = -1;
  EXPECT_FALSE(reader->FitsInRoot(&needed, &available));
  // 1 + 1200 × 4,294,967,294 = 5,153,960,752,801 bytes; the small item is counted too.
  EXPECT_EQ(needed, 1 + 1200 * quint64(0xfffffffeu));
  // Free space is measured although the root does not exist yet.
  EXPECT_GE(available, 0);
  // Every extraction fails the same way, whatever the item or target, and the root folder itself
  // is never made.
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "small.txt"), ArchiveResult::WriteError);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 1, "huge0"), ArchiveResult::WriteError);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 1, "docs/"), ArchiveResult::WriteError);
  EXPECT_FALSE(QFile::exists(Root()));

  // The same path now holds a one-item archive, which fits and extracts.
  auto fitting = OpenArchive(Archive({Item("small.txt", "s")}), Root());
  ASSERT_TRUE(fitting);
  EXPECT_TRUE(fitting->FitsInRoot());
  EXPECT_EQ(ExtractArchiveItem(fitting.get(), 0, "small.txt"), ArchiveResult::Success);
}

TEST_F(ZipReaderTest, StoredPermissionsLoseWhatTheUmaskTakesAndKeepTheirExecuteBits) {
  // Each mode loses exactly the bits the umask sets: 0777 under 022 gives 0755, and 0750 under 027
  // stays 0750 since it holds none of them.
  const struct {
    mode_t umask;
    quint32 stored;
    mode_t expected;
  } cases[] = {
      {022, 0100777, 0100755}, {022, 0100666, 0100644}, {002, 0100777, 0100775},
      {077, 0100755, 0100700}, {027, 0100750, 0100750}, {022, 0100000, 0100000},
  };
  QList<ZipFixtureItem> items;
  for (const auto& c : cases) {
    ZipFixtureItem item = Item("f" + QByteArray::number(items.size()), "x");
    item.externalAttributes = c.stored << 16;
    items << item;
  }
  auto reader = OpenArchive(Archive(items), Root());
  ASSERT_TRUE(reader);
  // umask returns the previous mask, which is restored after the loop.
  const mode_t saved = ::umask(022);
  // The mask changes between items of one open reader, so it takes effect at extraction, not at
  // opening.
  for (int i = 0; i < int(std::size(cases)); ++i) {
    ::umask(cases[i].umask);
    ArchiveEntry entry;
    ASSERT_EQ(GetArchiveItem(reader.get(), i, entry), ArchiveResult::Success);
    ASSERT_EQ(ExtractArchiveItem(reader.get(), i, entry.name), ArchiveResult::Success);
    EXPECT_EQ(Mode(Root() + "/" + entry.name), cases[i].expected) << i;
  }
  ::umask(saved);
}

TEST_F(ZipReaderTest, KeepsUnixPermissionsAndNeverCreatesLinks) {
  ZipFixtureItem tool = Item("setup", "#!/bin/sh\n");
  tool.externalAttributes = 0104755u << 16;  // set-user-id is dropped
  ZipFixtureItem readOnly = Item("readme", "r");
  readOnly.externalAttributes = 0100444u << 16;
  ZipFixtureItem link = Item("link", "/etc/passwd");
  // A Unix symbolic-link mode.
  link.externalAttributes = 0120777u << 16;
  ZipFixtureItem dosReadOnly = Item("dos.txt", "d");
  dosReadOnly.versionMadeBy = 0x0014;
  dosReadOnly.externalAttributes = 0x21;
  auto reader = OpenArchive(Archive({tool, readOnly, link, dosReadOnly}), Root());
  ASSERT_TRUE(reader);
  // 0x20 marks a writable file and 0x21 a read-only one. The link item becomes a plain file with
  // 0644 under umask 022, and the DOS read-only flag alone gives 0444.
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
  // The link item's file holds its target text as data.
  EXPECT_EQ(ReadTestFile(Root() + "/link"), QByteArray("/etc/passwd"));
  // A second extraction replaces the read-only file.
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 1, "readme"), ArchiveResult::Success);
}

TEST_F(ZipReaderTest, TakesTimesFromTheExtendedTimestampOrTheDosFields) {
  const qint32 modified = 1600000000;
  ZipFixtureItem stamped = Item("stamped.txt", "s");
  // Only the modification bit is set, so access and creation keep the DOS time.
  stamped.localExtra = ExtendedTimestamp(1, {modified});
  auto reader = OpenArchive(Archive({stamped, Item("plain.txt", "p")}), Root());
  ASSERT_TRUE(reader);
  ArchiveEntry entry;
  ASSERT_EQ(GetArchiveItem(reader.get(), 0, entry), ArchiveResult::Success);
  // Access and creation must equal this converted DOS value.
  const quint64 dos = DosTimeToFileTime(0x58B16A2F);
  EXPECT_EQ(entry.modificationTime, UnixTimeToFileTime(modified));
  EXPECT_EQ(entry.accessTime, dos);
  EXPECT_EQ(entry.creationTime, dos);
  ASSERT_EQ(ExtractArchiveItem(reader.get(), 0, entry.name), ArchiveResult::Success);
  // Extraction stamps the entry's modification time on the file; without a timestamp block, the
  // DOS time is used.
  EXPECT_EQ(QFileInfo(Root() + "/stamped.txt").lastModified().toSecsSinceEpoch(), modified);
  ASSERT_EQ(ExtractArchiveItem(reader.get(), 1, "plain.txt"), ArchiveResult::Success);
  EXPECT_EQ(QFileInfo(Root() + "/plain.txt").lastModified().toSecsSinceEpoch(), FileTimeToUnixTime(dos));
}

TEST_F(ZipReaderTest, ACorruptOrEncryptedItemFailsAloneAndKeepsTheEarlierFile) {
  ZipFixtureItem badCrc = Item("bad.bin", "data whose checksum is wrong");
  // The stored checksum does not match the data.
  badCrc.wrongCrc = true;
  ZipFixtureItem locked = Item("locked.bin", "secret");
  // Only the encryption flag is set in the header.
  locked.encryptedFlag = true;
  auto reader = OpenArchive(Archive({badCrc, locked, Item("good.bin", "good")}), Root());
  ASSERT_TRUE(reader);
  // Earlier files at both targets must survive the failed items.
  ASSERT_TRUE(WriteTestFile(Root() + "/bad.bin", "earlier"));
  ASSERT_TRUE(WriteTestFile(Root() + "/locked.bin", "earlier"));

  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "bad.bin"), ArchiveResult::Corrupt);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 1, "locked.bin"), ArchiveResult::PasswordNeeded);
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 2, "good.bin"), ArchiveResult::Success);

  EXPECT_EQ(ReadTestFile(Root() + "/bad.bin"), QByteArray("earlier"));
  EXPECT_EQ(ReadTestFile(Root() + "/locked.bin"), QByteArray("earlier"));
  EXPECT_EQ(ReadTestFile(Root() + "/good.bin"), QByteArray("good"));
  // No temporary file is left beside any target.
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
  // Damaged deflated data gives Corrupt, and with no earlier file nothing exists at the target
  // afterwards.
  EXPECT_EQ(ExtractArchiveItem(reader.get(), 0, "a.bin"), ArchiveResult::Corrupt);
  EXPECT_FALSE(QFile::exists(Root() + "/a.bin"));
}

}  // namespace
