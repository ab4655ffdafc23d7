/*
 * Tests "catalog keygen", "catalog sign" and "catalog verify" by running wenlo on files under
 * m_env. SetUp makes a fresh key pair and a one-record catalog for each test. SignCatalog passes
 * any extra options between the key and the catalog. VerifyCatalog checks against a key file and
 * uses a state file of accepted serials unless bState is false, which is what lets verify refuse a
 * lower serial.
 */
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "cli/tests/WenloRunner.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

const QByteArray kCatalog = "Mouse,2516,27,0,Mouse,MouseKey,1.10\r\n";

class CatalogSigningCommands : public IsolatedTest {
 protected:
  void SetUp() override {
    // keygen takes the private key path first and the public key path second.
    ASSERT_EQ(Wenlo({"catalog", "keygen", Path("maker.key"), Path("maker.pub")}).exitCode, 0);
    ASSERT_TRUE(WriteTestFile(Path("site/DeviceInfoList.csv"), kCatalog));
  }
  QString Path(const QString& name) const { return m_env.Path(name); }
  WenloRun SignCatalog(const QStringList& options = {}) {
    return Wenlo(QStringList{"catalog", "sign", "--key", Path("maker.key")} + options +
                 QStringList{Path("site/DeviceInfoList.csv")});
  }
  WenloRun VerifyCatalog(const QString& keys, bool bState = true) {
    QStringList args{"catalog", "verify", "--keys", keys};
    // Without --state no serial is compared, which the replay case uses to show that an older
    // signature still verifies.
    if (bState) {
      args << "--state" << Path("CatalogState.txt");
    }
    return Wenlo(args << Path("site/DeviceInfoList.csv"));
  }
};

TEST_F(CatalogSigningCommands, AFreshKeySignsWhatItsPublicKeyFileAccepts) {
  // Nobody but the owner may read the private key (Qt's "user" flags are the owner's here).
  EXPECT_EQ(QFile::permissions(Path("maker.key")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ReadUser | QFileDevice::WriteUser);
  const WenloRun signing = SignCatalog({"--serial", "20"});
  ASSERT_EQ(signing.exitCode, 0) << signing.err.toStdString();
  // The signature lands beside the catalog as a .sig file that starts with a fixed header line.
  EXPECT_TRUE(ReadTestFile(Path("site/DeviceInfoList.csv.sig")).startsWith("tarvik-catalog-signature 1\n"));

  const WenloRun accepted = VerifyCatalog(Path("maker.pub"));
  EXPECT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
  EXPECT_TRUE(accepted.out.startsWith("accepted: DeviceInfoList.csv serial 20"))
      << accepted.out.toStdString();
  // The accepted serial is written to the state file at the start of a line.
  EXPECT_TRUE(ReadTestFile(Path("CatalogState.txt")).contains("\n20 "));

  // A lower serial after 20 was recorded is a catalog played back.
  ASSERT_EQ(SignCatalog({"--serial", "19"}).exitCode, 0);
  const WenloRun replay = VerifyCatalog(Path("maker.pub"));
  EXPECT_EQ(replay.exitCode, 1);
  EXPECT_TRUE(replay.err.contains("serial 19 is lower than serial 20")) << replay.err.toStdString();
  EXPECT_EQ(VerifyCatalog(Path("maker.pub"), false).exitCode, 0);

  // The default serial is the time in seconds, far above 20.
  ASSERT_EQ(SignCatalog().exitCode, 0);
  EXPECT_EQ(VerifyCatalog(Path("maker.pub")).exitCode, 0);
}

TEST_F(CatalogSigningCommands, VerifySaysWhyItRefuses) {
  ASSERT_EQ(Wenlo({"catalog", "keygen", Path("other.key"), Path("other.pub")}).exitCode, 0);
  const struct {
    const char* name;
    QStringList signOptions;
    QByteArray served;  // empty: the signed catalog
    const char* keys;
    const char* reason;
  } cases[] = {
      {"expired", {"--expires", "0"}, {}, "maker.pub", "expired"},
      {"expired long ago", {"--expires", "-3"}, {}, "maker.pub", "expired"},
      {"changed catalog", {}, QByteArray(kCatalog).replace("1.10", "9.10"), "maker.pub", "SHA-256"},
      {"another maker's key", {}, {}, "other.pub", "not one of the listed keys"},
  };
  // An --expires of 0 and of -3 are both refused as expired; the changed case alters one version
  // so the SHA-256 check fails; other.pub lists only a key that did not sign.
  for (const auto& c : cases) {
    // Each case starts from the original catalog, so the changed-catalog case cannot carry into
    // the next.
    ASSERT_TRUE(WriteTestFile(Path("site/DeviceInfoList.csv"), kCatalog));
    ASSERT_EQ(SignCatalog(c.signOptions).exitCode, 0) << c.name;
    if (!c.served.isEmpty()) {
      ASSERT_TRUE(WriteTestFile(Path("site/DeviceInfoList.csv"), c.served));
    }
    const WenloRun run = VerifyCatalog(Path(c.keys));
    EXPECT_EQ(run.exitCode, 1) << c.name;
    EXPECT_TRUE(run.err.contains(c.reason)) << c.name << ": " << run.err.toStdString();
  }
  // With the signature file gone verify refuses as well.
  QFile::remove(Path("site/DeviceInfoList.csv.sig"));
  EXPECT_EQ(VerifyCatalog(Path("maker.pub")).exitCode, 1);
}

TEST_F(CatalogSigningCommands, AKeyFileLineThatIsNoKeyIsNamedAndTheOthersServe) {
  ASSERT_TRUE(WriteTestFile(Path("keys.txt"), "ed25519 broken\n" + ReadTestFile(Path("maker.pub"))));
  ASSERT_EQ(SignCatalog().exitCode, 0);
  const WenloRun run = VerifyCatalog(Path("keys.txt"));
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("line 1: the key is not 32 bytes in base64")) << run.err.toStdString();
}

TEST_F(CatalogSigningCommands, KeygenNeverOverwritesNorWritesIntoAProgramFolder) {
  const QByteArray key = ReadTestFile(Path("maker.key"));
  // maker.key exists from SetUp, so keygen refuses and the old key stays unchanged.
  EXPECT_EQ(Wenlo({"catalog", "keygen", Path("maker.key"), Path("new.pub")}).exitCode, 1);
  EXPECT_EQ(ReadTestFile(Path("maker.key")), key);
  // A folder holding a "Tarvik Wenlo" file and Keys/catalog-keys.txt is one keygen must not write
  // a key into.
  ASSERT_TRUE(WriteTestFile(Path("program/Tarvik Wenlo"), "program"));
  ASSERT_TRUE(WriteTestFile(Path("program/Keys/catalog-keys.txt"), ReadTestFile(Path("maker.pub"))));
  EXPECT_EQ(Wenlo({"catalog", "keygen", Path("program/Keys/maker.key"), Path("p.pub")}).exitCode, 1);
  EXPECT_FALSE(QFile::exists(Path("program/Keys/maker.key")));

  // sign without --key, an --expires that is not a number, a negative serial and verify without
  // --keys are all wrong calls.
  EXPECT_EQ(Wenlo({"catalog", "sign", Path("site/DeviceInfoList.csv")}).exitCode, 2);
  EXPECT_EQ(SignCatalog({"--expires", "soon"}).exitCode, 2);
  EXPECT_EQ(SignCatalog({"--serial", "-1"}).exitCode, 2);
  EXPECT_EQ(Wenlo({"catalog", "verify", Path("site/DeviceInfoList.csv")}).exitCode, 2);
}

}  // namespace
