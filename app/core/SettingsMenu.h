#pragma once

#include <QString>
#include <QStringView>

#include <array>

// The settings menu of the main window without its window: its items, the rule that
// greys out UPDATE, and what a chosen item does.

// Command ids of the menu items.
inline constexpr int kMenuIdVersion = 0x1000;
inline constexpr int kMenuIdUpdate = 0x1001;
inline constexpr int kMenuIdRegister = 0x1002;
inline constexpr int kMenuIdVisit = 0x1003;
inline constexpr int kMenuIdLanguage = 0x1004;  // never shown; choosing it does nothing
inline constexpr int kMenuIdQuit = 0x1005;

// The message a list popup posts to its owner when an item is chosen; the item's
// command id is in the high word of its lParam.
inline constexpr int kMenuChoiceMessage = 0x0501;

struct SettingsMenuItem {
  int id;
  QStringView captionKey;  // key in the strings document's FUNC_LIST section
};

// The items in the order they are shown; UPDATE is the second one.
inline constexpr std::array<SettingsMenuItem, 5> kSettingsMenuItems{{
    {kMenuIdVersion, u"SW_VERSION"},
    {kMenuIdUpdate, u"UPDATE"},
    {kMenuIdRegister, u"REGISTER"},
    {kMenuIdVisit, u"VISIT"},
    {kMenuIdQuit, u"QUIT"},
}};
// The slot that shows UPDATE (counted from 0).
inline constexpr int kUpdateItemSlot = 1;

// A version text read as a floating-point number: the leading decimal number with at
// most one point (after blanks and an optional sign), so "1.2.3" reads as 1.2 and
// "1.10" as 1.1; text that does not start with a number reads as 0.
double ReadVersionNumber(QStringView text);

// UPDATE is greyed out when the catalog names a latest version (not 0) that is not
// above the program's own, and the popup shows at least two slots.
bool IsUpdateItemDisabled(QStringView latestVersion, QStringView softwareVersion, int nVisibleSlots);

enum class SettingsMenuAction { None, ShowVersion, OpenUpdatePage, OpenRegisterPage, OpenMakerPage, Quit };

// What the choice message with LPARAM asks for; None for an id outside the menu's
// range and for LANGUAGE.
SettingsMenuAction ActionForMenuChoice(quint32 lParam);

// The address UPDATE opens: the one from the update information when it has one,
// else the skin's.
QString UpdatePageAddress(const QString& skinAddress, const QString& updateUrl);
