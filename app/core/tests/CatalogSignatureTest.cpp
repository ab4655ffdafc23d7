/*
 * Tests the catalog signature pieces: key generation and its text forms, the envelope format, the
 * key file reader, the state file of accepted serials, and CheckCatalogSignature. That check
 * decides whether a downloaded catalog may be used. Three signing keys are made once for the
 * suite: the first two are the listed keys and the third is a stranger. Each check case starts
 * from Valid, a catalog signed with the first key at serial 101 after an earlier accepted serial
 * 100. It changes one thing and expects the refusal message to contain a phrase naming the reason.
 */
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>

#include "app/core/CatalogSignature.h"
#include "app/core/CatalogSignatureCheck.h"
#include "app/core/CatalogSignatureKeys.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr qint64 kNow = 1'800'000'000;
constexpr qint64 kDay = 86'400;
const QByteArray kCatalog = "Mouse,2516,27,0,Mouse,MouseKey,1.10\r\n";
const QByteArray kUpdateInfo = "2.0,http://a/2\r\n";

// Fills every signed field from CONTENT and signs CatalogSignedBytes of those fields with KEY. By
// default the signature was made a day before kNow and expires 30 days after it, so it is valid at
// kNow.
CatalogSignature Sign(const CatalogSigningKey& key, const QString& name, const QByteArray& content,
                      qint64 serial, qint64 signedAt = kNow - kDay, qint64 expiresAt = kNow + 30 * kDay) {
  CatalogSignature s;
  s.fileName = name;
  s.size = content.size();
  s.sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
  s.serial = serial;
  s.signedAt = signedAt;
  s.expiresAt = expiresAt;
  s.keyId = CatalogKeyId(key.rawPublic);
  s.signature = SignEd25519(key, CatalogSignedBytes(s));
  return s;
}

// What one check is given; each case changes a valid start.
struct CheckSetup {
  // This is the catalog whose size and digest Valid signs; changing it afterwards breaks the match
  // on purpose.
  QByteArray catalog = kCatalog;
  QByteArray signature;
  QList<CatalogPublicKey> keys;
  // By default, serial 100 was accepted two days before kNow, so Valid's serial 101 is newer and
  // its signing time is later.
  std::optional<AcceptedCatalog> earlier = AcceptedCatalog{100, kNow - 2 * kDay};
  qint64 now = kNow;
};

class CatalogSignatureCheckTest : public IsolatedTest {
 protected:
  // The keys are generated once per suite and kept in static members shared by every test, so
  // SetUp does not repeat the work.
  static void SetUpTestSuite() {
    s_old = GenerateCatalogSigningKey();
    s_new = GenerateCatalogSigningKey();
    s_stranger = GenerateCatalogSigningKey();
  }
  // Both the first and second keys go into the list through the real key-file parser, so the check
  // sees keys in the same form the program reads them.
  CheckSetup Valid() const {
    CheckSetup setup;
    setup.signature = FormatCatalogSignature(Sign(s_old, "DeviceInfoList.csv", kCatalog, 101));
    const CatalogKeyFile keys =
        ParseCatalogKeys(FormatCatalogKeyLine(s_old.rawPublic) + FormatCatalogKeyLine(s_new.rawPublic));
    setup.keys = keys.keys;
    return setup;
  }
  // The catalog is written to a download path and checked from there, under the final name
  // DeviceInfoList.csv that the envelope must carry.
  CatalogCheck Run(const CheckSetup& setup) {
    const QString path = m_env.Path("DeviceInfoList.csv.download");
    EXPECT_TRUE(WriteTestFile(path, setup.catalog));
    return CheckCatalogSignature("DeviceInfoList.csv", path, setup.signature, setup.keys, setup.now,
                                 setup.earlier);
  }

  static inline CatalogSigningKey s_old;
  static inline CatalogSigningKey s_new;
  static inline CatalogSigningKey s_stranger;
};

