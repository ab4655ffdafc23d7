/*
 * Tests CIniFile, the reader and writer of INI-style lists. Reads look up sections and keys
 * ignoring case and surrounding blanks, and give a default for anything absent. Writes replace or
 * add one line and keep the rest of the file, its encoding, its permissions and its symbolic link.
 * A write that would change how the file reads back is refused with an IniWriteResult code and
 * leaves the bytes untouched. Such writes include line breaks in values, names the parser would
 * read otherwise, and contents that do not decode. Child processes started through
 * TARVIK_TEST_CHILD show that other processes see writes at once and that concurrent writers go
 * through a lock file beside the list.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

#include "common/IniFile.h"
#include "common/platform/LockFile.h"
#include "common/platform/tests/LockHolder.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Builds a UTF-16 file image: the byte order mark for the chosen order, then each UTF-16 code unit
// as two bytes. Units are copied one by one, so lone surrogates survive. For example, 'A' (0x0041)
// becomes 41 00 little-endian or 00 41 big-endian.
QByteArray Utf16(const QString& text, bool bigEndian) {
  QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
  for (const QChar unit : text) {
    const char high = char(unit.unicode() >> 8);
    const char low = char(unit.unicode() & 0xFF);
    bytes.append(bigEndian ? high : low);
    bytes.append(bigEndian ? low : high);
  }
  return bytes;
}

// An uninstall list as package makers and the installer leave it, with the oddities
// hand-edited files have.
const char kUninstallList[] =
    "orphan=before any section\r\n"
    "; texts of the uninstaller\r\n"
    "[STRING]\r\n"
    "TITLE = Tarvik Wenlo uninstall  \r\n"
    "Quoted=\"  spaced value  \"\r\n"
    "Single='single'\r\n"
    "Half=\"open\r\n"
    "Inner=a \"b\" c\r\n"
    "Empty=\r\n"
    "\r\n"
    "[File]\r\n"
    "NUM=3\r\n"
    "0=/opt/Tarvik/a=b.txt\r\n"
    "0=/opt/duplicate\r\n"
    ";1=/opt/commented\r\n"
    "NoEquals\r\n"
    "  [ Path ]  \r\n"
    "  Key With Blanks   =   v  \r\n"
    "[file]\r\n"
    "1=/opt/second block\r\n"
    "[Numbers]\r\n"
    "plain=42\r\n"
    "blanks=  \t-17 apples\r\n"
    "plus=+8\r\n"
    "text=abc\r\n"
    "empty=\r\n"
    "huge=99999999999\r\n"
    "tiny=-99999999999\r\n"
    "hex=0x10\r\n";

// Fixture with a fresh folder per test, reached through m_env from IsolatedTest. Path defaults to
// the list's usual name. FolderEntries lists every file, hidden ones included, so a leftover lock
// or temporary file shows up in the comparisons.
class IniFileTest : public IsolatedTest {
 protected:
  QString Path(const QString& name = "uninsTarvik Wenlo.dat") const { return m_env.Path(name); }
  QStringList FolderEntries() const {
    return QDir(m_env.Root()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

}  // namespace

// Reads args[1]/args[2] of the INI file args[0]: exit 0 when it equals args[3].
TARVIK_TEST_CHILD(IniReaderChild) {
  // The '<missing>' default means an absent key only passes if the expected value is literally
  // '<missing>'.
  return CIniFile(args.value(0)).ReadString(args.value(1), args.value(2), "<missing>") == args.value(3) ? 0
                                                                                                        : 1;
}

// Writes args[2] keys named args[1] + number into section "File" of the INI file args[0].
TARVIK_TEST_CHILD(IniWriterChild) {
  CIniFile ini(args.value(0));
  const int count = args.value(2).toInt();
  for (int i = 0; i < count; ++i) {
    // Each key is a separate write, so every iteration goes through the full lock-and-rewrite
    // path. The first refused write ends the child with exit code 1.
    if (!ini.WriteString("File", args.value(1) + QString::number(i), QString::number(i))) {
      return 1;
    }
  }
  return 0;
}

// Cases mirror the quirks of the private profile functions. Names compare ignoring case and outer
// blanks. Values lose outer blanks unless wrapped in a matching pair of quotes, which are then
// stripped, while an unmatched quote is kept. Lines before any section or without '=' are
// invisible, and ';' lines never match. For a duplicate key the first occurrence wins, and two
// blocks with the same section name read as one.
TEST_F(IniFileTest, ReadsValuesLikeThePrivateProfileFunctions) {
  ASSERT_TRUE(WriteTestFile(Path(), kUninstallList));
  const CIniFile ini(Path());
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"STRING", "TITLE", "Tarvik Wenlo uninstall"},
      {"string", "title", "Tarvik Wenlo uninstall"},
      {"  String ", " Title", "Tarvik Wenlo uninstall"},
      {"STRING", "Quoted", "  spaced value  "},
      {"STRING", "Single", "single"},
      {"STRING", "Half", "\"open"},
      {"STRING", "Inner", "a \"b\" c"},
      {"STRING", "Empty", ""},
      {"File", "NUM", "3"},
      {"File", "0", "/opt/Tarvik/a=b.txt"},
      {"FILE", "1", "/opt/second block"},
      {"Path", "key with blanks", "v"},
      {"File", "NoEquals", "<default>"},
      {"File", ";1", "<default>"},
      {"File", "2", "<default>"},
      {"Path", "NUM", "<default>"},
      {"Missing", "NUM", "<default>"},
      {"", "orphan", "<default>"},
      {"STRING", "", "<default>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
  }
  // A missing file and a path that is a folder both give the default instead of an error.
  EXPECT_EQ(CIniFile(Path("missing.dat")).ReadString("File", "NUM", "<default>"), "<default>");
  EXPECT_EQ(CIniFile(m_env.Root()).ReadString("File", "NUM", "<default>"), "<default>");
}

// ReadInt parses a leading decimal number after blanks and accepts a sign. It stops at the first
// non-digit and clamps out-of-range values to INT_MAX or INT_MIN. A value with no leading digits
// reads as 0, and '0x10' reads as its leading 0. Only an absent key gives the default, -5.
TEST_F(IniFileTest, ReadsLeadingDecimalIntegers) {
  ASSERT_TRUE(WriteTestFile(Path(), kUninstallList));
  const CIniFile ini(Path());
  const struct {
    const char* key;
    int expected;
  } cases[] = {
      {"plain", 42},     {"blanks", -17},   {"plus", 8}, {"text", 0},     {"empty", 0},
      {"huge", INT_MAX}, {"tiny", INT_MIN}, {"hex", 0},  {"missing", -5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadInt("numbers", c.key, -5), c.expected) << c.key;
  }
  EXPECT_EQ(CIniFile(Path("missing.dat")).ReadInt("File", "NUM", 0), 0);
}

// ReadString keeps at most 4095 characters: here 4094 'a' plus 'b'. Find returns the whole stored
// value, so the write stores everything and only the read path cuts.
TEST_F(IniFileTest, LongValuesAreCutToTheReadLimit) {
  CIniFile ini(Path());
  const QString value = QString(4094, 'a') + "bcdefg" + QString(900, 'z');
  ASSERT_TRUE(ini.WriteString("STRING", "MAIN", value));
  EXPECT_EQ(ini.ReadString("STRING", "MAIN", ""), QString(4094, 'a') + "b");
  EXPECT_EQ(ini.Find("STRING", "MAIN"), value);
}

// The reader is built before the file exists and still sees later writes, so each read reflects
// the file as it is at that call. The child process confirms the same from outside.
TEST_F(IniFileTest, WriteCreatesFileSectionAndKeyAndOthersSeeItAtOnce) {
  CIniFile writer(Path());
  const CIniFile reader(Path());
  EXPECT_EQ(reader.ReadInt("File", "NUM", 0), 0);

  ASSERT_TRUE(writer.WriteString("File", "0", "/opt/Tarvik Wenlo/Tarvik Wenlo"));
  EXPECT_EQ(reader.ReadString("file", "0", ""), "/opt/Tarvik Wenlo/Tarvik Wenlo");
  EXPECT_EQ(RunChild("IniReaderChild", {Path(), "FILE", "0", "/opt/Tarvik Wenlo/Tarvik Wenlo"}), 0);

  ASSERT_TRUE(writer.WriteString("File", "NUM", "1"));
  ASSERT_TRUE(writer.WriteString("Path", "0", "/opt/Tarvik Wenlo/Skins/"));
  // Writing with 'file' updates the existing NUM line of [File] rather than adding a second block,
  // and a new section is appended at the end. A file created by the writer gets bare LF line ends.
  ASSERT_TRUE(writer.WriteString("file", "NUM", "2"));
  EXPECT_EQ(ReadTestFile(Path()),
            "[File]\n0=/opt/Tarvik Wenlo/Tarvik Wenlo\nNUM=2\n[Path]\n0=/opt/Tarvik Wenlo/Skins/\n");
  EXPECT_EQ(RunChild("IniReaderChild", {Path(), "File", "NUM", "2"}), 0);
  // Only the list itself remains, so no lock or temporary file is left after a write.
  EXPECT_EQ(FolderEntries(), QStringList{"uninsTarvik Wenlo.dat"});
}

// Each value would change on a naive read-back: outer blanks, quotes the reader strips, '=' and
// ';', or text that looks like a section header. The writer must store each one in a form that
// ReadString, and Find on a fresh object, give back unchanged.
TEST_F(IniFileTest, EveryOneLineValueReadsBackAsWritten) {
  CIniFile ini(Path());
  const char* const values[] = {
      "",   "plain",  "  leading", "trailing\t", "\"quoted\"",      "'single'",
      "\"", "\"half", "a \"b\" c", "x=y;z",      "[not a section]",
  };
  for (const char* value : values) {
    ASSERT_TRUE(ini.WriteString("STRING", "TEXT", value)) << value;
    EXPECT_EQ(ini.ReadString("STRING", "TEXT", "<default>"), value);
    EXPECT_EQ(CIniFile(Path()).Find("string", "text"), QString(value));
  }
  // Every write replaced the same line, so only the last value remains. It is stored as is,
  // because it reads back unchanged without quotes.
  EXPECT_EQ(ReadTestFile(Path()), "[STRING]\nTEXT=[not a section]\n");
}

// Untouched lines keep their text, comments and CRLF ends. The changed line is rewritten as
// key=value without its old spacing. A new key goes after the last key of its section, before a
// trailing comment. A last line without a line end gets one before anything is appended, and added
// lines use the file's CRLF style.
TEST_F(IniFileTest, WriteChangesOnlyTheLineItSets) {
  ASSERT_TRUE(
      WriteTestFile(Path(),
                    "; texts\r\n[STRING]\r\nTITLE = Old  \r\n\r\n[File]\r\nNUM=0\r\n; end of files\r\n"
                    "[BUTTONPOS]\r\nOK=20,10,10,200,40,Face,FALSE"));
  CIniFile ini(Path());
  ASSERT_TRUE(ini.WriteString("string", "title", "New"));
  ASSERT_TRUE(ini.WriteString("File", "0", "/opt/x"));
  ASSERT_TRUE(ini.WriteString("BUTTONPOS", "YES", "1,2,3,4,5,F,TRUE"));
  ASSERT_TRUE(ini.WriteString("Path", "NUM", "0"));
  EXPECT_EQ(ReadTestFile(Path()),
            "; texts\r\n[STRING]\r\nTITLE=New\r\n\r\n[File]\r\nNUM=0\r\n0=/opt/x\r\n; end of files\r\n"
            "[BUTTONPOS]\r\nOK=20,10,10,200,40,Face,FALSE\r\nYES=1,2,3,4,5,F,TRUE\r\n[Path]\r\nNUM=0\r\n");
}

// For each encoding, the file's byte order mark, or its absence, is kept and the added line is
// encoded the same way. The text is non-ASCII, so a wrong guess of the encoding would break both
// the read and the byte comparison.
TEST_F(IniFileTest, FilesKeepTheirEncoding) {
  const QString before =
      QString::fromUtf8("[STRING]\r\nTITLE=D\xC3\xA9sinstaller \xE5\x8D\xB8\xE8\xBD\xBD\r\n");
  const QString after = before + "NO=N" + QChar(0xE9) + "\r\n";
  const struct {
    const char* what;
    QByteArray before;
    QByteArray after;
  } cases[] = {
      {"UTF-16LE", Utf16(before, false), Utf16(after, false)},
      {"UTF-16BE", Utf16(before, true), Utf16(after, true)},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + before.toUtf8(), "\xEF\xBB\xBF" + after.toUtf8()},
      {"UTF-8", before.toUtf8(), after.toUtf8()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteTestFile(Path(), c.before));
    CIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("String", "Title", ""),
              QString::fromUtf8("D\xC3\xA9sinstaller \xE5\x8D\xB8\xE8\xBD\xBD"));
    ASSERT_TRUE(ini.WriteString("STRING", "NO", QString("N") + QChar(0xE9)));
    EXPECT_EQ(ReadTestFile(Path()), c.after);
  }
}

// The expected bytes differ from the input only in the changed digit. A second mark after the
// file's own one and an unpaired surrogate must therefore come through the rewrite unchanged.
TEST_F(IniFileTest, Utf16FilesKeepASecondMarkAndLoneSurrogates) {
  // A mark after the file's own one and a surrogate without its pair are text too.
  const QString before = QString(QChar(0xFEFF)) + "; x" + QChar(0xD800) + "\r\n[File]\r\nNUM=1\r\n";
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "UTF-16BE" : "UTF-16LE");
    ASSERT_TRUE(WriteTestFile(Path(), Utf16(before, bigEndian)));
    CIniFile ini(Path());
    EXPECT_EQ(ini.ReadInt("File", "NUM", -1), 1);
    ASSERT_TRUE(ini.WriteString("File", "NUM", "2"));
    EXPECT_EQ(ReadTestFile(Path()), Utf16(QString(before).replace("NUM=1", "NUM=2"), bigEndian));
  }
}

// Each case is a write the class must refuse. Line breaks in a value would add lines, such as a
// new section. Names that are empty, hold ']' or '=', or start like a section or a comment would
// read back differently. A file that does not decode is reported as damaged. Every refusal must
// carry a message, also give false through WriteString, leave bytes and readings as they were, and
// add no file.
TEST_F(IniFileTest, RefusedWritesLeaveTheFileAsItWas) {
  const QByteArray original = "[File]\nNUM=1\n0=/opt/a\n";
  const QByteArray damagedUtf8 = "[File]\nNUM=1\n0=/opt/\xFF\xFE\xC3(\n";
  // The extra single byte gives the UTF-16 file an odd length.
  const QByteArray oddUtf16 = Utf16("[File]\nNUM=1\n", false) + "\x41";
  const struct {
    const char* what;
    QByteArray file;
    const char* section;
    const char* key;
    QString value;
    IniWriteResult::Code code;
  } cases[] = {
      {"value with LF", original, "File", "1", "/opt/b\n[Evil]\nx=y", IniWriteResult::Code::InvalidValue},
      {"value with CR", original, "File", "1", "/opt/b\rc", IniWriteResult::Code::InvalidValue},
      {"empty section", original, "", "1", "v", IniWriteResult::Code::InvalidName},
      {"section with ]", original, "Fi]le", "1", "v", IniWriteResult::Code::InvalidName},
      {"empty key", original, "File", " ", "v", IniWriteResult::Code::InvalidName},
      {"key with =", original, "File", "a=b", "v", IniWriteResult::Code::InvalidName},
      {"key opening a section", original, "File", "[x]", "v", IniWriteResult::Code::InvalidName},
      {"key as comment", original, "File", ";x", "v", IniWriteResult::Code::InvalidName},
      {"invalid UTF-8", damagedUtf8, "File", "1", "v", IniWriteResult::Code::DamagedFile},
      {"odd UTF-16", oddUtf16, "File", "1", "v", IniWriteResult::Code::DamagedFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteTestFile(Path(), c.file));
    CIniFile ini(Path());
    const IniWriteResult result = ini.Write(c.section, c.key, c.value);
    EXPECT_EQ(result.code, c.code);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value));
    EXPECT_EQ(ReadTestFile(Path()), c.file);
    // NUM still reads as 1 in the damaged files, so the readable part stays usable even though
    // writes refuse the file.
    EXPECT_EQ(ini.ReadInt("File", "NUM", -1), 1);
  }
  EXPECT_EQ(FolderEntries(), QStringList{"uninsTarvik Wenlo.dat"});
}

// Feeds the reader and writer pseudo-random bytes, noise behind each UTF-16 mark (one with an odd
// length), all zeros and a long run of '['. Reads must give the default, and a write must either
// change nothing or keep all earlier bytes as a prefix.
TEST_F(IniFileTest, BinaryFilesAreReadWithoutHarm) {
  QByteArray noise;
  quint32 seed = 12345;
  for (int i = 0; i < 64 * 1024; ++i) {
    // Fixed seed, so the noise is the same on every run.
    seed = seed * 1103515245u + 12345u;
    noise.append(char(seed >> 16));
  }
  const QByteArray files[] = {noise, "\xFF\xFE" + noise, "\xFE\xFF" + noise + "x", QByteArray(1000, '\0'),
                              "[" + QByteArray(100000, '[')};
  for (const QByteArray& bytes : files) {
    ASSERT_TRUE(WriteTestFile(Path(), bytes));
    CIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("File", "NUM", "d"), "d");
    // A write is either refused, leaving the file alone, or keeps every byte there was.
    if (ini.WriteString("File", "NUM", "1")) {
      EXPECT_TRUE(ReadTestFile(Path()).startsWith(bytes));
      EXPECT_EQ(ini.ReadInt("File", "NUM", 0), 1);
    } else {
      EXPECT_EQ(ReadTestFile(Path()), bytes);
    }
  }
}

// The write goes through the symbolic link to its target. The link stays a link and the target
// keeps mode 0640, so replacing the file must carry both over.
TEST_F(IniFileTest, ReplacingKeepsPermissionsAndLinks) {
  ASSERT_TRUE(WriteTestFile(Path("real.dat"), "[File]\nNUM=0\n"));
  ASSERT_EQ(::chmod(QFile::encodeName(Path("real.dat")).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(Path("real.dat"), Path("link.dat")));

  CIniFile ini(Path("link.dat"));
  ASSERT_TRUE(ini.WriteString("File", "NUM", "7"));
  EXPECT_TRUE(QFileInfo(Path("link.dat")).isSymLink());
  EXPECT_EQ(CIniFile(Path("real.dat")).ReadInt("File", "NUM", 0), 7);
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(Path("real.dat")).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A FIFO, a folder and a dangling link are not regular files. Reads give the default and writes
// report UnreadableFile. The write must not create the dangling link's target or its missing
// folder.
TEST_F(IniFileTest, PathsThatAreNoRegularFileAreLeftAlone) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.dat")).constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkpath(Path("folder.dat")));
  ASSERT_TRUE(QFile::link(Path("nowhere/list.dat"), Path("dangling.dat")));
  for (const char* name : {"pipe.dat", "folder.dat", "dangling.dat"}) {
    SCOPED_TRACE(name);
    CIniFile ini(Path(name));
    EXPECT_EQ(ini.ReadInt("File", "NUM", -1), -1);
    const IniWriteResult result = ini.Write("File", "NUM", "1");
    EXPECT_EQ(result.code, IniWriteResult::Code::UnreadableFile) << result.message.toStdString();
  }
  EXPECT_TRUE(QFileInfo(Path("dangling.dat")).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(Path("nowhere")));
}

// A missing parent folder is a write failure, not an unreadable file. The message includes the
// path, so the missing folder shows, and nothing is left in the test folder.
TEST_F(IniFileTest, WriteIntoAMissingFolderFailsCleanly) {
  CIniFile ini(Path("no such folder/uninsTarvik Wenlo.dat"));
  const IniWriteResult result = ini.Write("File", "NUM", "1");
  EXPECT_EQ(result.code, IniWriteResult::Code::WriteFailed);
  EXPECT_TRUE(result.message.contains("no such folder")) << result.message.toStdString();
  EXPECT_TRUE(FolderEntries().isEmpty());
}

// Two processes add 300 keys each at the same time. Every key must read back, which holds only if
// each read-modify-write happens under the lock, so neither rewrite drops the other's lines.
TEST_F(IniFileTest, ConcurrentWritersInTwoProcessesLoseNothing) {
  constexpr int kCount = 300;
  const QList<int> exitCodes = RunChildrenTogether(
      "IniWriterChild",
      {{Path(), "first", QString::number(kCount)}, {Path(), "second", QString::number(kCount)}});
  EXPECT_EQ(exitCodes, QList<int>({0, 0}));
  const CIniFile ini(Path());
  int missing = 0;
  for (const QString& prefix : {QStringLiteral("first"), QStringLiteral("second")}) {
    for (int i = 0; i < kCount; ++i) {
      missing += ini.ReadInt("File", prefix + QString::number(i), -1) == i ? 0 : 1;
    }
  }
  EXPECT_EQ(missing, 0);
  // Each write removes its lock file: nothing but the list is left beside it.
  EXPECT_EQ(FolderEntries(), QStringList{QFileInfo(Path()).fileName()});
}

// A short wait for locks, so that a test of a held lock does not wait seconds.
class ShortLockWait {
 public:
  // The destructor passes -1 to clear the test wait, so later tests do not inherit it, even when
  // an assertion ends this one early.
  ShortLockWait() { platform::SetLockWaitForTesting(100); }
  ~ShortLockWait() { platform::SetLockWaitForTesting(-1); }
};

TEST_F(IniFileTest, AWriterGivesUpOnAHeldLockAndLeavesTheFileAsItWas) {
  const QByteArray original = "[File]\nNUM=1\n0=/opt/a\n";
  ASSERT_TRUE(WriteTestFile(Path(), original));
  // The lock file of the list's writers, beside it.
  const QString lockPath = Path(".uninsTarvik Wenlo.dat.lock");
  const ShortLockWait shortWait;
  {
    // Holds the writers' lock file for the length of this block, so the write below finds it
    // taken. Ready and Holds confirm the lock is really held before the result is judged.
    const LockHolder holder({lockPath});
    ASSERT_TRUE(holder.Ready() && holder.Holds(lockPath)) << holder.Report().toStdString();
    CIniFile ini(Path());
    const IniWriteResult result = ini.Write("File", "NUM", "2");
    // Giving up after the short wait is reported as WriteFailed, with a message saying another
    // process holds the lock. The file and its readings stay unchanged.
    EXPECT_EQ(result.code, IniWriteResult::Code::WriteFailed);
    EXPECT_TRUE(result.message.contains("is locked by another process")) << result.message.toStdString();
    EXPECT_EQ(ReadTestFile(Path()), original);
    EXPECT_EQ(ini.ReadInt("File", "NUM", -1), 1);
  }
  // The next write takes over the lock file the holder left and removes it when done.
  EXPECT_TRUE(CIniFile(Path()).WriteString("File", "NUM", "2"));
  EXPECT_EQ(FolderEntries(), QStringList{"uninsTarvik Wenlo.dat"});
}

// A user who may only read the list and its folder holds every lock such a user can take
// on them: the writers go on.
TEST_F(IniFileTest, UsersWhoMayOnlyReadCannotStopTheWriters) {
  // The holder has to run as a different user, which only root can arrange.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to start a process as another user";
  }
  // With 0755 on the folder and 0644 on the list, the other user may read but not write them. That
  // user can lock the folder and the list, but cannot create the lock file in a folder it may not
  // write to.
  ASSERT_EQ(::chmod(QFile::encodeName(m_env.Root()).constData(), 0755), 0);
  ASSERT_TRUE(WriteTestFile(Path(), "[File]\nNUM=1\n"));
  ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0644), 0);
  const QString lockPath = Path(".uninsTarvik Wenlo.dat.lock");
  const LockHolder other({m_env.Root(), Path(), lockPath}, LockHolder::As::OtherUser);
  ASSERT_TRUE(other.Ready()) << other.Report().toStdString();
  ASSERT_TRUE(other.Holds(m_env.Root()) && other.Holds(Path())) << other.Report().toStdString();
  EXPECT_FALSE(other.Holds(lockPath)) << other.Report().toStdString();
  const ShortLockWait shortWait;
  // The write succeeds although the folder and the list are locked, so writers are held up only by
  // their own lock file.
  const IniWriteResult result = CIniFile(Path()).Write("File", "NUM", "2");
  EXPECT_TRUE(result.Ok()) << result.message.toStdString();
  EXPECT_EQ(CIniFile(Path()).ReadInt("File", "NUM", -1), 2);
}

// Writes 300 file records, a path record for every tenth file, then both counts, as an installer
// would. Path record 29 therefore belongs to file 290.
TEST_F(IniFileTest, InstallerRecordsReadBackInOrder) {
  CIniFile ini(Path());
  const int files = 300;
  for (int i = 0; i < files; ++i) {
    ASSERT_TRUE(ini.WriteString("File", QString::number(i), QString("/opt/Tarvik Wenlo/file %1").arg(i)));
    if (i % 10 == 0) {
      ASSERT_TRUE(
          ini.WriteString("Path", QString::number(i / 10), QString("/opt/Tarvik Wenlo/dir %1/").arg(i)));
    }
  }
  ASSERT_TRUE(ini.WriteString("File", "NUM", QString::number(files)));
  ASSERT_TRUE(ini.WriteString("Path", "NUM", QString::number(files / 10)));

  EXPECT_EQ(ini.ReadInt("File", "NUM", 0), files);
  EXPECT_EQ(ini.ReadInt("Path", "NUM", 0), files / 10);
  for (int i = 0; i < files; ++i) {
    ASSERT_EQ(ini.ReadString("File", QString::number(i), ""), QString("/opt/Tarvik Wenlo/file %1").arg(i));
  }
  EXPECT_EQ(ini.ReadString("Path", "29", ""), "/opt/Tarvik Wenlo/dir 290/");
}

// WriteEntries applies a whole batch in one rewrite. Entries for 'File' and 'file' land in one
// [File] block in the given order, and the UTF-16 encoding and CRLF ends carry over. One invalid
// value refuses the whole batch with nothing written. An empty batch succeeds and leaves the file
// alone.
TEST_F(IniFileTest, ABatchOfEntriesIsWrittenWholeOrNotAtAll) {
  ASSERT_TRUE(WriteTestFile(Path(), Utf16("[STRING]\r\n1=Remove?\r\n", false)));
  CIniFile ini(Path());
  ASSERT_TRUE(
      ini.WriteEntries({{"File", "0", "/opt/a"}, {"Path", "0", "/opt/d/"}, {"file", "1", "/opt/b"}}).Ok());
  EXPECT_EQ(
      ReadTestFile(Path()),
      Utf16("[STRING]\r\n1=Remove?\r\n[File]\r\n0=/opt/a\r\n1=/opt/b\r\n[Path]\r\n0=/opt/d/\r\n", false));

  const QByteArray before = ReadTestFile(Path());
  const IniWriteResult refused = ini.WriteEntries({{"File", "2", "/opt/c"}, {"File", "3", "two\nlines"}});
  EXPECT_EQ(refused.code, IniWriteResult::Code::InvalidValue);
  EXPECT_EQ(ReadTestFile(Path()), before);
  EXPECT_TRUE(ini.WriteEntries({}).Ok());
  EXPECT_EQ(ReadTestFile(Path()), before);
}

// ReadSection merges every block whose name matches, ignoring case. It keeps duplicate keys in
// file order and parses values as ReadString does, stripping the quotes of 'Quoted'. A missing
// section or missing file gives an empty list.
TEST_F(IniFileTest, ASectionReadsWholeAsTheSingleReadsSeeIt) {
  ASSERT_TRUE(WriteTestFile(Path(), kUninstallList));
  CIniFile ini(Path());
  const auto entries = ini.ReadSection("FILE");
  // Both blocks named File, in file order; the first "0" is the one ReadString gives.
  const QList<std::pair<QString, QString>> expected = {
      {"NUM", "3"}, {"0", "/opt/Tarvik/a=b.txt"}, {"0", "/opt/duplicate"}, {"1", "/opt/second block"}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(ini.ReadString("File", "0", ""), entries.at(1).second);
  EXPECT_EQ(ini.ReadSection("STRING").at(1), std::make_pair(QString("Quoted"), QString("  spaced value  ")));
  EXPECT_TRUE(ini.ReadSection("Missing").isEmpty());
  EXPECT_TRUE(CIniFile(Path("absent.dat")).ReadSection("File").isEmpty());
}
