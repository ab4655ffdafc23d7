/*
 * Tests the folder helpers in an isolated environment. Deleting a tree must get past read-only
 * entries, remove links without following them, and refuse the root, the home folder and the
 * platform folders. Creating a tree must accept backslash separators and folders that already
 * exist. A private folder must come out closed to others, and links, files and open folders must
 * be refused. ConfinedPath must reject any relative path that would leave its base.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/platform/FolderTree.h"
#include "common/platform/KnownFolders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

class FolderTreeTest : public IsolatedTest {
 protected:
  QString Make(const QString& relative, const QByteArray& bytes = "x") {
    const QString path = m_env.Path(relative);
    EXPECT_TRUE(WriteTestFile(path, bytes));
    return path;
  }
};

TEST_F(FolderTreeTest, DeletesNestedTreesWithReadOnlyEntries) {
  Make("tree/a.txt");
  const QString readOnly = Make("tree/sub/locked.txt");
  QFile::setPermissions(readOnly, QFile::ReadOwner);
  Make("tree/closed/inner.txt");
  // Deleting must get past a folder whose owner has no write permission on it.
  QFile::setPermissions(m_env.Path("tree/closed"), QFile::ReadOwner | QFile::ExeOwner);

  EXPECT_TRUE(DeleteFolderTree(m_env.Path("tree")));
  EXPECT_FALSE(QFileInfo::exists(m_env.Path("tree")));
  // Deleting a tree that is already gone returns false.
  EXPECT_FALSE(DeleteFolderTree(m_env.Path("tree")));
}

TEST_F(FolderTreeTest, RemovesLinksWithoutFollowingThem) {
  const QString outsideFile = Make("outside/keep.txt");
  Make("tree/own.txt");
  ASSERT_TRUE(QFile::link(m_env.Path("outside"), m_env.Path("tree/to-outside")));
  ASSERT_TRUE(QFile::link(outsideFile, m_env.Path("tree/file-link")));
  ASSERT_TRUE(QFile::link(m_env.Path("outside"), m_env.Path("tree-link")));

  // Only the link is removed; the folder it leads to keeps its file.
  EXPECT_TRUE(DeleteFolderTree(m_env.Path("tree-link")));
  EXPECT_FALSE(QFileInfo(m_env.Path("tree-link")).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(outsideFile));

  // A trailing slash is accepted. The links inside the tree go with it, and the files they lead to
  // survive.
  EXPECT_TRUE(DeleteFolderTree(m_env.Path("tree/")));
  EXPECT_FALSE(QFileInfo::exists(m_env.Path("tree")));
  EXPECT_TRUE(QFileInfo::exists(outsideFile));
}

TEST_F(FolderTreeTest, RefusesTheRootTheHomeAndThePlatformFolders) {
  const QString home = QDir::homePath();
  Make("home/keep.txt");
  // The home folder is refused in every spelling, including a trailing slash and "Desktop/..",
  // which resolves back to it. The empty path is refused too.
  const QString refused[] = {
      "/",
      home,
      home + "/",
      home + "/Desktop/..",
      m_env.Root(),  // holds the home folder
      AppDataFolder(),
      TempFolder(),
      CommonProgramsFolder(),
      CommonDesktopFolder(),
      ProgramFilesFolder(),
      RegistryFolder(),
      "",
  };
  for (const QString& path : refused) {
    // An empty path has no folder of its own, so the root is made instead.
    QDir().mkpath(path.isEmpty() ? m_env.Root() : path);
    EXPECT_FALSE(DeleteFolderTree(path)) << path.toStdString();
    EXPECT_TRUE(IsProtectedFolder(path)) << path.toStdString();
    if (!path.isEmpty()) {
      EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
    }
  }
  EXPECT_TRUE(QFileInfo::exists(m_env.Path("home/keep.txt")));
  // Only the platform folders themselves are protected, not folders inside them.
  EXPECT_FALSE(IsProtectedFolder(ProgramFilesFolder() + "Tarvik"));
  EXPECT_FALSE(IsProtectedFolder(CommonProgramsFolder() + "Tarvik/Tarvik Wenlo/"));

  // A link that leads to a refused folder is itself removable; the folder stays.
  ASSERT_TRUE(QFile::link(home, m_env.Path("tmp/home-link")));
  // The link sits under tmp; removing it leaves the home folder's file in place.
  EXPECT_TRUE(DeleteFolderTree(m_env.Path("tmp/home-link")));
  EXPECT_TRUE(QFileInfo::exists(m_env.Path("home/keep.txt")));
}

TEST_F(FolderTreeTest, CreatesMissingParents) {
  const QString deep = m_env.Path("tmp/a/b/c/");
  EXPECT_TRUE(CreateFolderTree(deep));
  EXPECT_TRUE(QFileInfo(deep).isDir());
  EXPECT_TRUE(CreateFolderTree(deep));
  // Backslashes count as separators, and a trailing one is allowed.
  EXPECT_TRUE(CreateFolderTree(m_env.Path("tmp\\x\\y\\")));
  EXPECT_TRUE(QFileInfo(m_env.Path("tmp/x/y")).isDir());
}

TEST_F(FolderTreeTest, PrivateFolderIsMadeClosedAndRefusedWhenOpenOrALink) {
  const QString made = m_env.Path("tmp/private");
  ASSERT_TRUE(EnsurePrivateFolder(made));
  // Checks that group read, other execute and other write are all cleared. A second call on the
  // folder it made succeeds.
  EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::ExeOther | QFile::WriteOther),
            QFileDevice::Permissions());
  EXPECT_TRUE(EnsurePrivateFolder(made));

  const QString open = m_env.Path("tmp/open");
  ASSERT_TRUE(QDir().mkpath(open));
  QFile::setPermissions(
      open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
  // A folder that others can read and enter is refused rather than tightened.
  EXPECT_FALSE(EnsurePrivateFolder(open));

  const QString link = m_env.Path("tmp/link");
  ASSERT_TRUE(QFile::link(made, link));
  EXPECT_FALSE(EnsurePrivateFolder(link));
  EXPECT_FALSE(EnsurePrivateFolder(Make("tmp/file")));
}

// Separators, "." and doubled slashes are normalised under the base. An empty result stands for
// refusal: absolute paths, any escape through "..", and anything that resolves to the base itself,
// such as ".", "" or "a/..".
TEST(ConfinedPath, RefusesWhatWouldLeaveTheBase) {
  const struct {
    const char* relative;
    const char* path;
  } cases[] = {
      {"Vendor\\Tool", "/b/Vendor/Tool"},
      {"Tool.desktop", "/b/Tool.desktop"},
      {"./a//b/", "/b/a/b"},
      {"..", ""},
      {"../x", ""},
      {"a/../../x", ""},
      {"/etc/passwd", ""},
      {"\\etc", ""},
      {".", ""},
      {"", ""},
      {"a/..", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConfinedPath("/b/", c.relative), c.path) << c.relative;
  }
}

}  // namespace
}  // namespace platform
