#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <vector>

#include "skin/widgets/BMPMENUINFO.h"
#include "skin/widgets/MenuLayout.h"
#include "skin/widgets/MenuNotification.h"
#include "skin/widgets/ScrollBarStrip.h"

class CBitmapBtn;
class CBitmapListBtn;
class CSkinScrollBar;

// The skinned drop-down list: a borderless popup showing its items as a column of
// item buttons, scrolled by a pair of optional arrow buttons, a skinned scroll bar
// and the mouse wheel. An item with sub-items opens a further list of the same kind
// when the mouse rests on it. What the user picks is posted to the owner as a
// message (kMenuItemChosen, ...) with the values packed as MenuNotification.h says.
//
// Owners configure the list before Create() and destroy it when they are done with
// it (the messages are posted, so destroying the list from a slot is safe).
//
// The list is a popup window of its owner's window (on Wayland an xdg_popup, placed
// relative to that window): a click anywhere outside it, in this program or another,
// hides it, and the click then reaches what lies under it, unless it fell on the
// widget set with SetNoReplayWidget (the button that opened the list, so that its
// second click only closes the list).
class CBtnMenu : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 132;
  static constexpr int kScrollBarId = 101;
  static constexpr int kArrowRepeatMs = 100;
  static constexpr int kSubItemArrowResource = 130;
  // Colours in the skin's 0x00BBGGRR layout.
  static constexpr quint32 kDefaultNormalColor = 0x565656;
  static constexpr quint32 kDefaultOverColor = 0xFEFFFF;
  static constexpr quint32 kDisabledColor = 0x808080;

  // The up and the down arrow of a list: what its clicks report and its pictures.
  struct Arrow {
    QString caption;
    int value = 0;
    // The arrow is shown only by the list whose own id this is (-1: the main list).
    int listId = -1;
    QString normal;
    QString over;
    QString down;
    QString disable;
  };

  // The list pictures (normal, over, down, disable) and the optional mask.
  struct Pictures {
    QImage normal;
    QImage over;
    QImage down;
    QImage disable;
    QImage mask;
  };

  explicit CBtnMenu(QWidget* owner);
  // A sub-list for item PARENTINDEX of PARENTITEMS, owned by PARENTMENU.
  CBtnMenu(int parentIndex, const std::vector<BMPMENUINFO>& parentItems, CBtnMenu* parentMenu);
  ~CBtnMenu() override;

  // Appends an item; a text of more than 259 UTF-16 units is cut.
  void AddMenuItem(const QString& text, int commandId, bool hasSubItems = false, bool enabled = true,
                   int mark = 0, const QString& toolTip = {}, void* userData = nullptr);
  void AddMenuItem(BMPMENUINFO item);
  // Removes every item; the slots stay and show nothing until RefreshItems.
  void RemoveAllItems() {
    m_items.clear();
    m_nSelected = -1;
  }

  // The list pictures from files (names that are empty or do not load leave that
  // picture empty); false when the normal picture did not load. From a device pixel
  // ratio of 1.5 on, each picture but the mask is its @2x version where the skin has
  // one, painted at the plain size.
  bool LoadListPictures(const QString& normal, const QString& over, const QString& down,
                        const QString& disable, const QString& mask = {});
  // The list pictures cut at RECT from a window's pictures.
  void CutListPictures(const QImage& normal, const QImage& over, const QImage& down, const QImage& disable,
                       const QRect& rect);
  void SetListPictures(Pictures pictures) { m_pictures = std::move(pictures); }

  // The skin entry the owner configured the list from ("LIST_SUB_MODE", ...): the
  // name screen readers and UI tools find the list by.
  void SetSkinKey(const QString& key);

  // Configuration, before Create().
  void SetAnchor(QPoint anchor) { m_ptAnchor = anchor; }
  void SetVisibleCount(int count) { m_nConfiguredVisible = count; }
  void SetItemHeight(int height) { m_nConfiguredItemHeight = height; }
  void SetOffsets(int x, int y);
  void SetCaptionAlignment(int alignment) { m_nCaptionAlign = alignment; }
  void SetCaptionIndent(int indent) { m_nCaptionIndent = indent; }
  // Face, height (-1 keeps the button's) and character width (-1 keeps the font's).
  void SetCaptionFont(const QString& face, int height = -1, int charWidth = -1);
  void SetTextRect(const QRect& rect);
  void SetColors(quint32 normal, quint32 over);
  void SetPerItemPictures(bool perItem) { m_bPerItemPictures = perItem; }
  void SetStretch(bool stretch) { m_bStretch = stretch; }
  void SetSubListPictureFiles(const std::array<QString, 5>& files) { m_subListFiles = files; }
  void SetArrows(const Arrow& up, const Arrow& down);
  void SetScrollBarResource(int resourceId) { m_nScrollBarResource = resourceId; }
  // Light by default; a list drawn on a dark surface takes the dark bar, and so do its
  // sub-lists.
  void SetScrollBarTone(ScrollBarTone tone) { m_scrollBarTone = tone; }
  void SetScrollNotify(bool notify) { m_bScrollNotify = notify; }
  // A press on WIDGET that closes the list goes no further.
  void SetNoReplayWidget(QWidget* widget) { m_pNoReplay = widget; }

  // Lays the list out and shows it as a modeless popup at its anchor. False without
  // a normal list picture.
  bool Create();

  void SelectItem(int index, bool scrollIntoView);
  // Shows the items from TOP (-1 keeps the top index).
  void RefreshItems(int top = -1);
  // Marks ROW with the focus ring (-1: none) for a list whose rows do not take the focus
  // themselves (the device rows): the ring stays on its row when the list scrolls, and
  // shows only while that row is in sight.
  void SetRingedRow(int row);
  // Sizes the rows and shows the scroll bar (range 0 ... items - 1) when the items
  // outnumber the visible rows, else hides it; for owners that change the items later.
  void UpdateBar();

  int MenuId() const { return m_nMenuId; }
  const std::vector<BMPMENUINFO>& Items() const { return m_items; }
  int TopIndex() const { return m_nTop; }
  int VisibleCount() const { return m_nVisible; }
  int SelectedIndex() const { return m_nSelected; }
  int ItemHeight() const { return m_nItemHeight; }
  const MenuGeometry& Geometry() const { return m_geometry; }
  const Pictures& ListPictures() const { return m_pictures; }
  QPoint Anchor() const { return m_ptAnchor; }
  int SlotCount() const { return static_cast<int>(m_slots.size()); }
  CBitmapListBtn* SlotButton(int slot) const;
  CBitmapBtn* ArrowButton(bool down) const { return down ? m_pArrowDown : m_pArrowUp; }
  CSkinScrollBar* ScrollBar() const { return m_pScrollBar; }
  CBtnMenu* OpenSubList() const { return m_pSubList; }

 public slots:
  // A scroll request from the bar, the arrows or an item's wheel (the platform's
  // packing: request in the low 16 bits, thumb position in the high 16 bits).
  void OnVScroll(quint32 wParam);
  // The cursor is at GLOBALPOS over one of the list's items: opens or closes sub-lists.
  void OnItemMouseMove(QPoint globalPos);

 signals:
  // A message posted to the owner: kMenuItemChosen, kMenuItemDoubleClicked,
  // kMenuItemRightClicked or kMenuArrowClicked with its two values.
  void messagePosted(quint32 message, quint32 wParam, quint32 lParam);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void Post(const MenuMessage& message);
  void CreateArrows();
  void StretchPictures();
  void CreateSlots();
  void CreateScrollBar();
  void ShowItemInSlot(int slot);
  // The item shown in the slot of BUTTON, -1 for an empty slot or another button.
  int ItemIndexOf(const QObject* button) const;
  void OnItemClicked(QObject* button);
  void OnItemMessage(QObject* button, quint32 message);
  void OnArrow(bool down);
  void OnSubListMessage(int parentIndex, const MenuMessage& message);
  void OpenSubListFor(int index, int slot);
  void CloseSubList();

  QPointer<QWidget> m_pOwner;
  CBtnMenu* m_pParentMenu = nullptr;
  int m_nMenuId = -1;
  std::vector<BMPMENUINFO> m_items;

  int m_nConfiguredVisible = -1;
  int m_nVisible = 0;
  int m_nTop = 0;
  // The row SetRingedRow marks; without that call the slots ring by their own focus.
  bool m_bRowRing = false;
  int m_nRingedRow = -1;
  int m_nSelected = -1;
  int m_nConfiguredItemHeight = -1;
  int m_nItemHeight = 0;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  QPoint m_ptAnchor;

  int m_nCaptionAlign = 1;
  int m_nCaptionIndent = 0;
  QString m_strFontFace;
  int m_nFontHeight = -1;
  int m_nCharWidth = -1;
  bool m_bTextRect = false;
  QRect m_rcText;
  quint32 m_crNormal = kDefaultNormalColor;
  quint32 m_crOver = kDefaultOverColor;
  bool m_bPerItemPictures = false;
  bool m_bStretch = false;

  Pictures m_pictures;
  std::array<QString, 5> m_subListFiles;
  Arrow m_arrowUp;
  Arrow m_arrowDown;
  int m_nScrollBarResource = 131;
  ScrollBarTone m_scrollBarTone = ScrollBarTone::kLight;
  bool m_bScrollNotify = false;
  QPointer<QWidget> m_pNoReplay;

  MenuGeometry m_geometry{};
  std::vector<CBitmapListBtn*> m_slots;
  CBitmapBtn* m_pArrowUp = nullptr;
  CBitmapBtn* m_pArrowDown = nullptr;
  CSkinScrollBar* m_pScrollBar = nullptr;
  CBtnMenu* m_pSubList = nullptr;
  int m_nSubListItem = -1;
};
