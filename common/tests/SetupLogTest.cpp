/*
 * Tests WriteSetupLog, which appends one time-stamped line per message to a UTF-16LE trace on the
 * user's desktop. Each line is a month/day hour:minute stamp, a blank, the message and CRLF. A
 * byte order mark starts only an empty file, and long messages are cut to kMaxSetupLogMessage
 * units without keeping half of a surrogate pair. The fixture pins the time through
 * platform::SetClockForTesting and the zone through TZ, so stamps are known. Further cases cover a
 * pipe or link in place of the log, a fallback to standard error, and appending from several
 * processes.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "common/SetupLog.h"
#include "common/platform/SteadyClock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A time of day that stays where a test puts it.
class FixedClock : public platform::Clock {
 public:
  // Only the wall time is replaced. A test may change m_time, as the unconvertible-time case does.
  std::time_t WallTime() override { return m_time; }
  std::time_t m_time = 1772892330;  // 7 March 2026, 14:05:30 UTC
};

// UTF-16LE bytes without a mark, used to build expected log contents. kBom is added separately,
// because only some cases expect the mark.
QByteArray Utf16Le(const QString& text) {
  QByteArray bytes;
  for (const QChar unit : text) {
    bytes.append(char(unit.unicode() & 0xFF));
    bytes.append(char(unit.unicode() >> 8));
  }
  return bytes;
}

const QByteArray kBom("\xFF\xFE", 2);

// The log with its byte order mark checked and removed, as text.
QString LogText(const QByteArray& bytes) {
  EXPECT_TRUE(bytes.startsWith(kBom));
  const QByteArray body = bytes.mid(2);
  // Two bytes per unit; an odd trailing byte is dropped by the division.
  return QString(reinterpret_cast<const QChar*>(body.constData()), body.size() / 2);
}

// Pins the clock and the time zone, so that the time stamp is known.
class SetupLogTest : public IsolatedTest {
 protected:
  // The old TZ is saved so TearDown can restore it, or unset it when it was absent. tzset makes
  // the C library reread TZ after each change.
  void SetUp() override {
    m_savedTz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    tzset();
    platform::SetClockForTesting(&m_clock);
  }
  void TearDown() override {
    // The test clock is detached first, because m_clock is destroyed with the fixture.
    platform::SetClockForTesting(nullptr);
    if (m_savedTz.isNull()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", m_savedTz);
    }
    tzset();
  }
  QString LogPath() const { return m_env.Path("home/Desktop/Tarvik Wenlo Setup.log"); }

  QByteArray m_savedTz;
  FixedClock m_clock;
};

}  // namespace

// Writes each argument as one line, with the real clock.
TARVIK_TEST_CHILD(LogWriterChild) {
  for (const QString& line : args) {
    WriteSetupLog(line);
  }
  return 0;
}

// The desktop folder is removed first, so the first write must create both the folder and the
// file. The QString form and the printf-like form each add one line.
TEST_F(SetupLogTest, FirstLineCreatesFolderAndFileWithByteOrderMark) {
  ASSERT_TRUE(QDir(m_env.Path("home/Desktop")).removeRecursively());
  WriteSetupLog(QStringLiteral("Switch Step:2"));
  WriteSetupLog("Install FileNum:%d", 42);
  EXPECT_EQ(ReadTestFile(LogPath()),
            kBom + Utf16Le("03/07 14:05 Switch Step:2\r\n03/07 14:05 Install FileNum:42\r\n"));
}

// An existing file keeps its first bytes whether or not it starts with a mark; only an empty file
// gets one.
TEST_F(SetupLogTest, ByteOrderMarkOnlyWhenTheFileIsEmpty) {
  const struct {
    const char* what;
    QByteArray before;
    QByteArray after;
  } cases[] = {
      {"empty file", "", kBom + Utf16Le("03/07 14:05 x\r\n")},
      {"earlier trace", kBom + Utf16Le("old\r\n"), kBom + Utf16Le("old\r\n03/07 14:05 x\r\n")},
      {"file without mark", Utf16Le("old\r\n"), Utf16Le("old\r\n03/07 14:05 x\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteTestFile(LogPath(), c.before));
    WriteSetupLog(QStringLiteral("x"));
    EXPECT_EQ(ReadTestFile(LogPath()), c.after);
  }
}

// Messages are written as given. '%' in a plain message is not formatted again, and in the
// printf-like form the argument is not expanded a second time. A 1500-unit message is cut to
// kMaxSetupLogMessage units. When the cut would fall inside a pair, the whole pair goes, leaving
// kMaxSetupLogMessage - 1 units.
TEST_F(SetupLogTest, MessagesAreWrittenExactlyAsFormatted) {
  const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
  const struct {
    const char* what;
    QString message;
    QString written;
  } cases[] = {
      {"percent signs", "Lost:/opt/100% %s %d/x", "Lost:/opt/100% %s %d/x"},
      {"non-Latin text", QString::fromUtf8("Dest:/home/j\xC3\xBCrgen/\xE6\xA1\x8C\xE9\x9D\xA2"),
       QString::fromUtf8("Dest:/home/j\xC3\xBCrgen/\xE6\xA1\x8C\xE9\x9D\xA2")},
      {"long message", QString(1500, 'a'), QString(kMaxSetupLogMessage, 'a')},
      {"pair across the cut", QString(kMaxSetupLogMessage - 1, 'a') + pair,
       QString(kMaxSetupLogMessage - 1, 'a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(LogPath());
    WriteSetupLog(c.message);
    EXPECT_EQ(LogText(ReadTestFile(LogPath())), "03/07 14:05 " + c.written + "\r\n");
  }
  QFile::remove(LogPath());
  WriteSetupLog("Lost:%s", "/opt/100%d");
  EXPECT_EQ(LogText(ReadTestFile(LogPath())), "03/07 14:05 Lost:/opt/100%d\r\n");
}

// A time the C library cannot convert gives no stamp and no separating blank, but the message is
// still written.
TEST_F(SetupLogTest, UnconvertibleTimeLeavesTheStampEmpty) {
  m_clock.m_time = std::numeric_limits<std::time_t>::max();
  WriteSetupLog(QStringLiteral("Switch Step:3"));
  EXPECT_EQ(LogText(ReadTestFile(LogPath())), "Switch Step:3\r\n");
}

// Runs in a child so its standard error can be captured; the child inherits XDG_DESKTOP_DIR, which
// points the desktop at a plain file. The child must still exit 0 and print the stamped line to
// standard error, and the blocking file must stay unchanged.
TEST_F(SetupLogTest, UnwritableDesktopStillReachesStandardError) {
  // A file where the desktop folder should be: neither the folder nor the log can be made.
  const QString blocked = m_env.Path("blocked-desktop");
  ASSERT_TRUE(WriteTestFile(blocked, "not a folder"));
  qputenv("XDG_DESKTOP_DIR", QFile::encodeName(blocked));

  QProcess child;
  const QStringList command = ChildCommandLine("LogWriterChild", {"CopyFile 1 , src:/a%b"});
  child.start(command.first(), command.mid(1));
  ASSERT_TRUE(child.waitForFinished(30000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0);
  const QString stderrText = QString::fromUtf8(child.readAllStandardError());
  EXPECT_TRUE(
      QRegularExpression(R"(^\d\d/\d\d \d\d:\d\d CopyFile 1 , src:/a%b\r\n$)").match(stderrText).hasMatch())
      << stderrText.toStdString();
  EXPECT_EQ(ReadTestFile(blocked), "not a folder");
}

// Opening a FIFO for writing with no reader blocks by default, so this returns only if the logger
// does not wait on the pipe.
TEST_F(SetupLogTest, APipeInPlaceOfTheLogDoesNotStopTheProgram) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(LogPath()).constData(), 0600), 0);
  WriteSetupLog(QStringLiteral("Switch Step:1"));
  EXPECT_TRUE(QFileInfo(LogPath()).exists());
}

// The installer often runs as root and the desktop belongs to the user: a link planted
// under the log's name must not make it append to the file the link names.
TEST_F(SetupLogTest, ALinkInPlaceOfTheLogIsNotWrittenThrough) {
  const QString victim = m_env.Path("victim/passwd");
  const QByteArray original = "root:x:0:0::/root:/bin/sh\n";
  const struct {
    const char* what;
    std::function<bool()> plant;
  } cases[] = {
      {"link to a file", [&] { return QFile::link(victim, LogPath()); }},
      {"link to a missing file", [&] { return QFile::link(m_env.Path("victim/new"), LogPath()); }},
      {"second name of a file",
       [&] {
         return ::link(QFile::encodeName(victim).constData(), QFile::encodeName(LogPath()).constData()) == 0;
       }},
  };
  // The plants are a symbolic link to an existing file, one to a missing file that must not be
  // created, and a hard link, a regular file with a second name. The victim must stay unchanged
  // every time.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteTestFile(victim, original));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(LogPath()).path()));
    ASSERT_TRUE(c.plant());
    WriteSetupLog(QStringLiteral("Switch Step:1"));
    EXPECT_EQ(ReadTestFile(victim), original);
    EXPECT_FALSE(QFileInfo::exists(m_env.Path("victim/new")));
    ASSERT_TRUE(QFile::remove(LogPath()));
  }
}

// Two separate runs append to the same trace in order. Splitting on CRLF leaves an empty element
// after the final line end, hence four parts for three lines.
TEST_F(SetupLogTest, TwoProgramsAppendToOneTraceInOrder) {
  EXPECT_EQ(RunChild("LogWriterChild", {"Install 1", "Install 2"}), 0);
  EXPECT_EQ(RunChild("LogWriterChild", {"Uninstall 1"}), 0);
  const QStringList lines = LogText(ReadTestFile(LogPath())).split("\r\n");
  ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
  const char* const expected[] = {"Install 1", "Install 2", "Uninstall 1"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(QRegularExpression(QString(R"(^\d\d/\d\d \d\d:\d\d %1$)").arg(expected[i]))
                    .match(lines[i])
                    .hasMatch())
        << lines[i].toStdString();
  }
  EXPECT_EQ(lines[3], "");
}
