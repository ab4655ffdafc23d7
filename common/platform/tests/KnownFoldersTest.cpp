/*
 * Tests the known-folder lookups in the isolated environment, whose defaults place machine-wide
 * folders under machine/ of its root, as the expected paths show. ScopedEnv changes one
 * environment variable for a block and restores it afterwards, so tests can vary TARVIK_ROOT, the
 * XDG variables and TMPDIR without leaking. Machine-wide folders follow TARVIK_ROOT, even a
 * relative one. Without it, they depend on whether the effective user is root. Per-user folders
 * follow the XDG variables and fall back to the home folder when a value is relative, and every
 * folder returned ends with a slash.
 */
#include "common/platform/KnownFolders.h"

#include <QDir>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

#include <unistd.h>

namespace platform {
namespace {

// Sets or unsets one variable for the life of the object.
class ScopedEnv {
 public:
  // The old value is saved before any change; an unset variable reads as a null QByteArray.
  ScopedEnv(const char* name, const QString& value) : m_name(name), m_saved(qgetenv(name)) {
    // A null QString means "unset", which differs from setting the variable to an empty string.
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value.toUtf8());
    }
  }
  ~ScopedEnv() {
    // A null saved value means the variable was unset before, so it is unset again rather than
    // left set to an empty string.
    if (m_saved.isNull()) {
      qunsetenv(m_name);
    } else {
      qputenv(m_name, m_saved);
    }
  }
  // Not copyable: a copy would restore the variable a second time.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  QByteArray m_saved;
};

using KnownFolders = IsolatedTest;

struct MachineFolder {
  const char* name;
  QString (*folder)();
  // The folder name expected under the relocated root.
  const char* relocatedSub;
};

const MachineFolder kMachineFolders[] = {
    {"ProgramFiles", ProgramFilesFolder, "ProgramFiles"},
    {"CommonPrograms", CommonProgramsFolder, "CommonPrograms"},
    {"CommonDesktop", CommonDesktopFolder, "CommonDesktop"},
    {"System", SystemFolder, "System"},
    {"Registry", RegistryFolder, "Registry"},
};

TEST_F(KnownFolders, TarvikRootRelocatesEveryMachineWideFolder) {
  for (const MachineFolder& row : kMachineFolders) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.folder(), m_env.Path("machine/") + row.relocatedSub + "/");
  }
}

TEST_F(KnownFolders, RelativeTarvikRootStillGivesAbsoluteFolders) {
  const QString saved = QDir::currentPath();
  // A relative TARVIK_ROOT must resolve against the current folder at call time, so the current
  // folder is moved to the environment root and restored at the end.
  ASSERT_TRUE(QDir::setCurrent(m_env.Root()));
  ScopedEnv root("TARVIK_ROOT", "relative/root");
  for (const MachineFolder& row : kMachineFolders) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.folder(), m_env.Path("relative/root/") + row.relocatedSub + "/");
  }
  QDir::setCurrent(saved);
}

TEST_F(KnownFolders, WithoutTarvikRootMachineFoldersAreSystemOrPerUser) {
  ScopedEnv root("TARVIK_ROOT", QString());
  // As root, the folders are system paths. Otherwise they sit under the per-user data folder. The
  // desktop is per-user either way.
  if (geteuid() == 0) {
    EXPECT_EQ(ProgramFilesFolder(), "/opt/");
    EXPECT_EQ(RegistryFolder(), "/var/lib/tarvik/registry/");
    EXPECT_EQ(SystemFolder(), "/usr/local/lib/tarvik/");
    EXPECT_EQ(CommonProgramsFolder(), "/usr/local/share/applications/");
  } else {
    const QString data = m_env.Path("home/.local/share/");
    EXPECT_EQ(ProgramFilesFolder(), data + "tarvik/ProgramFiles/");
    EXPECT_EQ(RegistryFolder(), data + "tarvik/Registry/");
    EXPECT_EQ(SystemFolder(), data + "tarvik/System/");
    EXPECT_EQ(CommonProgramsFolder(), data + "applications/");
  }
  EXPECT_EQ(CommonDesktopFolder(), m_env.Path("home/Desktop/"));
}

TEST_F(KnownFolders, PerUserFoldersFollowXdgVariables) {
  EXPECT_EQ(AppDataFolder(), m_env.Path("home/.local/share/"));
  EXPECT_EQ(DesktopFolder(), m_env.Path("home/Desktop/"));
  EXPECT_EQ(TempFolder(), m_env.Path("tmp/"));
  EXPECT_EQ(RuntimeFolder(), m_env.Path("runtime/"));
  {
    ScopedEnv data("XDG_DATA_HOME", m_env.Path("elsewhere/data"));
    EXPECT_EQ(AppDataFolder(), m_env.Path("elsewhere/data/"));
  }
  // Relative values are not valid XDG folders and fall back to the home folder.
  ScopedEnv data("XDG_DATA_HOME", "relative/data");
  ScopedEnv tmp("TMPDIR", "relative/tmp");
  EXPECT_EQ(AppDataFolder(), m_env.Path("home/.local/share/"));
  // A relative TMPDIR falls back to /tmp/, not to the home folder.
  EXPECT_EQ(TempFolder(), "/tmp/");
}

TEST_F(KnownFolders, DesktopComesFromUserDirsFileThenHome) {
  ScopedEnv desktop("XDG_DESKTOP_DIR", QString());
  EXPECT_EQ(DesktopFolder(), m_env.Path("home/Desktop/"));
  // With XDG_DESKTOP_DIR unset, the desktop comes from user-dirs.dirs with $HOME expanded, and
  // only the desktop line is used.
  ASSERT_TRUE(WriteTestFile(m_env.Path("home/.config/user-dirs.dirs"),
                            "# written by xdg-user-dirs-update\n"
                            "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"));
  EXPECT_EQ(DesktopFolder(), m_env.Path("home/Schreibtisch/"));
}

TEST_F(KnownFolders, RuntimeFolderFallsBackToPerUserTempFolder) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", QString());
  // The fallback folder's name carries the effective user ID.
  EXPECT_EQ(RuntimeFolder(), m_env.Path(QStringLiteral("tmp/tarvik-%1/").arg(geteuid())));
}

TEST(NativePath, TurnsBackslashesIntoSlashes) {
  const struct {
    QString in;
    QString out;
  } rows[] = {
      {"Skins\\1366x768\\Main.jpg", "Skins/1366x768/Main.jpg"},
      {"\\TarvikWenlo\\", "/TarvikWenlo/"},
      {"already/native", "already/native"},
      {"", ""},
  };
  for (const auto& row : rows) {
    // Only backslashes change; slashes and the empty string pass through as they are.
    EXPECT_EQ(NativePath(row.in), row.out);
  }
}

}  // namespace
}  // namespace platform
