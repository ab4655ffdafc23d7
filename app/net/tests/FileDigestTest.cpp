#include <QDir>

#include <gtest/gtest.h>

#include "app/net/BackgroundDigester.h"
#include "app/net/FileDigest.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Known answers from the MD5 (RFC 1321) and SHA-256 (FIPS 180-2) documents. One million "a"
// spans several of the file reader's blocks and the background digester's, and ends
// inside one.
struct KnownAnswer {
  const char* name;
  QByteArray input;
  const char* md5;
  const char* sha256;
};

const std::vector<KnownAnswer>& KnownAnswers() {
  static const std::vector<KnownAnswer> answers = {
      {"empty", "", "d41d8cd98f00b204e9800998ecf8427e",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two SHA-256 blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "8215ef0796a20bcaaae116d3876c664a",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"one million a", QByteArray(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  return answers;
}

// Adds BYTES in pieces of uneven sizes, so that pieces end inside and across the
// digests' own 64-byte blocks.
template <typename D>
void AddInPieces(D& digester, const QByteArray& bytes) {
  static const qsizetype sizes[] = {1, 63, 64, 65, 1000, 16384 + 7, 700001};
  qsizetype at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    const qsizetype take = std::min(sizes[i % std::size(sizes)], bytes.size() - at);
    digester.Add(QByteArrayView(bytes.constData() + at, take));
    at += take;
  }
}

TEST(Digester, GivesTheKnownAnswersWholeAndInPieces) {
  for (const KnownAnswer& a : KnownAnswers()) {
    for (const auto& [kind, expected] :
         {std::pair{DigestKind::Md5, a.md5}, std::pair{DigestKind::Sha256, a.sha256}}) {
      Digester whole(kind);
      whole.Add(a.input);
      EXPECT_EQ(whole.Result().toHex(), QByteArray(expected)) << a.name;
      // Result starts the digester over.
      AddInPieces(whole, a.input);
      EXPECT_EQ(whole.Result().toHex(), QByteArray(expected)) << a.name << ", in pieces after a result";
      BackgroundDigester background(kind);
      AddInPieces(background, a.input);
      EXPECT_EQ(background.Result().toHex(), QByteArray(expected)) << a.name << ", in the background";
    }
  }
}

TEST(BackgroundDigester, KeepsTheOrderOfManyBlocksWhenItFallsBehind) {
  // Far more than the digester lets itself fall behind by, in bytes that differ from
  // block to block, so that a lost, repeated or reordered block changes the digest.
  QByteArray bytes(24 * 1024 * 1024 + 12345, Qt::Uninitialized);
  quint32 state = 1;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = char(state >> 24);
  }
  Digester reference(DigestKind::Sha256);
  reference.Add(bytes);
  BackgroundDigester background(DigestKind::Sha256);
  AddInPieces(background, bytes);
  EXPECT_EQ(background.Result(), reference.Result());
}

class DigestFileTest : public IsolatedTest {};

TEST_F(DigestFileTest, ReadsWholeFilesInBlocks) {
  for (const KnownAnswer& a : KnownAnswers()) {
    const QString path = m_env.Path(QString::fromLatin1(a.name));
    ASSERT_TRUE(WriteTestFile(path, a.input));
    for (const auto& [kind, expected] :
         {std::pair{DigestKind::Md5, a.md5}, std::pair{DigestKind::Sha256, a.sha256}}) {
      const FileDigestResult result = DigestFile(path, kind);
      EXPECT_TRUE(result.ok) << a.name << ": " << result.message.toStdString();
      EXPECT_EQ(result.size, a.input.size()) << a.name;
      EXPECT_EQ(result.digest.toHex(), QByteArray(expected)) << a.name;
    }
  }
}

TEST_F(DigestFileTest, SaysWhyAFileCannotBeRead) {
  ASSERT_TRUE(QDir().mkpath(m_env.Path("folder")));
  for (const QString& name : {QStringLiteral("missing"), QStringLiteral("folder")}) {
    const FileDigestResult result = DigestFile(m_env.Path(name), DigestKind::Sha256);
    EXPECT_FALSE(result.ok) << name.toStdString();
    EXPECT_TRUE(result.digest.isEmpty()) << name.toStdString();
    EXPECT_FALSE(result.message.isEmpty()) << name.toStdString();
  }
}

}  // namespace
