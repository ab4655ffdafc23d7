/*
 * Runs RefreshCatalogFile end to end against a loopback HTTP server. The fetch function is
 * Download, which drives a real DownloadDriver in auto mode. The fixture makes a fresh signing
 * key, writes its public line to program/Keys/catalog-keys.txt, and puts an earlier catalog in the
 * data folder. Each case serves a catalog and a .sig reply and may seed the state file with an
 * earlier serial. It then checks the result text, the catalog left on disk and the files beside
 * it. Without a key file, signatures are skipped; a key file with only broken lines still demands
 * them.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/core/CatalogRefresh.h"
#include "app/core/CatalogSignature.h"
#include "app/core/CatalogSignatureCheck.h"
#include "app/core/CatalogSignatureKeys.h"
#include "app/net/DownloadDriver.h"
#include "tests/http/LoopbackHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// A fixed clock is handed to the refresh, so the signing and expiry times set relative to it do
// not depend on the real time.
constexpr qint64 kNow = 1'800'000'000;
constexpr qint64 kDay = 86'400;
const QByteArray kEarlier = "Old,2516,27,0,Mouse,OldKey,1.0\r\n";
const QByteArray kServed = "New,2516,28,0,Mouse,NewKey,2.0\r\n";

// The download the main window makes, without its window: the driver in auto mode.
QString Download(const QString& url, const QString& path, qint64 maxBytes) {
  DownloadDriver driver;
  driver.SetUrl(url);
  driver.SetSavePath(path);
  driver.SetAutoRun(true);
  // A non-positive MAXBYTES falls back to kMaxInMemoryDownload, so the driver always has a body
  // limit. The endless and 10 MB signature cases are expected to end in a "Signature: " failure
  // rather than hang.
  driver.SetMaxBodySize(maxBytes > 0 ? maxBytes : kMaxInMemoryDownload);
  QEventLoop loop;
  QObject::connect(&driver, &DownloadDriver::closeRequested, &loop, &QEventLoop::quit);
  // Only a guard against a hung test; no result depends on it.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  // The driver is started as its dialog would start it. The loop then runs until closeRequested or
  // the guard timer, and Result gives the outcome text afterwards.
  driver.OnInitDialog();
  loop.exec();
  return driver.Result();
}

class CatalogRefreshSigned : public IsolatedTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_key = GenerateCatalogSigningKey();
    ASSERT_TRUE(m_key.ok);
    m_data = m_env.Path("data/");
    ASSERT_TRUE(WriteTestFile(m_data + "DeviceInfoList.csv", kEarlier));
    ASSERT_TRUE(
        WriteTestFile(m_env.Path("program/Keys/catalog-keys.txt"), FormatCatalogKeyLine(m_key.rawPublic)));
  }
  // Builds a valid envelope for CONTENT. It holds the size and SHA-256 of the bytes and a validity
  // window of one day either side of kNow. It is signed with the fixture key over
  // CatalogSignedBytes of those fields.
  QByteArray SignatureOf(const QByteArray& content, qint64 serial) const {
    CatalogSignature s;
    s.fileName = "DeviceInfoList.csv";
    s.size = content.size();
    s.sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    s.serial = serial;
    s.signedAt = kNow - kDay;
    s.expiresAt = kNow + kDay;
    s.keyId = CatalogKeyId(m_key.rawPublic);
    s.signature = SignEd25519(m_key, CatalogSignedBytes(s));
    return FormatCatalogSignature(s);
  }
  // The key file comes from PROGRAMFOLDER, so a test picks a folder with a valid key file, none,
  // or a broken one. The data folder holds the catalog and its state file.
  QString Refresh(const QString& programFolder) {
    return RefreshCatalogFile(Download, m_server.Url("/DeviceInfoList.csv"), m_data + "DeviceInfoList.csv",
                              CatalogTrustFor(programFolder, m_data), kNow);
  }
  QStringList DataFiles() const {
    return QDir(m_data).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  LoopbackHttpServer m_server;
  CatalogSigningKey m_key;
  QString m_data;
};

TEST_F(CatalogRefreshSigned, OnlyASignedFreshCatalogReplacesTheEarlierOne) {
  const QByteArray good = SignatureOf(kServed, 10);
  // This reply has no Content-Length and never ends, so the signature download has to be cut off
  // rather than waited for.
  HttpReply endless{200, {}, QByteArray(4096, 's')};
  endless.sendContentLength = false;
  endless.endless = true;
  const struct Case {
    const char* name;
    QByteArray catalog;
    std::optional<HttpReply> signature;  // nullopt: not served (404)
    qint64 earlierSerial;                // -1: no state file
    const char* refusal;                 // nullptr: accepted
  } cases[] = {
      {"signed and fresh", kServed, HttpReply{200, {}, good}, -1, nullptr},
      {"same serial again", kServed, HttpReply{200, {}, good}, 10, nullptr},
      {"signature missing", kServed, std::nullopt, -1, "Signature: 404 error : Not Found"},
      {"endless signature", kServed, endless, -1, "Signature: "},
      {"signature of 10 MB", kServed, HttpReply{200, {}, QByteArray(10 << 20, 'x')}, -1, "Signature: "},
      {"catalog changed on the way", QByteArray(kServed).replace("2.0", "6.6"), HttpReply{200, {}, good}, -1,
       "Signature refused: the file's SHA-256"},
      {"older catalog played back", kServed, HttpReply{200, {}, good}, 11,
       "Signature refused: serial 10 is lower"},
      {"garbage signature", kServed, HttpReply{200, {}, "<html>not here</html>\n"}, -1,
       "Signature refused: "},
  };
  // Every case starts from the same disk: the earlier catalog is restored and the state file
  // removed. The state file is written again only when the case has an earlier serial.
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteTestFile(m_data + "DeviceInfoList.csv", kEarlier));
    QFile::remove(m_data + kCatalogStateFile);
    if (c.earlierSerial >= 0) {
      CatalogSignatureState state;
      state.Record("DeviceInfoList.csv", {c.earlierSerial, kNow - 2 * kDay});
      ASSERT_TRUE(state.Save(m_data + kCatalogStateFile).Ok());
    }
    m_server.SetReply("/DeviceInfoList.csv", HttpReply{200, {}, c.catalog});
    // A case without a signature gets a 404 for the .sig URL, and the refusal carries that
    // download's own error text.
    m_server.SetReply("/DeviceInfoList.csv.sig", c.signature.value_or(HttpReply{404, {}, "gone"}));

    const QString result = Refresh(m_env.Path("program"));
    // An accepted catalog leaves serial 10 in the state file, even when that serial was already
    // stored.
    if (c.refusal == nullptr) {
      EXPECT_EQ(result, "Success") << c.name;
      EXPECT_EQ(ReadTestFile(m_data + "DeviceInfoList.csv"), kServed) << c.name;
      EXPECT_EQ(CatalogSignatureState::Load(m_data + kCatalogStateFile).Earlier("DeviceInfoList.csv")->serial,
                10)
          << c.name;
    } else {
      EXPECT_TRUE(result.startsWith(QLatin1String(c.refusal))) << c.name << ": " << result.toStdString();
      EXPECT_TRUE(DownloadFailed(true, result)) << c.name;
      EXPECT_EQ(ReadTestFile(m_data + "DeviceInfoList.csv"), kEarlier) << c.name;
    }
    // Nothing unverified stays beside the catalog.
    QStringList expected = {"DeviceInfoList.csv"};
    // The state file is present only if an acceptance wrote it or the case wrote it beforehand.
    // Either way, no downloaded catalog or signature may remain beside the real one.
    if (c.refusal == nullptr || c.earlierSerial >= 0) {
      expected.append(kCatalogStateFile);
    }
    expected.sort();
    EXPECT_EQ(DataFiles(), expected) << c.name;
  }
}

// With no key file, no signature is requested: the server's request log has no .sig, and no state
// file is written.
TEST_F(CatalogRefreshSigned, WithoutKeysTheCatalogIsDownloadedAsBefore) {
  m_server.SetReply("/DeviceInfoList.csv", HttpReply{200, {}, kServed});
  EXPECT_EQ(Refresh(m_env.Path("no-keys-here")), "Success");
  EXPECT_EQ(ReadTestFile(m_data + "DeviceInfoList.csv"), kServed);
  EXPECT_FALSE(m_server.Requests().join().contains(".sig"));
  EXPECT_EQ(DataFiles(), QStringList{"DeviceInfoList.csv"});
}

// A key file whose only line is broken still makes signatures required. Since no key was read,
// even a correctly formed signature is refused as signed by an unlisted key.
TEST_F(CatalogRefreshSigned, AKeyFileOfBrokenLinesStillRequiresSignatures) {
  ASSERT_TRUE(WriteTestFile(m_env.Path("broken/Keys/catalog-keys.txt"), "ed25519 not-a-key\n"));
  m_server.SetReply("/DeviceInfoList.csv", HttpReply{200, {}, kServed});
  m_server.SetReply("/DeviceInfoList.csv.sig", HttpReply{200, {}, SignatureOf(kServed, 10)});
  EXPECT_TRUE(Refresh(m_env.Path("broken")).startsWith("Signature refused: signed by key"));
  EXPECT_EQ(ReadTestFile(m_data + "DeviceInfoList.csv"), kEarlier);
}

}  // namespace
