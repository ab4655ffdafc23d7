#pragma once

#include <QtGlobal>

// The messages a list popup sends its owner, with their two values packed as the
// owners of list popups expect them. `menuId` is the popup's own id (-1 for a main
// list, the index of the opening item for a sub-list); only its low 16 bits are sent.
inline constexpr quint32 kMenuItemChosen = 0x0501;
inline constexpr quint32 kMenuItemDoubleClicked = 0x5401;
inline constexpr quint32 kMenuItemRightClicked = 0x5402;
inline constexpr quint32 kMenuArrowClicked = 0x5403;

struct MenuMessage {
  quint32 message = 0;
  quint32 wParam = 0;
  quint32 lParam = 0;

  friend bool operator==(const MenuMessage&, const MenuMessage&) = default;
};

// An item message: wParam = (index << 16) | menu id, lParam = command id << 16.
MenuMessage PackItemMessage(quint32 message, int index, int menuId, int commandId);

// An arrow click: wParam = menu id, plus 0x10000 for the down arrow; lParam = the
// arrow's value << 16.
MenuMessage PackArrowMessage(bool downArrow, int menuId, int value);

// The scroll notification: the item-chosen message with both values -1.
MenuMessage ScrollNotification();

// What a popup sends on to its own owner for a message from the sub-list it opened
// for item `parentIndex` with command `parentCommandId`. A message straight from the
// sub-list (low 16 bits of lParam 0) is repacked as wParam = (parent index << 16) |
// sub-item index and lParam = (parent command << 16) | sub-item command; a message a
// deeper sub-list already repacked passes unchanged.
MenuMessage RepackSubListMessage(const MenuMessage& fromSubList, int parentIndex, int parentCommandId);