TEST_F(CatalogSignatureCheckTest, KeysAreMadeAndReadBack) {
  ASSERT_TRUE(s_old.ok) << s_old.message.toStdString();
  EXPECT_EQ(s_old.rawPublic.size(), 32);
  EXPECT_NE(s_old.rawPublic, s_new.rawPublic);
  // A signing key written out and read back keeps its public half. A public key line is not a
  // signing key and is refused.
  const CatalogSigningKey read = ParseCatalogSigningKey(FormatCatalogSigningKey(s_old));
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.rawPublic, s_old.rawPublic);
  EXPECT_FALSE(ParseCatalogSigningKey(FormatCatalogKeyLine(s_old.rawPublic)).ok);
}

// Each case has a name, changes Valid in one way, and gives either nullptr for acceptance or a
// phrase the refusal must contain. Together the phrases cover the digest, size, signature, key,
// serial, file name, expiry and envelope-format checks.
TEST_F(CatalogSignatureCheckTest, RefusesEveryCatalogThatIsNotTheSignedFreshOne) {
  struct Case {
    const char* name;
    std::function<void(CheckSetup&)> change;
    const char* refusal;  // nullptr: accepted
  };
  // Flipping the lowest bit changes one byte but not the length, so only the digest comparison can
  // notice it.
  const auto flip = [](QByteArray& bytes, qsizetype at) { bytes[at] = char(bytes[at] ^ 0x01); };
  // The base64 signature value starts just past "\nsignature ", which is 11 characters: newline,
  // nine letters and a space.
  const auto signatureLine = [](const QByteArray& envelope) { return envelope.indexOf("\nsignature ") + 11; };
  const Case cases[] = {
      {"valid", [](CheckSetup&) {}, nullptr},
      {"signed by the second listed key",
       [](CheckSetup& s) {
         // A signature by the second listed key is accepted too, so any listed key may sign.
         s.signature = FormatCatalogSignature(Sign(s_new, "DeviceInfoList.csv", kCatalog, 101));
       },
       nullptr},
      {"same serial as before", [](CheckSetup& s) { s.earlier->serial = 101; }, nullptr},
      {"nothing accepted before", [](CheckSetup& s) { s.earlier.reset(); }, nullptr},
      {"clock far behind, catalog newer than the one before", [](CheckSetup& s) { s.now = 0; }, nullptr},
      {"flipped byte in the catalog", [&](CheckSetup& s) { flip(s.catalog, 3); }, "SHA-256"},
      {"catalog with a byte more", [](CheckSetup& s) { s.catalog += 'x'; }, "bytes"},
      {"flipped byte in the signature",
       // Another base64 digit, so that the field still decodes (a flipped bit can make the
       // digit no base64 at all, which is refused for another reason).
       [&](CheckSetup& s) {
         // The sixth digit is swapped between A and B. Both are base64 digits, so the value still
         // decodes but the signature no longer verifies.
         char& digit = s.signature[signatureLine(s.signature) + 5];
         digit = digit == 'A' ? 'B' : 'A';
       },
       "does not match"},
      {"a signed field changed", [](CheckSetup& s) { s.signature.replace("serial 101", "serial 901"); },
       "does not match"},
      {"unknown key",
       [](CheckSetup& s) {
         // A well-formed signature by a key that is not in the list is refused with the same
         // message as when the list is empty.
         s.signature = FormatCatalogSignature(Sign(s_stranger, "DeviceInfoList.csv", kCatalog, 101));
       },
       "not one of the listed keys"},
      {"no keys", [](CheckSetup& s) { s.keys.clear(); }, "not one of the listed keys"},
      {"older catalog played back", [](CheckSetup& s) { s.earlier->serial = 102; }, "lower than serial 102"},
      {"signature of the update information",
       [](CheckSetup& s) {
         // Here the content and the signature agree, but the envelope names another file, so a
         // signature for that file cannot pass as the catalog's.
         s.catalog = kUpdateInfo;
         s.signature = FormatCatalogSignature(Sign(s_old, "DownloadInfo.csv", kUpdateInfo, 101));
       },
       "is for DownloadInfo.csv"},
      {"expired",
       [](CheckSetup& s) {
         // This window ended a day before kNow.
         s.signature = FormatCatalogSignature(
             Sign(s_old, "DeviceInfoList.csv", kCatalog, 101, kNow - 31 * kDay, kNow - kDay));
       },
       "expired"},
      {"expiring this second",
       [](CheckSetup& s) {
         // A signature whose expiry equals now is already expired, because the window does not
         // include its last second.
         s.signature = FormatCatalogSignature(Sign(s_old, "DeviceInfoList.csv", kCatalog, 101, kNow, kNow));
       },
       "expired"},
      {"clock far behind, catalog expired before the one accepted was signed",
       [](CheckSetup& s) {
         // With the clock at 0, no expiry lies in the past. The refusal therefore comes from
         // comparing the expiry, ten days before kNow, with the signing time of the catalog
         // accepted before, two days before kNow.
         s.now = 0;
         s.signature = FormatCatalogSignature(
             Sign(s_old, "DeviceInfoList.csv", kCatalog, 101, kNow - 40 * kDay, kNow - 10 * kDay));
       },
       "before the catalog accepted last"},
      {"10 MB signature file", [](CheckSetup& s) { s.signature = QByteArray(10 << 20, 'a'); }, "larger than"},
      {"garbage", [](CheckSetup& s) { s.signature = "\x89PNG\r\n\x1a\n not an envelope\n"; },
       "not a catalog signature"},
      {"empty signature file", [](CheckSetup& s) { s.signature.clear(); }, "cut short"},
      {"truncated in the middle", [](CheckSetup& s) { s.signature.truncate(s.signature.size() / 2); },
       "cut short"},
      {"truncated after a line",
       [](CheckSetup& s) { s.signature.truncate(s.signature.indexOf("\nkey ") + 1); }, "lines"},
      {"CR LF line ends", [](CheckSetup& s) { s.signature.replace("\n", "\r\n"); },
       "not a catalog signature"},
      {"leading zero in the serial", [](CheckSetup& s) { s.signature.replace("serial 101", "serial 0101"); },
       "serial"},
      {"signature without its base64 padding", [](CheckSetup& s) { s.signature.replace("==\n", "\n"); },
       "written form"},
      {"a line added after the signature", [](CheckSetup& s) { s.signature += "note unsigned\n"; }, "lines"},
  };
  // Each case gets its own copy of Valid, so no change carries over to the next case.
  for (const Case& c : cases) {
    CheckSetup setup = Valid();
    c.change(setup);
    const CatalogCheck check = Run(setup);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(check.ok) << c.name << ": " << check.message.toStdString();
    } else {
      EXPECT_FALSE(check.ok) << c.name;
      EXPECT_TRUE(check.message.contains(QLatin1String(c.refusal)))
          << c.name << ": " << check.message.toStdString();
    }
  }
}

