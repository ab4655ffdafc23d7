/*
 * Checks SkinText and SkinAttribute against one nested document, and checks ParseSkinRect and
 * ToQRect against tables of entries. The fixture parses kButtons before each test, and each table
 * row puts its input in the failure message.
 */
#include <gtest/gtest.h>

#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "tests/support/QtPrinters.h"
#include "xml/XmlTree.h"

namespace {

// The nested MAIN sections let lookups descend: BUTTON_DEEP lies one MAIN down and STR_DEEPEST
// two. STR_HIDDEN sits under OTHER, which a MAIN lookup does not follow.
const char16_t kButtons[] =
    u"<BUTTONS>"
    u"<MAIN>"
    u"<BUTTON_OK FONT=\"Heroic\" SIZE=\"12\">OK,10,20,100,30</BUTTON_OK>"
    u"<MAIN><BUTTON_DEEP COLOR='255'>Deep,1,2,3,4</BUTTON_DEEP>"
    u"<MAIN><STR_DEEPEST>deepest</STR_DEEPEST></MAIN></MAIN>"
    u"<OTHER><STR_HIDDEN>not in a MAIN section</STR_HIDDEN></OTHER>"
    u"</MAIN>"
    u"<INFO><SW_VERSION>1.0.7</SW_VERSION></INFO>"
    u"</BUTTONS>";

class SkinLookupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_document.ParseText(QString::fromUtf16(kButtons))); }
  XmlTree m_document;
};

TEST_F(SkinLookupTest, FindsEntriesAndDescendsIntoSameNamedSections) {
  // Lower-case "main" and a missing section both give empty text, since names compare
  // case-sensitively; SW_VERSION lives under INFO, so a MAIN lookup never finds it.
  const struct {
    const char16_t* section;
    const char16_t* key;
    const char16_t* text;
  } cases[] = {
      {u"MAIN", u"BUTTON_OK", u"OK,10,20,100,30"},
      {u"INFO", u"SW_VERSION", u"1.0.7"},
      {u"MAIN", u"BUTTON_DEEP", u"Deep,1,2,3,4"},
      {u"MAIN", u"STR_DEEPEST", u"deepest"},
      {u"MAIN", u"STR_HIDDEN", u""},
      {u"MAIN", u"SW_VERSION", u""},
      {u"main", u"BUTTON_OK", u""},
      {u"MISSING", u"BUTTON_OK", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SkinText(m_document, c.section, c.key), QString::fromUtf16(c.text))
        << QString::fromUtf16(c.section).toStdString() << "/" << QString::fromUtf16(c.key).toStdString();
  }
}

TEST_F(SkinLookupTest, ReadsAttributesOfEntries) {
  EXPECT_EQ(SkinAttribute(m_document, u"MAIN", u"BUTTON_OK", u"FONT"), QStringLiteral("Heroic"));
  EXPECT_EQ(SkinAttribute(m_document, u"MAIN", u"BUTTON_DEEP", u"COLOR"), QStringLiteral("255"));
  EXPECT_EQ(SkinAttribute(m_document, u"MAIN", u"BUTTON_OK", u"WEIGHT"), QString());
  EXPECT_EQ(SkinAttribute(m_document, u"MAIN", u"BUTTON_MISSING", u"FONT"), QString());
}

TEST(SkinLookup, EmptyDocumentGivesEmptyTexts) {
  XmlTree document;
  EXPECT_EQ(SkinText(document, u"INFO", u"SW_VERSION"), QString());
  EXPECT_EQ(SkinAttribute(document, u"MAIN", u"BUTTON_OK", u"FONT"), QString());
}

TEST(ParseSkinRect, ReadsPositionEntries) {
  // The first row has exactly five fields, so label and value hold the width "100" and the height
  // 30. In the 2147483647 row, right = x + 10 is clamped to 2147483647. In the 99999999999 row, x
  // itself saturates to 2147483647.
  const struct {
    const char16_t* entry;
    SkinRect rect;
  } cases[] = {
      {u"Install, 10, 20, 100, 30", {10, 20, 110, 50, "100", 30}},
      {u"x,1,2,3,4,Caption,7", {1, 2, 4, 6, "Caption", 7}},
      {u"x,1,2,3,4,Caption,none", {1, 2, 4, 6, "Caption", 0}},
      {u"x,-5,-6,10,10,", {-5, -6, 5, 4, "10", 0}},
      {u"x,2147483647,0,10,1", {2147483647, 0, 2147483647, 1, "10", 1}},
      {u"x,99999999999,0,0,0", {2147483647, 0, 2147483647, 0, "0", 0}},
      {u"short,1,2", {0, 0, 0, 0, "1", 2}},
      {u"only a name", {}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSkinRect(c.entry), c.rect) << QString::fromUtf16(c.entry).toStdString();
  }
}

TEST(ToQRect, KeepsThePlaceAndNeverReverses) {
  // Widths and heights come from Extent: "right before left" {30,20,10,50} gives width 0 and
  // height 30. "widest" spans 2147483647 - (-2147483648) = 4294967295, which saturates to
  // 2147483647.
  const struct {
    const char* name;
    SkinRect rect;
    QRect expected;
  } cases[] = {
      {"place", {10, 20, 110, 50, {}, 0}, QRect(10, 20, 100, 30)},
      {"negative corner", {-5, -6, 5, 4, {}, 0}, QRect(-5, -6, 10, 10)},
      {"empty", {}, QRect(0, 0, 0, 0)},
      {"right before left", {30, 20, 10, 50, {}, 0}, QRect(30, 20, 0, 30)},
      {"bottom before top", {10, 40, 20, 5, {}, 0}, QRect(10, 40, 10, 0)},
      {"widest", {-2147483647 - 1, 0, 2147483647, 1, {}, 0}, QRect(-2147483647 - 1, 0, 2147483647, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToQRect(c.rect), c.expected) << c.name;
  }
}

}  // namespace
