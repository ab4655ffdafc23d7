/*
 * ReadSoftwareVersion takes SW_VERSION under SKINS/INFO from the Skins.xml directly in the given
 * folder, and gives an empty text when the file or the element is missing.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"
#include "app/core/SoftwareVersion.h"
#include "tests/support/TestEnvironment.h"

namespace {

using SoftwareVersion = IsolatedTest;

// The fixture's m_env gives each test its own folder, so the file starts out missing.
TEST_F(SoftwareVersion, ReadsTheVersionFromSkinsXmlBesideTheProgram) {
  const QString folder = m_env.Path("app/");
  EXPECT_EQ(ReadSoftwareVersion(folder), "");
  ASSERT_TRUE(WriteTestFile(folder + "Skins.xml", "<SKINS><INFO><TITLE>x</TITLE></INFO></SKINS>"));
  EXPECT_EQ(ReadSoftwareVersion(folder), "");
  ASSERT_TRUE(
      WriteTestFile(folder + "Skins.xml", "<SKINS><INFO><SW_VERSION>1.2</SW_VERSION></INFO></SKINS>"));
  EXPECT_EQ(ReadSoftwareVersion(folder), "1.2");
  // The copy under Skins/ is not the one read.
  ASSERT_TRUE(
      WriteTestFile(folder + "Skins/Skins.xml", "<SKINS><INFO><SW_VERSION>9</SW_VERSION></INFO></SKINS>"));
  EXPECT_EQ(ReadSoftwareVersion(folder), "1.2");
}

}  // namespace