// Formatting gives one fixed text that parses back to the same signed bytes and signature. Another
// spelling of the same time, or a file name with a path in it, is refused.
TEST_F(CatalogSignatureCheckTest, EnvelopeReadsBackInItsOneForm) {
  const CatalogSignature s = Sign(s_old, "DeviceInfoList.csv", kCatalog, 1765651200, 1765651200, 1768243200);
  const QByteArray text = FormatCatalogSignature(s);
  // The size 37 is the byte length of kCatalog, including its CR LF.
  EXPECT_TRUE(text.startsWith("tarvik-catalog-signature 1\nfile DeviceInfoList.csv\nsize 37\nsha256 "));
  EXPECT_TRUE(
      text.contains("\nserial 1765651200\nsigned 2025-12-13T18:40:00Z\nexpires 2026-01-12T18:40:00Z\nkey "));
  const CatalogSignatureParse parsed = ParseCatalogSignature(text);
  ASSERT_TRUE(parsed.ok) << parsed.message.toStdString();
  EXPECT_EQ(CatalogSignedBytes(parsed.signature), CatalogSignedBytes(s));
  EXPECT_EQ(parsed.signature.signature, s.signature);
  EXPECT_FALSE(ParseCatalogSignature(QByteArray(text).replace("18:40:00Z", "18:40:00+00:00")).ok);
  EXPECT_FALSE(
      ParseCatalogSignature(QByteArray(text).replace("file DeviceInfoList.csv", "file ../x.csv")).ok);
}

