#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One item of a list popup, copied by value into the list. The texts hold at most
// kMenuTextUnits - 1 UTF-16 units (AddMenuItem cuts longer ones). The sub-items are
// held by value, so a copied item owns its own copy of them and nothing is freed twice.
struct BMPMENUINFO {
  static constexpr int kMenuTextUnits = 260;

  QString szText;
  quint8 bHasSubItems = 0;  // the item opens a sub-list instead of being chosen
  quint8 bSubListOpen = 0;  // set while the item's sub-list is shown
  quint8 bEnabled = 1;      // disabled items are grey and cannot be chosen
  qint32 nCommandId = 0;    // sent to the owner when the item is chosen
  qint32 nMark = 0;         // item mark resource handed to the item button
  qint32 nValue1 = 0;       // handed to the item button, not shown
  qint32 nValue2 = -1;      // handed to the item button, not shown
  QString szToolTip;
  std::vector<BMPMENUINFO> subItems;
  void* pUserData = nullptr;  // stored in the item button for the owner
};
