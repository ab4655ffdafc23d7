/*
 * Drives the ini subcommands of the built wenlo program as a separate process: set writes a value
 * into a file, creating the file and its section when needed, and get prints a stored value or an
 * optional fallback given as the last argument. Exit code 0 means success, 1 a missing value, a
 * missing file or folder, or a damaged file, and 2 a malformed request. A refused request leaves
 * the file byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"
#include "cli/tests/WenloRunner.h"

namespace {

using IniCommands = IsolatedTest;

TEST_F(IniCommands, SetThenGetValues) {
  const QString file = m_env.Path("uninsTarvik Wenlo.dat");
  EXPECT_EQ(Wenlo({"ini", "set", file, "File", "0", "/opt/Tarvik Wenlo/Tarvik Wenlo"}).exitCode, 0);
  EXPECT_EQ(Wenlo({"ini", "set", file, "File", "NUM", "1"}).exitCode, 0);
  // Both keys land in one [File] section, in the order they were set, with "\n" line ends.
  EXPECT_EQ(ReadTestFile(file), "[File]\n0=/opt/Tarvik Wenlo/Tarvik Wenlo\nNUM=1\n");

  const struct {
    QStringList args;
    int exitCode;
    const char* out;
  } cases[] = {
      {{"file", "num"}, 0, "1\n"},      {{"File", "0", "fallback"}, 0, "/opt/Tarvik Wenlo/Tarvik Wenlo\n"},
      {{"Path", "NUM", "0"}, 0, "0\n"}, {{"Path", "NUM", ""}, 0, "\n"},
      {{"Path", "NUM"}, 1, ""},
  };
  // Section and key match without regard to case. The last argument is printed only when the value
  // is missing, even when it is empty, and without it a missing value exits with 1.
  for (const auto& c : cases) {
    const WenloRun run = Wenlo(QStringList{"ini", "get", file} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_EQ(run.out, c.out) << c.args.join(' ').toStdString();
  }
  EXPECT_EQ(Wenlo({"ini", "get", m_env.Path("missing.dat"), "File", "NUM"}).exitCode, 1);
}

TEST_F(IniCommands, BadRequestsFailWithAMessageAndChangeNothing) {
  const QString file = m_env.Path("list.dat");
  const QByteArray original = "[File]\nNUM=1\n";
  ASSERT_TRUE(WriteTestFile(file, original));
  ASSERT_TRUE(WriteTestFile(m_env.Path("damaged.dat"), "[File]\n\xFF\xFE\xC3(\n"));
  const struct {
    QStringList args;
    int exitCode;
  } cases[] = {
      {{"ini", "set", file, "File", "1", "two\nlines"}, 2},
      {{"ini", "set", file, "", "1", "v"}, 2},
      {{"ini", "set", file, "File", "a=b", "v"}, 2},
      {{"ini", "set", m_env.Path("damaged.dat"), "File", "1", "v"}, 1},
      {{"ini", "set", m_env.Path("no folder/list.dat"), "File", "1", "v"}, 1},
      {{"ini", "set", file, "File", "1"}, 2},
      {{"ini", "get", file, "File"}, 2},
  };
  for (const auto& c : cases) {
    const WenloRun run = Wenlo(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_FALSE(run.err.isEmpty()) << c.args.join(' ').toStdString();
  }
  EXPECT_EQ(ReadTestFile(file), original);
}

}  // namespace
