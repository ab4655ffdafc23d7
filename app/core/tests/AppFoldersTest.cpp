/*
 * Checks that EnsureAppDataFolder turns a name wrapped in backslashes into a forward-slash folder
 * below the application data folder, creates that folder, and makes it the DataFolder.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "app/core/AppFolders.h"
#include "common/platform/KnownFolders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

using AppFoldersTest = IsolatedTest;

TEST_F(AppFoldersTest, DataFolderIsCreatedBelowTheApplicationData) {
  const QString data = EnsureAppDataFolder("\\TarvikWenlo\\");
  EXPECT_EQ(data, platform::AppDataFolder() + "TarvikWenlo/");
  EXPECT_TRUE(QFileInfo(data).isDir());
  EXPECT_EQ(DataFolder(), data);
}

}  // namespace
