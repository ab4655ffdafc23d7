/*
 * Tests FileSha256, which returns the lower-case hex SHA-256 of a file's contents or nullopt when
 * the path can't be read as a file, and CheckPackageDigest, which compares a file with the digest
 * listed for a package. An empty listed digest gives NotListed whatever the file; otherwise only
 * exactly 64 hex digits, in either case, matching a readable file give Matches. PackageSha256
 * picks the software digest for install and update and the firmware digest for firmware.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "app/core/PackageDigest.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

// Found by GoogleTest beside the enum, so that failures name the result.
static void PrintTo(DigestCheck check, std::ostream* os) {
  // The order must follow the enum's values, because the enum cast to int is the index.
  static const char* const names[] = {"NotListed", "Matches", "Mismatch"};
  *os << names[int(check)];
}

namespace {

// Test vectors of the SHA-256 standard (FIPS 180-2): "abc", and one million "a",
// which is read in many pieces.
const char kAbcSha256[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char kMillionASha256[] = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

class PackageDigestTest : public IsolatedTest {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_env.Path(name);
    EXPECT_TRUE(WriteTestFile(path, bytes));
    return path;
  }
};

TEST_F(PackageDigestTest, HashesWholeFilesPieceByPiece) {
  EXPECT_EQ(FileSha256(Write("abc", "abc")), QByteArray(kAbcSha256));
  EXPECT_EQ(FileSha256(Write("million", QByteArray(1000000, 'a'))), QByteArray(kMillionASha256));
  EXPECT_EQ(FileSha256(Write("empty", "")),
            QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  // A missing file and a folder both give nullopt, not the digest of empty contents.
  EXPECT_EQ(FileSha256(m_env.Path("missing")), std::nullopt);
  ASSERT_TRUE(QDir().mkpath(m_env.Path("folder")));
  EXPECT_EQ(FileSha256(m_env.Path("folder")), std::nullopt);
}

TEST_F(PackageDigestTest, ChecksAFileAgainstTheListedDigest) {
  const QString package = Write("Setup.zip", "abc");
  QString oneDigitOff = kAbcSha256;
  // Changes the last digit from 'd' to 'e', keeping the length and the hex form.
  oneDigitOff[63] = u'e';
  ASSERT_TRUE(QDir().mkpath(m_env.Path("folder")));
  const struct {
    const char* name;
    QString file;
    QString expected;
    DigestCheck result;
  } cases[] = {
      {"nothing listed", package, "", DigestCheck::NotListed},
      {"nothing listed, no file either", m_env.Path("missing"), "", DigestCheck::NotListed},
      {"lower case", package, kAbcSha256, DigestCheck::Matches},
      {"upper case", package, QString(kAbcSha256).toUpper(), DigestCheck::Matches},
      {"one digit off", package, oneDigitOff, DigestCheck::Mismatch},
      {"63 digits", package, QString(kAbcSha256).left(63), DigestCheck::Mismatch},
      {"65 digits", package, QString(kAbcSha256) + "0", DigestCheck::Mismatch},
      {"not hexadecimal", package, QString(kAbcSha256).replace(0, 1, "g"), DigestCheck::Mismatch},
      {"with a prefix", package, QString("sha256:") + kAbcSha256, DigestCheck::Mismatch},
      {"blank inside", package, QString(kAbcSha256).replace(10, 1, " "), DigestCheck::Mismatch},
      {"file missing", m_env.Path("missing"), kAbcSha256, DigestCheck::Mismatch},
      {"a folder, not a file", m_env.Path("folder"), kAbcSha256, DigestCheck::Mismatch},
  };
  // Length, prefixes, blanks and non-hex digits are not forgiven: anything but exactly 64 hex
  // digits that match is a Mismatch, as is a listed digest whose file can't be read.
  for (const auto& c : cases) {
    EXPECT_EQ(CheckPackageDigest(c.file, c.expected), c.result) << c.name;
  }
}

TEST(PackageSha256, PicksTheDigestOfThePackageTheModeUses) {
  DEVICE_INFO d{};
  SetDeviceText(d.szSoftwareSha256, u"soft");
  SetDeviceText(d.szFirmwareSha256, u"firm");
  EXPECT_EQ(PackageSha256(d, PackageMode::Install), "soft");
  // Update uses the software digest, as it downloads the same package as install.
  EXPECT_EQ(PackageSha256(d, PackageMode::Update), "soft");
  EXPECT_EQ(PackageSha256(d, PackageMode::Firmware), "firm");
}

}  // namespace
