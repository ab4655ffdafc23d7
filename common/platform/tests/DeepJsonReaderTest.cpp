/*
 * Tests ReadDeepJson, which parses JSON text into a QJsonValue up to a nesting limit and, on
 * failure, reports why in a QString. Valid texts must give the same value as
 * QJsonDocument::fromJson, including the last of two duplicate members. Nesting is checked exactly
 * at the limit and one level beyond it. Broken texts must give a reason containing a fixed phrase,
 * some with a 0-based byte offset: in "{} x" the x is at byte 3, and an empty text ends at byte 0.
 */
#include "common/platform/DeepJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

namespace platform {
namespace {

// Passed to every call. Text nested exactly this deep must be read, and one level more must be
// refused.
constexpr int kLimit = 3000;

// Qt's parser is the reference for every text it can read: ours must read the same.
TEST(DeepJsonReader, ReadsWhatQtReadsTheSameWay) {
  const struct {
    const char* name;
    QByteArray text;
  } cases[] = {
      {"store head", R"({"format": "tarvik-registry", "version": 1, "values": [], "keys": []})"},
      {"escapes", R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u20AC", "\ud83d\ude00"])"},
      {"utf-8 text", "[\"caf\xc3\xa9 \xe2\x82\xac\"]"},
      {"numbers", "[0, -1, 4294967295, 1.5, -2.25e3, 1E-2, 12e+1]"},
      {"words", "[true, false, null]"},
      {"blanks everywhere", " \n\t{ \"a\" :\r\n [ 1 , { } , [ ] ] } \n"},
      {"later member wins", R"({"a": 1, "a": 2})"},
  };
  for (const auto& c : cases) {
    QJsonParseError error;
    const QJsonDocument expected = QJsonDocument::fromJson(c.text, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << c.name;
    QJsonValue value;
    QString why;
    ASSERT_TRUE(ReadDeepJson(c.text, kLimit, &value, &why)) << c.name << ": " << why.toStdString();
    // A QJsonDocument holds either an object or an array at the top, so the reference is whichever
    // one Qt parsed.
    const QJsonValue reference =
        expected.isObject() ? QJsonValue(expected.object()) : QJsonValue(expected.array());
    EXPECT_EQ(value, reference) << c.name;
  }
}

TEST(DeepJsonReader, ReadsNestingBeyondQtUpToItsLimitAndRefusesDeeper) {
  // For example nested(3) is "[[[]]]": each array holds the next one, and the innermost is empty.
  const auto nested = [](int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); };
  QJsonValue value;
  QString why;
  ASSERT_TRUE(ReadDeepJson(nested(kLimit), kLimit, &value, &why)) << why.toStdString();
  int depth = 0;
  // Descends through first elements. The innermost empty array is counted and then ends the walk,
  // so kLimit levels give a depth of kLimit.
  for (QJsonValue level = value; level.isArray();
       level = level.toArray().isEmpty() ? QJsonValue() : level[0]) {
    ++depth;
  }
  EXPECT_EQ(depth, kLimit);
  EXPECT_FALSE(ReadDeepJson(nested(kLimit + 1), kLimit, &value, &why));
  // The limit is reported as a reason, not only as a false result.
  EXPECT_TRUE(why.contains("nested too deeply")) << why.toStdString();
}

TEST(DeepJsonReader, RefusesBrokenTextSayingWhatAndWhere) {
  const struct {
    const char* name;
    QByteArray text;
    const char* reason;
  } cases[] = {
      {"empty", "", "unexpected end of the text at byte 0"},
      {"not utf-8", "[\"\xff\"]", "not UTF-8 text"},
      {"text after the document", "{} x", "text after the document at byte 3"},
      {"unclosed object", R"({"a": 1)", "an object is not closed"},
      {"unclosed list", "[1, 2", "a list is not closed"},
      {"member without a name", "{1: 2}", "a member name is missing"},
      {"missing colon", R"({"a" 1})", "a colon is missing"},
      {"unclosed text", R"(["abc)", "a text is not closed"},
      {"control character", "[\"a\tb\"]", "a control character in a text"},
      {"bad unicode escape", R"(["\u12G4"])", "a bad \\u escape"},
      {"short unicode escape", R"(["\u12)", "a bad \\u escape"},
      {"unknown escape", R"(["\x"])", "an unknown escape"},
      {"unknown word", "[nul]", "an unknown word"},
      {"no value", "[,]", "not a value"},
      {"point without digits", "[1.]", "a number without digits after its point"},
      {"exponent without digits", "[1e+]", "a number without digits in its exponent"},
  };
  for (const auto& c : cases) {
    QJsonValue value;
    QString why;
    EXPECT_FALSE(ReadDeepJson(c.text, kLimit, &value, &why)) << c.name;
    EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.name << ": " << why.toStdString();
  }
}

}  // namespace
}  // namespace platform
