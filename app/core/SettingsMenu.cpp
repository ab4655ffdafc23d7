/*
 * Holds the settings menu's rules without a window: it reads version texts as numbers, greys out
 * the update item, maps a choice message to an action and chooses the update address.
 * IsUpdateItemDisabled reads both versions through ReadVersionNumber.
 */
#include "app/core/SettingsMenu.h"

double ReadVersionNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) {
    ++i;
  }
  // start is taken before the sign so that a minus stays part of the number.
  const qsizetype start = i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    ++i;
  }
  bool bPoint = false;
  bool bDigits = false;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9') {
      bDigits = true;
    } else if (c == u'.' && !bPoint) {
      bPoint = true;
    } else {
      break;
    }
  }
  if (!bDigits) {
    return 0;
  }
  // Only ASCII digits, one point and a sign remain, which toDouble reads exactly.
  QString number = text.mid(start, i - start).toString();
  if (number.endsWith(u'.')) {
    // "5." becomes "5". ".5" keeps its digits and reads as 0.5, and " 2.5b" reads as 2.5.
    number.chop(1);
  }
  return number.toDouble();
}

bool IsUpdateItemDisabled(QStringView latestVersion, QStringView softwareVersion, int nVisibleSlots) {
  const double latest = ReadVersionNumber(latestVersion);
  const double current = ReadVersionNumber(softwareVersion);
  // A latest version that reads as 0 never greys the item out. "2.0" against "2.0" does, once more
  // than one slot is shown.
  return latest != 0 && latest <= current && nVisibleSlots > kUpdateItemSlot;
}

SettingsMenuAction ActionForMenuChoice(quint32 lParam) {
  // An lParam of 0x10010000 gives 0x1001, so OpenUpdatePage. kMenuIdLanguage has no case here and
  // gives None.
  switch (int(lParam >> 16)) {
    case kMenuIdVersion:
      return SettingsMenuAction::ShowVersion;
    case kMenuIdUpdate:
      return SettingsMenuAction::OpenUpdatePage;
    case kMenuIdRegister:
      return SettingsMenuAction::OpenRegisterPage;
    case kMenuIdVisit:
      return SettingsMenuAction::OpenMakerPage;
    case kMenuIdQuit:
      return SettingsMenuAction::Quit;
    default:
      return SettingsMenuAction::None;
  }
}

QString UpdatePageAddress(const QString& skinAddress, const QString& updateUrl) {
  return updateUrl.isEmpty() ? skinAddress : updateUrl;
}
