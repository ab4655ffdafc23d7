/*
 * Packs a list popup's notifications into two 32-bit values that each hold two 16-bit halves, and
 * rewrites sub-list messages for the level above.
 */
#include "skin/widgets/MenuNotification.h"

namespace {

// A menu id of -1 keeps only its low half, 0xFFFF.
quint32 Low16(int value) { return static_cast<quint32>(value) & 0xFFFFu; }

quint32 High16(int value) { return static_cast<quint32>(value) << 16; }

}  // namespace

MenuMessage PackItemMessage(quint32 message, int index, int menuId, int commandId) {
  return {message, High16(index) | Low16(menuId), High16(commandId)};
}

MenuMessage PackArrowMessage(bool downArrow, int menuId, int value) {
  return {kMenuArrowClicked, (downArrow ? 0x10000u : 0u) + Low16(menuId), High16(value)};
}

MenuMessage ScrollNotification() { return {kMenuItemChosen, 0xFFFFFFFFu, 0xFFFFFFFFu}; }

MenuMessage RepackSubListMessage(const MenuMessage& fromSubList, int parentIndex, int parentCommandId) {
  // PackItemMessage leaves the low half of lParam at 0, so a nonzero low half marks a message that
  // has already been repacked.
  if ((fromSubList.lParam & 0xFFFFu) != 0) {
    return fromSubList;
  }
  return {fromSubList.message, High16(parentIndex) | (fromSubList.wParam >> 16),
          High16(parentCommandId) | (fromSubList.lParam >> 16)};
}
