/*
 * Table-driven checks of the formatting helpers behind the download window. They cover the result
 * text chosen from status, announced length, received bytes, read outcome and start offset, as
 * well as kilobyte sizes and the elapsed, size, percent and speed statistics. The last tables
 * check URL syntax and the percent-encoding of a URL before it is sent. Each row carries a name or
 * value that is printed with a failing check.
 */
#include <gtest/gtest.h>

#include "app/net/DownloadFormat.h"
#include "tests/support/QtPrinters.h"

namespace {

// One call of DownloadResultText: length 0 means no announced length, readOk says whether the
// transfer ended without a read error, and offset is the requested start.
struct ResultCase {
  const char* name;
  int status;
  qint64 length;
  qint64 received;
  bool readOk;
  qint64 offset;
  const char* text;
};

// Received bytes equal to a non-zero length win even over a read error, while without a length
// only readOk decides. A 200 answer to a non-zero offset appends " ( not support range )". 403,
// 404 and 407 get their own words, and any other status, 0 included, gets the generic text.
const ResultCase kResultCases[] = {
    {"whole body", 200, 10, 10, true, 0, "Success"},
    {"short body", 200, 10, 9, true, 0, "Read Error"},
    {"longer than announced", 200, 10, 11, true, 0, "Read Error"},
    {"whole body but read error", 200, 10, 10, false, 0, "Success"},
    {"no length, clean end", 200, 0, 7, true, 0, "Success"},
    {"no length, read error", 200, 0, 7, false, 0, "Read Error"},
    {"range answered", 206, 5, 5, true, 5, "Success"},
    {"range answered short", 206, 5, 4, true, 5, "Read Error"},
    {"range ignored", 200, 10, 10, true, 5, "Success ( not support range )"},
    {"range ignored and short", 200, 10, 3, true, 5, "Read Error ( not support range )"},
    {"range ignored, no length", 200, 0, 3, false, 5, "Read Error ( not support range )"},
    {"forbidden", 403, 10, 10, true, 0, "403 error : Forbidden"},
    {"not found", 404, 0, 0, true, 0, "404 error : Not Found"},
    {"proxy authentication", 407, 0, 0, true, 0, "407 error : Proxy Authentication Required"},
    {"server error", 500, 3, 3, true, 0, "Download Error, status code : 500"},
    {"redirect not followed", 302, 0, 0, false, 0, "Download Error, status code : 302"},
    {"no answer", 0, 0, 0, false, 0, "Download Error, status code : 0"},
};

TEST(DownloadResultText, FollowsStatusLengthAndReceivedBytes) {
  for (const ResultCase& c : kResultCases) {
    EXPECT_EQ(DownloadResultText(c.status, c.length, c.received, c.readOk, c.offset), QString(c.text))
        << c.name;
  }
}

// Rounds up: 1025 bytes give 2 KB, and 1,234,567 / 1024 is 1205.6, shown as 1,206 KB; 5 GiB is
// 5,242,880 KB.
TEST(FormatKBSize, RoundsUpToWholeKilobytesWithSeparators) {
  const std::pair<qint64, const char*> cases[] = {{0, "0 KB"},
                                                  {1, "1 KB"},
                                                  {1024, "1 KB"},
                                                  {1025, "2 KB"},
                                                  {1234567, "1,206 KB"},
                                                  {1024LL * 999, "999 KB"},
                                                  {1024LL * 1000, "1,000 KB"},
                                                  {1024LL * 1024 * 1024 * 5, "5,242,880 KB"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(FormatKBSize(bytes), QString(text)) << bytes;
  }
}

struct StatsCase {
  const char* name;
  qint64 received;
  qint64 length;
  qint64 elapsedMs;
  const char* elapsed;
  const char* downloaded;
  const char* speed;
  int percent;
};

const StatsCase kStatsCases[] = {
    {"half way", 51200, 102400, 2000, "2 Second", "50 KB (50%)", "25 KB / S", 50},
    {"unknown length shows no percent", 51200, 0, 1999, "1 Second", "50 KB", "26 KB / S", -1},
    {"zero elapsed counts as 100 ms", 10240, 20480, 0, "0 Second", "10 KB (50%)", "100 KB / S", 50},
    {"percent is truncated", 2, 3, 1000, "1 Second", "1 KB (66%)", "1 KB / S", 66},
    {"nothing yet", 0, 1000, 500, "0 Second", "0 KB (0%)", "0 KB / S", 0},
};

TEST(DownloadStatistics, ShowsElapsedSizePercentAndSpeed) {
  for (const StatsCase& c : kStatsCases) {
    const DownloadStatistics stats = ComputeDownloadStatistics(c.received, c.length, c.elapsedMs);
    EXPECT_EQ(stats.elapsed, QString(c.elapsed)) << c.name;
    EXPECT_EQ(stats.downloaded, QString(c.downloaded)) << c.name;
    EXPECT_EQ(stats.speed, QString(c.speed)) << c.name;
    EXPECT_EQ(stats.percent, c.percent) << c.name;
  }
}

// The rows expect a scheme that starts with a letter, has at least two characters of letters,
// digits, +, - or ., and has something after its colon. "c:\temp\x" and "h:x" fail on their
// one-letter schemes, and a blank in the host is not checked.
TEST(IsUrlSyntax, NeedsASchemeAndMore) {
  const std::pair<const char*, bool> cases[] = {{"http://example.test/a.zip", true},
                                                {"https://h/", true},
                                                {"ftp://h/x", true},
                                                {"", false},
                                                {"example.test/a.zip", false},
                                                {"http:", false},
                                                {"c:\\temp\\x", false},
                                                {"not a url", false},
                                                {"http://bad host/", true},
                                                {"h:x", false},
                                                {"x1+.-:y", true},
                                                {"1a:b", false},
                                                {"ab:", false}};
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(IsUrlSyntax(text), valid) << text;
  }
}

// Blanks, bars, braces, quotes, angles, backslash, ^, `, controls and NUL are escaped, as is a %
// not followed by two hex digits. Escapes already present and the reserved delimiters stay as they
// are, and non-ASCII goes out as UTF-8 bytes in uppercase hex.
TEST(EncodeUrlForRequest, EncodesWhatARequestCannotCarry) {
  const struct {
    const char* name;
    QString url;
    QByteArray sent;
  } cases[] = {
      {"plain", "http://h:80/a/b.zip?x=1&y=2#top", "http://h:80/a/b.zip?x=1&y=2#top"},
      {"blank", "http://h/my file.zip", "http://h/my%20file.zip"},
      {"bar and braces", "http://h/a|b{c}", "http://h/a%7Cb%7Bc%7D"},
      {"stray percent", "http://h/100%.zip?q=%", "http://h/100%25.zip?q=%25"},
      {"percent before one hex digit", "http://h/%4", "http://h/%254"},
      {"escape kept", "http://h/a%20b%2fc", "http://h/a%20b%2fc"},
      {"quotes and angles", "http://h/\"<x>\"\\^`", "http://h/%22%3Cx%3E%22%5C%5E%60"},
      {"controls", QString("http://h/a\tb\r\n") + QChar(0) + "z", "http://h/a%09b%0D%0A%00z"},
      {"non-ASCII as UTF-8", QString::fromUtf8("http://h/\xc3\xa9t\xc3\xa9"), "http://h/%C3%A9t%C3%A9"},
      {"delimiters kept", "http://u:p@h/[x]!$'()*+,;=~", "http://u:p@h/[x]!$'()*+,;=~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeUrlForRequest(c.url), c.sent) << c.name;
  }
}

}  // namespace
