/*
 * Tests UninstallList, which reads and writes the [File] and [Path] records of an uninstall list.
 * Read collects keys 0 to NUM-1 in numeric order, skips gaps and ignores records beyond the count.
 * Records are added in memory, Flush puts them into the file and WriteCounts adds the NUM lines
 * after them. A failed Flush sets LastError.
 */
#include <gtest/gtest.h>

#include "common/UninstallList.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

class UninstallListTest : public IsolatedTest {};

// Only plain decimal keys count, so '01' and '+1' are skipped. A huge NUM must not slow the read,
// and a negative or missing NUM gives nothing. NUM is read like ReadInt, so text after its digits
// is ignored.
TEST_F(UninstallListTest, ReadsTheNumberedRecordsBelowTheirCount) {
  const struct {
    const char* what;
    const char* text;
    QStringList files;
  } cases[] = {
      {"in order", "[File]\nNUM=2\n1=/b\n0=/a\n", {"/a", "/b"}},
      {"beyond NUM ignored", "[File]\nNUM=1\n0=/a\n1=/left-from-before\n", {"/a"}},
      {"no NUM", "[File]\n0=/a\n", {}},
      {"gaps left out", "[File]\nNUM=4\n0=/a\n3=/d\n", {"/a", "/d"}},
      {"first of a key counts", "[File]\nNUM=1\n0=/a\n0=/b\n", {"/a"}},
      {"only plain numbers", "[File]\nNUM=3\n01=/x\n+1=/y\n2=/c\n", {"/c"}},
      {"a huge count costs nothing", "[File]\nNUM=99999999999999\n5=/f\n", {"/f"}},
      {"negative count", "[File]\nNUM=-3\n0=/a\n", {}},
      {"count with trailing text", "[file]\nnum=2 files\n0=/a\n1=/b\n", {"/a", "/b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = m_env.Path("list.dat");
    ASSERT_TRUE(WriteTestFile(path, c.text));
    EXPECT_EQ(UninstallList::Read(path).files, c.files);
  }
  EXPECT_TRUE(UninstallList::Read(m_env.Path("missing.dat")).files.isEmpty());
}

// Before Flush the file holds no records. After it, each section is numbered from 0, and
// WriteCounts appends NUM as the last line of each section.
TEST_F(UninstallListTest, RecordsReachTheFileAtFlushAndCountsAtTheEnd) {
  UninstallList list(m_env.Path("list.dat"));
  list.AddFolder("/opt/p/Skins/");
  list.AddFile("/opt/p/Skins/a.jpg");
  list.AddFile("/opt/p/b");
  EXPECT_TRUE(UninstallList::Read(list.Path()).files.isEmpty());
  ASSERT_TRUE(list.Flush());
  ASSERT_TRUE(list.WriteCounts());
  EXPECT_EQ(list.FileCounter(), 2);
  EXPECT_EQ(list.PathCounter(), 1);
  EXPECT_EQ(ReadTestFile(list.Path()),
            "[Path]\n0=/opt/p/Skins/\nNUM=1\n[File]\n0=/opt/p/Skins/a.jpg\n1=/opt/p/b\nNUM=2\n");

  // A list that cannot be written keeps its records for the next try.
  UninstallList blocked(m_env.Path("folder/"));
  // A file inside makes the path ending in '/' a real folder, so Flush must fail and LastError
  // must explain why.
  ASSERT_TRUE(WriteTestFile(m_env.Path("folder/inside"), "x"));
  blocked.AddFile("/opt/p/c");
  EXPECT_FALSE(blocked.Flush());
  EXPECT_FALSE(blocked.LastError().isEmpty());
}

}  // namespace
