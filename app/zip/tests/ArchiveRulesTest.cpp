/*
 * Checks the rules the zip reader applies to item headers: how a stored name becomes a path that
 * stays below its folder, how a name is escaped for display, how external attributes become file
 * attributes, and how DOS and Unix times become 100-nanosecond ticks counted from 1601. It also
 * covers how extended timestamp fields override those times. Each test is a table; a failing row
 * is named by streaming its input or label.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "app/zip/ArchiveRules.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ZipFixture.h"

namespace {

TEST(SanitizeArchiveName, KeepsEveryNameInsideItsFolder) {
  // Drive prefixes, leading slashes and ".." levels are removed with either separator, and a ".."
  // with nothing left to climb is dropped: "a/../../x" ends as "x". Surviving backslashes stay
  // backslashes, and segments that merely contain dots ("...", "a..b") are kept.
  const std::pair<const char*, const char*> cases[] = {
      {"dir/file.txt", "dir/file.txt"},
      {"../../evil.exe", "evil.exe"},
      {"../x", "x"},
      {"..\\x", "x"},
      {"..", ""},
      {"a/../../x", "x"},
      {"a\\..\\..\\x", "x"},
      {"/abs/file", "abs/file"},
      {"//x/y", "x/y"},
      {"\\\\server\\share\\x", "server\\share\\x"},
      {"C:\\x", "x"},
      {"C:\\a\\..\\b\\c.txt", "b\\c.txt"},
      {"C:/../../x", "x"},
      {"a/..\\b", "b"},
      {"a\\../b", "b"},
      {"...\\x", "...\\x"},
      {"a..b/c", "a..b/c"},
  };
  for (const auto& [stored, sanitised] : cases) {
    EXPECT_EQ(SanitizeArchiveName(stored), QString(sanitised)) << stored;
  }
}

TEST(EscapeControlCharacters, ShowsWhatANameHoldsAndNeverDrivesTheTerminal) {
  const std::pair<QString, const char*> cases[] = {
      {"plain/name.txt", "plain/name.txt"},
      {QString("a.sh") + QChar(0) + ".txt", "a.sh\\x00.txt"},
      {"tab\there\nnext", "tab\\x09here\\x0anext"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {QString("del") + QChar(0x7f) + QChar(0x9b), "del\\x7f\\x9b"},
      {QString("right") + QChar(0x202e) + "txt.exe", "right\\u202etxt.exe"},
      {"C:\\pkg\\x", "C:\\\\pkg\\\\x"},
      {QString::fromUtf16(u"caf\u00e9 \U0001F600"), "caf\xc3\xa9 \xf0\x9f\x98\x80"},
  };
  for (const auto& [name, shown] : cases) {
    EXPECT_EQ(EscapeControlCharacters(name), QString::fromUtf8(shown)) << shown;
  }
}

TEST(ArchiveAttributes, FollowTheHostThatMadeTheItem) {
  // The upper byte of versionMadeBy picks the host. For hosts 0, 0x0b, 0x0e and 7, only the low
  // byte of the external attributes is kept. For Unix (3), the mode in the upper 16 bits decides
  // and DOS bits are ignored: 0x20 always, plus 0x01 when the mode has no write bit, plus 0x10 for
  // a folder.
  const struct {
    const char* name;
    quint32 versionMadeBy;
    quint32 external;
    quint32 attributes;
  } cases[] = {
      {"dos read-only hidden", 0x0014, 0x23, 0x23},
      {"dos directory", 0x0014, 0x10, 0x10},
      {"ntfs system, high bits ignored", 0x0b14, 0xffff0004, 0x04},
      {"vfat keeps low byte", 0x0e14, 0x21, 0x21},
      {"host 7 keeps low byte", 0x0714, 0x01, 0x01},
      {"unix 0644 file", 0x0314, 0100644u << 16, 0x20},
      {"unix 0444 file", 0x0314, 0100444u << 16, 0x21},
      {"unix 0755 directory", 0x0314, 040755u << 16, 0x30},
      {"unix ignores dos bits", 0x0314, (0100644u << 16) | 0x07, 0x20},
      {"other host without mode", 0x1314, 0, 0x21},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArchiveAttributes(c.versionMadeBy, c.external), c.attributes) << c.name;
  }
}

TEST(DosTimeToFileTime, ReadsTheFieldsAsLocalTime) {
  const QByteArray saved = qgetenv("TZ");
  qputenv("TZ", "CET-1");  // one hour east of UTC all year
  // 2024-05-17 13:17:30 local
  const quint64 time = DosTimeToFileTime(0x58B16A2F);
  // DOS fields carry no zone and are read as local time, so one hour east of UTC gives an instant
  // one hour earlier.
  EXPECT_EQ(FileTimeToUnixTime(time),
            QDateTime(QDate(2024, 5, 17), QTime(12, 17, 30), Qt::UTC).toSecsSinceEpoch());
  EXPECT_EQ(DosTimeToFileTime(0x00000000), 0u);  // month 0 is no date
  // Restores TZ, or unsets it if it was unset, so later tests see the original zone.
  saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", saved);
}

TEST(UnixTimeToFileTime, CountsFrom1601) {
  // One second before the Unix epoch is exactly 10,000,000 ticks fewer, so a tick is 100 ns.
  EXPECT_EQ(UnixTimeToFileTime(0), 116444736000000000ULL);
  EXPECT_EQ(UnixTimeToFileTime(-1), 116444735990000000ULL);
  EXPECT_EQ(FileTimeToUnixTime(UnixTimeToFileTime(1700000000)), 1700000000);
}

TEST(ApplyExtendedTimestamp, TakesTheTimesTheFlagsName) {
  const quint64 dos = 1;
  // Flag bits 1, 2 and 4 select modification, access and creation times, stored in that order. A
  // block promising more times than it holds keeps only those present, a block shorter than its
  // declared length applies nothing, and only the first timestamp block counts.
  const struct {
    const char* name;
    QByteArray extra;
    qint64 modified, accessed, created;  // -1: stays the DOS time
  } cases[] = {
      {"modification only", ExtendedTimestamp(1, {1000}), 1000, -1, -1},
      {"all three", ExtendedTimestamp(7, {1000, 2000, 3000}), 1000, 2000, 3000},
      {"access and creation", ExtendedTimestamp(6, {2000, 3000}), -1, 2000, 3000},
      {"after another block", QByteArray("\x01\x00\x02\x00xy", 6) + ExtendedTimestamp(1, {5}), 5, -1, -1},
      {"first block wins", ExtendedTimestamp(1, {7}) + ExtendedTimestamp(1, {9}), 7, -1, -1},
      {"negative time", ExtendedTimestamp(1, {-86400}), -86400, -1, -1},
      {"flags promise more than the block holds", ExtendedTimestamp(1, {1000}).replace(4, 1, "\x07"), 1000,
       -1, -1},
      {"block longer than the field", ExtendedTimestamp(1, {1000}).left(7), -1, -1, -1},
      {"no timestamp", QByteArray("\x0a\x00\x00\x00", 4), -1, -1, -1},
      {"empty", QByteArray(), -1, -1, -1},
  };
  for (const auto& c : cases) {
    ArchiveEntry entry;
    entry.modificationTime = entry.accessTime = entry.creationTime = dos;
    ApplyExtendedTimestamp(c.extra, entry);
    // -1 means the seeded DOS value survived; any other value is that Unix second in ticks.
    const auto expect = [](qint64 seconds) { return seconds == -1 ? dos : UnixTimeToFileTime(seconds); };
    EXPECT_EQ(entry.modificationTime, expect(c.modified)) << c.name;
    EXPECT_EQ(entry.accessTime, expect(c.accessed)) << c.name;
    EXPECT_EQ(entry.creationTime, expect(c.created)) << c.name;
  }
}

}  // namespace
