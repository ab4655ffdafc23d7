/*
 * Checks the settings menu's pure helpers: reading a version text as a number, greying the update
 * item, decoding a menu choice, the fixed item table and the choice of update address.
 */
#include <gtest/gtest.h>

#include "app/core/SettingsMenu.h"
#include "tests/support/QtPrinters.h"

namespace {

// Only a leading decimal number counts: an optional sign, digits and one point. Reading stops at
// the first other character, so "1e3" and "1,5" read as 1, and a text with no leading number reads
// as 0.
TEST(SettingsMenu, VersionTextsReadAsTheirLeadingNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1.2", 1.2},   {"1.2.3", 1.2}, {"1.10", 1.1}, {" 2", 2},  {"3.", 3},  {".5", 0.5},
      {"-1.5", -1.5}, {"+4", 4},      {"v1.2", 0},   {"", 0},    {".", 0},   {"-", 0},
      {"abc", 0},     {"7beta", 7},   {"1,5", 1},    {"1e3", 1}, {"0.0", 0}, {"12.34.56", 12.34},
  };
  for (const auto& c : cases) {
    // EXPECT_DOUBLE_EQ allows for rounding, since 1.2 and 12.34 have no exact binary value.
    EXPECT_DOUBLE_EQ(ReadVersionNumber(QString::fromLatin1(c.text)), c.value) << c.text;
  }
}

// Update is greyed when the catalog number is not above the program's. "1.10" reads as 1.1, so a
// catalog 1.9 counts as newer. Catalog 0, an empty catalog or an empty program version keep it
// enabled, and so does a visible count of 1, while 2 does not.
TEST(SettingsMenu, UpdateIsGreyedOnlyWhenTheCatalogVersionIsNotNewer) {
  const struct {
    const char* name;
    const char* latest;
    const char* current;
    int visible;
    bool disabled;
  } cases[] = {
      {"same version", "1.2", "1.2", 5, true},         {"newer in the catalog", "1.3", "1.2", 5, false},
      {"older in the catalog", "1.1", "1.2", 5, true}, {"catalog version 0", "0", "1.2", 5, false},
      {"no update information", "", "1.2", 5, false},  {"1.10 reads below 1.9", "1.9", "1.10", 5, false},
      {"1.2.9 reads as 1.2", "1.2.9", "1.2", 5, true}, {"no program version", "1.2", "", 5, false},
      {"only one slot", "1.2", "1.2", 1, false},       {"two slots", "1.2", "1.2", 2, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUpdateItemDisabled(QString::fromLatin1(c.latest), QString::fromLatin1(c.current), c.visible),
              c.disabled)
        << c.name;
  }
}

// The high word alone picks the action: 0x1000 to 0x1005 in order, except 0x1004, the language
// item, which gives None. Values outside that range give None, and the low word is ignored, as
// 0x1001FFFF shows.
TEST(SettingsMenu, TheChoiceMessageCarriesTheItemInItsHighWord) {
  const struct {
    quint32 lParam;
    SettingsMenuAction action;
  } cases[] = {
      {0x10000000u, SettingsMenuAction::ShowVersion},
      {0x1001FFFFu, SettingsMenuAction::OpenUpdatePage},
      {0x10020000u, SettingsMenuAction::OpenRegisterPage},
      {0x10030007u, SettingsMenuAction::OpenMakerPage},
      {0x10040000u, SettingsMenuAction::None},  // LANGUAGE
      {0x10050000u, SettingsMenuAction::Quit},
      {0x0FFF0000u, SettingsMenuAction::None},
      {0x10060000u, SettingsMenuAction::None},
      {0x00001000u, SettingsMenuAction::None},  // the id in the low word is not a choice
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ActionForMenuChoice(c.lParam), c.action) << std::hex << c.lParam;
  }
}

// The first id, 4096, is 0x1000 and the last, 4101, is 0x1005, the same values ActionForMenuChoice
// reads from the high word.
TEST(SettingsMenu, ItemsAreShownInTheirFixedOrderWithoutLanguage) {
  ASSERT_EQ(kSettingsMenuItems.size(), 5u);
  EXPECT_EQ(kSettingsMenuItems[0].id, 4096);
  EXPECT_EQ(kSettingsMenuItems[kUpdateItemSlot].captionKey, u"UPDATE");
  EXPECT_EQ(kSettingsMenuItems[4].id, 4101);
  for (const SettingsMenuItem& item : kSettingsMenuItems) {
    EXPECT_NE(item.id, kMenuIdLanguage);
  }
}

// The catalog's address is used when it is not empty; otherwise the skin's address is used.
TEST(SettingsMenu, TheUpdateInformationsAddressWinsOverTheSkins) {
  EXPECT_EQ(UpdatePageAddress("http://skin/update", ""), "http://skin/update");
  EXPECT_EQ(UpdatePageAddress("http://skin/update", "http://catalog/new"), "http://catalog/new");
  EXPECT_EQ(UpdatePageAddress("", ""), "");
}

}  // namespace