TEST_F(CatalogSignatureCheckTest, KeyFileSkipsBrokenLinesAndUsesTheRest) {
  const QByteArray text = "# maker keys\n\n" + FormatCatalogKeyLine(s_old.rawPublic) + "ed25519 c2hvcnQ=\n" +
                          "rsa " + s_new.rawPublic.toBase64() + "\n" + "ed25519 " +
                          s_new.rawPublic.toBase64() + "\r\n";
  const CatalogKeyFile file = ParseCatalogKeys(text);
  EXPECT_TRUE(file.requiresSignatures);
  ASSERT_EQ(file.keys.size(), 2);
  EXPECT_EQ(file.keys[0].raw, s_old.rawPublic);
  EXPECT_EQ(file.keys[1].id, CatalogKeyId(s_new.rawPublic));
  EXPECT_EQ(file.problems, QStringList({"line 4: the key is not 32 bytes in base64",
                                        "line 5: not \"ed25519\" followed by a key"}));

  // Only broken lines: signatures stay required, and no catalog passes.
  const CatalogKeyFile broken = ParseCatalogKeys("ed25519 nonsense\n");
  // Any key line, even a broken one, makes signatures required; with no usable key, every catalog
  // is then refused.
  EXPECT_TRUE(broken.requiresSignatures);
  EXPECT_TRUE(broken.keys.isEmpty());
  // No file, or only comments: nothing is required.
  EXPECT_FALSE(ReadCatalogKeys(m_env.Path("Keys/catalog-keys.txt")).requiresSignatures);
  EXPECT_FALSE(ParseCatalogKeys("# none yet\n\n").requiresSignatures);
}

// A missing state file, and every damaged form below, gives no earlier record for the catalog,
// which is the same as nothing having been accepted before.
TEST_F(CatalogSignatureCheckTest, StateFileMissingOrDamagedKnowsNothingEarlier) {
  const QString path = m_env.Path("data/CatalogState.txt");
  EXPECT_FALSE(CatalogSignatureState::Load(path).Earlier("DeviceInfoList.csv"));

  const struct {
    const char* name;
    QByteArray bytes;
  } damaged[] = {
      {"empty", ""},
      {"garbage", "\xff\xfe\x00garbage"},
      {"no header", "5 6 DeviceInfoList.csv\n"},
      {"cut line", "tarvik-catalog-state 1\n5 6\n"},
      {"negative", "tarvik-catalog-state 1\n-5 6 DeviceInfoList.csv\n"},
      {"huge", QByteArray(1 << 20, '9')},
  };
  // The same state file is overwritten for each damaged form, so no form is read together with
  // another.
  for (const auto& d : damaged) {
    ASSERT_TRUE(WriteTestFile(path, d.bytes));
    EXPECT_FALSE(CatalogSignatureState::Load(path).Earlier("DeviceInfoList.csv")) << d.name;
  }

  // Recording under two file names in one state file keeps both entries, each with its own serial
  // and signing time.
  CatalogSignature s = Sign(s_old, "DeviceInfoList.csv", kCatalog, 7, 1000);
  ASSERT_TRUE(RecordAcceptedCatalog(path, s).Ok());
  s.fileName = "DownloadInfo.csv";
  s.serial = 9;
  ASSERT_TRUE(RecordAcceptedCatalog(path, s).Ok());
  const CatalogSignatureState state = CatalogSignatureState::Load(path);
  ASSERT_TRUE(state.Earlier("DeviceInfoList.csv"));
  EXPECT_EQ(state.Earlier("DeviceInfoList.csv")->serial, 7);
  EXPECT_EQ(state.Earlier("DeviceInfoList.csv")->signedAt, 1000);
  EXPECT_EQ(state.Earlier("DownloadInfo.csv")->serial, 9);
}

}  // namespace
