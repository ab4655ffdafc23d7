/*
 * Exercises wenlo's reg subcommands as separate processes and checks what they write through
 * platform::RegistryStore. Roots may be spelled in full or short, and roots, keys and value names
 * may be in any case. query lists a key's values as name, type and data separated by tabs, or
 * prints the data of one value. A missing key or value exits with 1, a malformed request with 2,
 * and a damaged store file with 1, and none of these change what is stored.
 */
#include <gtest/gtest.h>

#include "cli/tests/WenloRunner.h"
#include "common/platform/RegistryStore.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::RegistryStore;
using platform::RegRoot;
using platform::RegValue;

const QString kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool";

using RegCommands = IsolatedTest;

TEST_F(RegCommands, SetQueryAndDeleteValues) {
  EXPECT_EQ(Wenlo({"reg", "set", kKey, "DisplayName", "Tool \"X\"; v2"}).exitCode, 0);
  // 0x821C is 8·4096 + 2·256 + 1·16 + 12 = 33308, the number read back through RegistryStore
  // below.
  EXPECT_EQ(Wenlo({"reg", "set", kKey, "EstimatedSize", "0x821C", "--dword"}).exitCode, 0);
  // A lower-case root and path address the same key as kKey, and --dword may also come before the
  // data.
  EXPECT_EQ(Wenlo({"reg", "set", "hklm\\software\\microsoft\\windows\\currentversion\\uninstall\\tool",
                   "NoModify", "--dword", "1"})
                .exitCode,
            0);
  // An empty value name sets the key's default value, which query shows as (Default).
  EXPECT_EQ(Wenlo({"reg", "set", kKey, "", "default data"}).exitCode, 0);

  const WenloRun list = Wenlo({"reg", "query", kKey});
  EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
  // DWORD data is printed as 0x and eight lower-case hex digits, whatever form it was set in.
  EXPECT_EQ(list.out,
            "DisplayName\tREG_SZ\tTool \"X\"; v2\n"
            "EstimatedSize\tREG_DWORD\t0x0000821c\n"
            "NoModify\tREG_DWORD\t0x00000001\n"
            "(Default)\tREG_SZ\tdefault data\n");
  EXPECT_EQ(Wenlo({"reg", "query", kKey, "displayname"}).out, "Tool \"X\"; v2\n");
  EXPECT_EQ(Wenlo({"reg", "query", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool\\",
                   "NoModify"})
                .out,
            "0x00000001\n");

  // What wenlo writes is what the programs read.
  RegValue value;
  ASSERT_TRUE(RegistryStore()
                  .QueryValue(RegRoot::LocalMachine,
                              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool",
                              "EstimatedSize", &value)
                  .Ok());
  EXPECT_EQ(value.dwordData, 33308u);

  EXPECT_EQ(Wenlo({"reg", "delete", kKey, "DisplayName"}).exitCode, 0);
  EXPECT_EQ(Wenlo({"reg", "query", kKey, "DisplayName"}).exitCode, 1);
  // Deleting a key removes everything below it, so the Tool key under it is gone as well.
  EXPECT_EQ(Wenlo({"reg", "delete", "HKLM\\SOFTWARE\\Microsoft"}).exitCode, 0);
  const WenloRun gone = Wenlo({"reg", "query", kKey});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_TRUE(gone.out.isEmpty());
  EXPECT_TRUE(gone.err.contains("does not exist")) << gone.err.toStdString();
}

TEST_F(RegCommands, MissingKeysAndValuesExitWithOne) {
  ASSERT_EQ(Wenlo({"reg", "set", "HKCU\\Software\\A", "v", "x"}).exitCode, 0);
  const struct {
    const char* what;
    QStringList args;
  } rows[] = {
      {"query missing key", {"reg", "query", "HKCU\\Software\\B"}},
      {"query missing value", {"reg", "query", "HKCU\\Software\\A", "w"}},
      {"query in the other root", {"reg", "query", "HKLM\\Software\\A"}},
      {"delete missing value", {"reg", "delete", "HKCU\\Software\\A", "w"}},
      {"delete missing key", {"reg", "delete", "HKCU\\Software\\B"}},
  };
  // The value v exists only in HKCU\Software\A, so each row misses a key, a value or the root;
  // each must exit with 1 and say why on standard error.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const WenloRun run = Wenlo(row.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.isEmpty());
  }
}

TEST_F(RegCommands, BadInputIsRefusedAndChangesNothing) {
  // n is set to 7 first, so the end can show that no refused request changed it.
  ASSERT_EQ(Wenlo({"reg", "set", "HKLM\\K", "n", "7", "--dword"}).exitCode, 0);
  const struct {
    const char* what;
    QStringList args;
  } rows[] = {
      {"negative number", {"reg", "set", "HKLM\\K", "n", "-1", "--dword"}},
      {"too large", {"reg", "set", "HKLM\\K", "n", "4294967296", "--dword"}},
      {"hex too long", {"reg", "set", "HKLM\\K", "n", "0x100000000", "--dword"}},
      {"bare 0x", {"reg", "set", "HKLM\\K", "n", "0x", "--dword"}},
      {"trailing letters", {"reg", "set", "HKLM\\K", "n", "12a", "--dword"}},
      {"blank", {"reg", "set", "HKLM\\K", "n", " 12", "--dword"}},
      {"empty", {"reg", "set", "HKLM\\K", "n", "", "--dword"}},
      {"unknown root", {"reg", "set", "HKEY_CLASSES_ROOT\\.htm", "n", "x"}},
      {"no root", {"reg", "query", "SOFTWARE\\K"}},
      {"too few words", {"reg", "set", "HKLM\\K", "n"}},
      {"too many words", {"reg", "query", "HKLM\\K", "n", "extra"}},
      {"the whole root", {"reg", "delete", "HKLM"}},
  };
  // Each refused form exits with 2: DWORD data that is not a bare decimal or 0x-prefixed number of
  // at most 32 bits, a root that is unsupported or absent, the wrong number of words, or deleting
  // a whole root.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const WenloRun run = Wenlo(row.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(run.err.isEmpty());
  }
  EXPECT_EQ(Wenlo({"reg", "query", "HKLM\\K"}).out, "n\tREG_DWORD\t0x00000007\n");
  // 4294967295 is 2^32 − 1, the largest value that fits, one below the refused 4294967296.
  EXPECT_EQ(Wenlo({"reg", "set", "HKLM\\K", "n", "4294967295", "--dword"}).exitCode, 0);
  EXPECT_EQ(Wenlo({"reg", "query", "HKLM\\K", "n"}).out, "0xffffffff\n");
}

TEST_F(RegCommands, DamagedStoreIsNamedAndLeftAlone) {
  const QString file = RegistryStore().StoreFile(RegRoot::LocalMachine);
  const QByteArray damaged = "{ this is not a registry";
  ASSERT_TRUE(WriteTestFile(file, damaged));
  // A store file that does not parse makes query, set and delete each fail with 1 and name that
  // file in the message, and its bytes stay untouched.
  for (const QStringList& args :
       {QStringList{"reg", "query", "HKLM\\K"}, QStringList{"reg", "set", "HKLM\\K", "n", "x"},
        QStringList{"reg", "delete", "HKLM\\K"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const WenloRun run = Wenlo(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(file)) << run.err.toStdString();
  }
  EXPECT_EQ(ReadTestFile(file), damaged);
}

}  // namespace
