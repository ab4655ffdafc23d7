/*
 * Shows a popup list of items drawn from skin pictures. The owner adds items, sets pictures,
 * fonts, colours, arrows and an anchor, and then calls Create. Create computes the geometry and
 * builds the arrow buttons, one CBitmapListBtn per visible row and a scroll bar, then shows the
 * popup. The rows are reused slots: RefreshItems and ShowItemInSlot copy item m_nTop + slot into
 * each slot whenever the list scrolls. Clicks, right clicks, double clicks and arrow presses are
 * posted to the owner through messagePosted. Hovering an item with sub-items opens a child
 * CBtnMenu with the same settings, and the parent repackages and re-posts that child's chosen and
 * arrow messages.
 */
#include "skin/widgets/CBtnMenu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cstring>

#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CSkinScrollBar.h"
#include "skin/widgets/ListIcons.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/TileSpans.h"

namespace {

// Item marks are drawn at x 0, so DrawRow moves the caption past them.
constexpr int kListIconY = 2;
// The sub-item arrow sits this far in from the row's right edge.
constexpr int kSubItemArrowInset = 19;

// Arrows are configured once for a given list id. A sub-list gets the same arrows but shows them
// only when its id, the parent's item index, matches.
bool ArrowDefined(const CBtnMenu::Arrow& arrow, int menuId) {
  return !arrow.normal.isEmpty() && arrow.listId == menuId;
}

// The picture at PATH, its high-density version for a DENSITY of 1.5 or more where
// the skin has one.
QImage LoadPicture(const QString& path, qreal density = 1.0) {
  QImage picture;
  if (!path.isEmpty()) {
    LoadSkinPicture(path, picture, nullptr, density);
  }
  return picture;
}

// The picture stretched to HEIGHT, keeping a top and a bottom band of BAND rows (both in
// its painting size). Rows are copied in the picture's own pixels, so a high-density
// picture keeps every device pixel of its bands and of its repeated middle.
QImage StretchPicture(const QImage& picture, int band, int height) {
  // A null picture comes back null, and a picture already at the target device height comes back
  // unchanged. Example: with ratio 2, a height of 100 and a band of 24 become 200 pixel rows with
  // 48-row bands.
  if (picture.isNull()) {
    return picture;
  }
  const qreal ratio = picture.devicePixelRatio();
  const int pixelHeight = qRound(height * ratio);
  if (picture.height() == pixelHeight) {
    return picture;
  }
  // Rows that no span writes stay white. The colour table is copied so that indexed pictures keep
  // their colours.
  QImage stretched(picture.width(), pixelHeight, picture.format());
  stretched.setColorTable(picture.colorTable());
  stretched.fill(Qt::white);
  // Each row copy takes the smaller of the two strides, so it never reads or writes past a scan
  // line.
  const qsizetype rowBytes = std::min(stretched.bytesPerLine(), picture.bytesPerLine());
  for (const CopySpan& span : StretchKeepingBands(picture.height(), qRound(band * ratio), pixelHeight)) {
    for (int row = 0; row < span.length; ++row) {
      std::memcpy(stretched.scanLine(span.target + row), picture.constScanLine(span.source + row), rowBytes);
    }
  }
  stretched.setDevicePixelRatio(ratio);
  return stretched;
}

}  // namespace

CBtnMenu::CBtnMenu(QWidget* owner) : QDialog(owner, Qt::Popup | Qt::FramelessWindowHint), m_pOwner(owner) {
  // The attribute tells Qt that the paint handler covers every pixel, so the background is not
  // erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CBtnMenu::SetSkinKey(const QString& key) {
  setObjectName(key);
  setAccessibleName(key);
}

// The menu id is the parent's item index. The items are copied from that item's sub-items, and an
// index out of range leaves the list empty. Through the delegating constructor the parent menu is
// also the widget parent.
CBtnMenu::CBtnMenu(int parentIndex, const std::vector<BMPMENUINFO>& parentItems, CBtnMenu* parentMenu)
    : CBtnMenu(parentMenu) {
  m_pParentMenu = parentMenu;
  m_nMenuId = parentIndex;
  if (parentIndex >= 0 && parentIndex < static_cast<int>(parentItems.size())) {
    m_items = parentItems[parentIndex].subItems;
  }
}

CBtnMenu::~CBtnMenu() {
  // The open sub-list is deleted before this list goes away.
  CloseSubList();
  // Hidden while still whole: QDialog's destructor would hide it later, and the focus and
  // hide events sent then reach event filters (the keyboard's) that take it for a menu.
  hide();
}

void CBtnMenu::AddMenuItem(const QString& text, int commandId, bool hasSubItems, bool enabled, int mark,
                           const QString& toolTip, void* userData) {
  BMPMENUINFO item;
  item.szText = text;
  item.bHasSubItems = hasSubItems ? 1 : 0;
  item.bEnabled = enabled ? 1 : 0;
  item.nCommandId = commandId;
  item.nMark = mark;
  item.szToolTip = toolTip;
  item.pUserData = userData;
  AddMenuItem(std::move(item));
}

void CBtnMenu::AddMenuItem(BMPMENUINFO item) {
  // Text and tool tip are cut to kMenuTextUnits - 1 UTF-16 units.
  item.szText.truncate(BMPMENUINFO::kMenuTextUnits - 1);
  item.szToolTip.truncate(BMPMENUINFO::kMenuTextUnits - 1);
  m_items.push_back(std::move(item));
}

bool CBtnMenu::LoadListPictures(const QString& normal, const QString& over, const QString& down,
                                const QString& disable, const QString& mask) {
  // On a high-density screen the skin's @2x pictures, painted at the plain size. The
  // mask stays plain: the shape is that of the plain picture at every density.
  const qreal density = devicePixelRatioF();
  m_pictures = {LoadPicture(normal, density), LoadPicture(over, density), LoadPicture(down, density),
                LoadPicture(disable, density), LoadPicture(mask)};
  // Create refuses to run without the normal picture, so the result tells whether the list can be
  // built.
  return !m_pictures.normal.isNull();
}

void CBtnMenu::CutListPictures(const QImage& normal, const QImage& over, const QImage& down,
                               const QImage& disable, const QRect& rect) {
  // Cut pictures have no mask, so Create leaves the window unshaped.
  m_pictures = {CutPicture(normal, rect), CutPicture(over, rect), CutPicture(down, rect),
                CutPicture(disable, rect), QImage()};
}

void CBtnMenu::SetOffsets(int x, int y) {
  m_nOffsetX = x;
  m_nOffsetY = y;
}

void CBtnMenu::SetCaptionFont(const QString& face, int height, int charWidth) {
  m_strFontFace = face;
  m_nFontHeight = height;
  m_nCharWidth = charWidth;
}

void CBtnMenu::SetTextRect(const QRect& rect) {
  m_bTextRect = true;
  m_rcText = rect;
}

void CBtnMenu::SetColors(quint32 normal, quint32 over) {
  m_crNormal = normal;
  m_crOver = over;
}

void CBtnMenu::SetArrows(const Arrow& up, const Arrow& down) {
  m_arrowUp = up;
  m_arrowDown = down;
}

CBitmapListBtn* CBtnMenu::SlotButton(int slot) const {
  // Slots exist only after Create, so this returns null before it and for any index out of range.
  return slot >= 0 && slot < SlotCount() ? m_slots[slot] : nullptr;
}

// The order matters. The arrows come before the layout because the geometry needs their heights.
// The pictures are stretched before the slots cut their pieces from them. The scroll bar must
// exist before UpdateBar uses it. Without a normal picture nothing is created and the result is
// false.
bool CBtnMenu::Create() {
  if (m_pictures.normal.isNull()) {
    return false;
  }
  const int count = static_cast<int>(m_items.size());
  m_nItemHeight = MenuItemHeight(m_nConfiguredItemHeight, LogicalSize(m_pictures.normal).height());
  m_nVisible = MenuVisibleCount(m_nConfiguredVisible, count);
  CreateArrows();

  MenuLayoutInput input;
  // Pictures cut from a high-density window paint at their plain size.
  input.normalPicture = LogicalSize(m_pictures.normal);
  input.itemHeight = m_nItemHeight;
  input.visibleCount = m_nVisible;
  input.offsetX = m_nOffsetX;
  input.offsetY = m_nOffsetY;
  input.arrowUpHeight = m_pArrowUp != nullptr ? m_pArrowUp->height() : 0;
  input.arrowDownHeight = m_pArrowDown != nullptr ? m_pArrowDown->height() : 0;
  input.stretch = m_bStretch;
  m_geometry = ComputeMenuGeometry(input);
  if (m_geometry.stretch) {
    StretchPictures();
  }
  if (m_pArrowDown != nullptr) {
    // The down arrow is first placed at the top offset like the up arrow. It moves here once the
    // layout knows where it goes.
    m_pArrowDown->move(m_nOffsetX, m_geometry.arrowDown.top());
  }
  CreateSlots();

  setFixedSize(m_geometry.popup);
  move(m_ptAnchor);
  if (!m_pictures.mask.isNull()) {
    // A mask that yields an empty region leaves the window unshaped.
    const QRegion region = RegionFromMask(m_pictures.mask);
    if (!region.isEmpty()) {
      ShapeWindow(*this, region);
    }
  }
  CreateScrollBar();
  RefreshItems(m_nTop);
  UpdateBar();
  show();
  return true;
}

void CBtnMenu::CreateArrows() {
  const auto create = [this](const Arrow& arrow, bool down) -> CBitmapBtn* {
    if (!ArrowDefined(arrow, m_nMenuId)) {
      return nullptr;
    }
    const qreal density = devicePixelRatioF();
    const QImage normal = LoadPicture(arrow.normal, density);
    auto* button = new CBitmapBtn(this);
    button->SetPictures(normal, LoadPicture(arrow.over, density), LoadPicture(arrow.down, density),
                        LoadPicture(arrow.disable, density));
    // Each arrow is as large as its normal picture's painting size.
    button->setGeometry(QRect(QPoint(m_nOffsetX, m_nOffsetY), LogicalSize(normal)));
    button->m_bAutoRepeat = true;
    button->m_nRepeatInterval = kArrowRepeatMs;
    button->m_nAlign = m_nCaptionAlign;
    button->m_crNormal = m_crNormal;
    button->m_crOver = m_crOver;
    button->m_crDown = m_crOver;
    if (!m_strFontFace.isEmpty()) {
      button->SetFontFace(m_strFontFace);
    }
    if (m_nFontHeight != -1) {
      button->m_nFontHeight = m_nFontHeight;
    }
    button->SetCaption(arrow.caption, m_nCaptionIndent, true);
    button->SetSkinKey(down ? QStringLiteral("ARROW_DOWN") : QStringLiteral("ARROW_UP"));
    // Clicks and the repeat ticks while held both move the list one line; right and
    // middle presses do nothing.
    connect(button, &CBitmapBtn::command, this, [this, down](quint32 wParam) {
      // The arrow button's id is never set, so it stays 0 and a plain left click arrives as wParam
      // 0. The repeat ticks arrive as kRepeatCommand.
      if (wParam == 0 || wParam == CBitmapBtn::kRepeatCommand) {
        OnArrow(down);
      }
    });
    return button;
  };
  m_pArrowUp = create(m_arrowUp, false);
  m_pArrowDown = create(m_arrowDown, true);
}

void CBtnMenu::StretchPictures() {
  const int height = m_geometry.popup.height();
  // The mask is stretched with the pictures, so the shape matches the popup's final height. The
  // top and bottom bands are each one item tall.
  for (QImage* picture :
       {&m_pictures.normal, &m_pictures.over, &m_pictures.down, &m_pictures.disable, &m_pictures.mask}) {
    *picture = StretchPicture(*picture, m_nItemHeight, height);
  }
}

void CBtnMenu::CreateSlots() {
  for (int slot = 0; slot < m_nVisible; ++slot) {
    auto* button = new CBitmapListBtn(this);
    const QRect place = m_geometry.SlotRect(slot);
    button->setGeometry(place);
    if (!m_strFontFace.isEmpty()) {
      button->SetFontFace(m_strFontFace);
    }
    if (m_nFontHeight != -1) {
      button->m_nFontHeight = m_nFontHeight;
    }
    if (m_nCharWidth != -1) {
      button->m_nCharWidth = m_nCharWidth;
    }
    if (m_bTextRect) {
      button->SetCustomCaptionRect(m_rcText);
    }
    button->m_nAlign = m_nCaptionAlign;
    // With per-item pictures every slot cuts the same top-left piece of its own size. Otherwise
    // each slot cuts the part of the list picture under its place in the popup.
    const QRect cut = m_bPerItemPictures ? QRect(QPoint(0, 0), place.size()) : place;
    button->SetPictures(CutPicture(m_pictures.normal, cut), CutPicture(m_pictures.over, cut),
                        CutPicture(m_pictures.down, cut), CutPicture(m_pictures.disable, cut));
    connect(button, &CBitmapBtn::command, this, [this, button](quint32 wParam) {
      // The high word says which press this is: 0x00FF is a right press, and 0 is a left click.
      // The repeat code also has a high word of 0, so it is excluded here. Middle presses (0xFFFF)
      // are ignored.
      const quint32 code = wParam >> 16;
      if (code == CBitmapBtn::kRightButtonCode) {
        OnItemMessage(button, kMenuItemRightClicked);
      } else if (code == 0 && wParam != CBitmapBtn::kRepeatCommand) {
        OnItemClicked(button);
      }
    });
    connect(button, &CBitmapListBtn::doubleClicked, this,
            [this, button] { OnItemMessage(button, kMenuItemDoubleClicked); });
    connect(button, &CBitmapListBtn::scrollRequested, this, &CBtnMenu::OnVScroll);
    connect(button, &CBitmapBtn::mouseMoved, this,
            [this](QPoint pos, Qt::MouseButtons) { OnItemMouseMove(pos); });
    m_slots.push_back(button);
  }
}

void CBtnMenu::CreateScrollBar() {
  m_pScrollBar = new CSkinScrollBar(Qt::Vertical, this);
  m_pScrollBar->setObjectName(QStringLiteral("SCROLL_BAR_%1").arg(kScrollBarId));
  m_pScrollBar->LoadStrip(m_nScrollBarResource, m_scrollBarTone);
  // The bar's width is the tile width of its strip. It covers positions 0 to count - 1 with a page
  // of m_nVisible rows.
  m_pScrollBar->setGeometry(m_geometry.ScrollBarRect(m_pScrollBar->TileSize().width()));
  m_pScrollBar->SetScrollInfo(0, static_cast<int>(m_items.size()) - 1, m_nVisible, m_nTop);
  connect(m_pScrollBar, &CSkinScrollBar::vScrollRequested, this, &CBtnMenu::OnVScroll);
}

void CBtnMenu::UpdateBar() {
  const int count = static_cast<int>(m_items.size());
  // The bar is shown only when there are more items than rows, and only then does it narrow the
  // rows. Example: a 200 px column with a 16 px bar leaves 184 px rows, which puts the sub-item
  // arrow at x 165.
  const bool scrolls = count > m_nVisible;
  const int barWidth = scrolls ? m_pScrollBar->width() : 0;
  for (CBitmapListBtn* button : m_slots) {
    button->resize(m_geometry.itemColumn.width() - barWidth, button->height());
  }
  if (scrolls) {
    m_pScrollBar->SetScrollInfo(0, count - 1, m_nVisible, m_nTop);
  }
  m_pScrollBar->setVisible(scrolls);
  // The sub-item arrows follow the row's right edge.
  for (int slot = 0; slot < SlotCount(); ++slot) {
    ShowItemInSlot(slot);
  }
}

void CBtnMenu::RefreshItems(int top) {
  // -1 keeps the current top row but still refills every slot.
  if (top == -1) {
    top = m_nTop;
  }
  top = ClampTopIndex(top, static_cast<int>(m_items.size()), m_nVisible);
  const bool changed = top != m_nTop;
  m_nTop = top;
  // The scroll notification is posted only when it was turned on and the top row really changed
  // after clamping.
  if (m_bScrollNotify && changed) {
    Post(ScrollNotification());
  }
  for (int slot = 0; slot < SlotCount(); ++slot) {
    ShowItemInSlot(slot);
  }
  // The bar does not exist before Create, so RefreshItems can run earlier without it.
  if (m_pScrollBar != nullptr) {
    m_pScrollBar->SetScrollPos(m_nTop);
  }
}

void CBtnMenu::ShowItemInSlot(int slot) {
  CBitmapListBtn* button = m_slots[slot];
  const int index = m_nTop + slot;
  static const BMPMENUINFO kEmpty{};
  const bool exists = index < static_cast<int>(m_items.size());
  // A slot past the last item shows an empty item. Its empty text hides the button, as it does for
  // any item without text.
  const BMPMENUINFO& item = exists ? m_items[index] : kEmpty;
  button->SetCaption(item.szText, m_nCaptionIndent, -1);
  button->setVisible(!item.szText.isEmpty());
  if (item.bHasSubItems) {
    // Centred in rows taller than the arrow, so it lines up with the caption.
    const int arrowY = qMax(0, (button->height() - ListIconPicture(kSubItemArrowIcon).height()) / 2);
    button->SetIcon(kSubItemArrowIcon, button->width() - kSubItemArrowInset, arrowY);
  } else {
    button->SetIcon(item.nMark, 0, kListIconY);
  }
  // A disabled item uses the disabled colour for the normal, over and down states alike.
  const quint32 normal = item.bEnabled ? m_crNormal : kDisabledColor;
  const quint32 over = item.bEnabled ? m_crOver : kDisabledColor;
  button->m_crNormal = normal;
  button->m_crOver = over;
  button->m_crDown = over;
  button->SetToolTipText(item.szToolTip);
  button->SetUserData(item.pUserData);
  button->SetChecked(exists && index == m_nSelected ? 1 : 0);
  // Rows get a focus ring only after SetRingedRow has switched row-ring mode on.
  if (m_bRowRing) {
    button->SetFocusRingShown(exists && index == m_nRingedRow);
  }
  button->update();
}

// Row-ring mode stays on from the first call. A negative row rings no slot.
void CBtnMenu::SetRingedRow(int row) {
  m_bRowRing = true;
  m_nRingedRow = row;
  for (int slot = 0; slot < SlotCount(); ++slot) {
    m_slots[slot]->SetFocusRingShown(row >= 0 && m_nTop + slot == row);
  }
}

void CBtnMenu::SelectItem(int index, bool scrollIntoView) {
  const int count = static_cast<int>(m_items.size());
  // An index out of range clears the selection and unchecks every slot.
  if (index < 0 || index >= count) {
    m_nSelected = -1;
  } else {
    m_nSelected = index;
    if (scrollIntoView) {
      const int top = TopIndexShowing(index, m_nTop, count, m_nVisible);
      if (top != m_nTop) {
        // RefreshItems refills every slot, including its checked state, so the loop below is not
        // needed.
        RefreshItems(top);
        return;
      }
    }
  }
  for (int slot = 0; slot < SlotCount(); ++slot) {
    m_slots[slot]->SetChecked(m_nSelected >= 0 && m_nTop + slot == m_nSelected ? 1 : 0);
  }
  if (m_pScrollBar != nullptr) {
    m_pScrollBar->SetScrollPos(m_nTop);
  }
}

void CBtnMenu::OnVScroll(quint32 wParam) {
  // The request is in the low word and the thumb position in the high word. Example: (5 << 16) |
  // request passes thumb 5.
  const int request = static_cast<int>(wParam & 0xFFFF);
  const int thumb = static_cast<int>(wParam >> 16);
  RefreshItems(ScrolledTopIndex(request, thumb, m_nTop, static_cast<int>(m_items.size()), m_nVisible));
}

int CBtnMenu::ItemIndexOf(const QObject* button) const {
  const auto found = std::find(m_slots.begin(), m_slots.end(), button);
  if (found == m_slots.end()) {
    return -1;
  }
  const int index = m_nTop + static_cast<int>(found - m_slots.begin());
  // A slot that shows no item, past the end of the list, yields -1.
  return index < static_cast<int>(m_items.size()) ? index : -1;
}

void CBtnMenu::OnItemClicked(QObject* button) {
  const int index = ItemIndexOf(button);
  // Disabled items and items that open a sub-list are never chosen. The selection moves without
  // scrolling before the chosen message is posted.
  if (index < 0 || !m_items[index].bEnabled || m_items[index].bHasSubItems) {
    return;
  }
  SelectItem(index, false);
  Post(PackItemMessage(kMenuItemChosen, index, m_nMenuId, m_items[index].nCommandId));
}

void CBtnMenu::OnItemMessage(QObject* button, quint32 message) {
  const int index = ItemIndexOf(button);
  if (index < 0 || !m_items[index].bEnabled || m_items[index].bHasSubItems) {
    return;
  }
  Post(PackItemMessage(message, index, m_nMenuId, m_items[index].nCommandId));
}

void CBtnMenu::OnArrow(bool down) {
  // The message is posted before the list scrolls. The new top is floored at 0 here, and
  // RefreshItems clamps the other end.
  Post(PackArrowMessage(down, m_nMenuId, down ? m_arrowDown.value : m_arrowUp.value));
  RefreshItems(std::max(0, m_nTop + (down ? 1 : -1)));
}

void CBtnMenu::OnItemMouseMove(QPoint globalPos) {
  int slot = -1;
  for (int i = 0; i < SlotCount(); ++i) {
    const CBitmapListBtn* button = m_slots[i];
    // The hit test is done in screen coordinates because the moves can come from a sub-list
    // forwarding them.
    if (button->isVisible() && QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(globalPos)) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    return;
  }
  const int index = m_nTop + slot;
  // Moving to another row closes the open sub-list. Staying on the same row keeps it open.
  if (m_pSubList != nullptr && index != m_nSubListItem) {
    CloseSubList();
  }
  if (m_pSubList == nullptr && index < static_cast<int>(m_items.size()) && m_items[index].bHasSubItems) {
    OpenSubListFor(index, slot);
  }
}

void CBtnMenu::OpenSubListFor(int index, int slot) {
  auto* sub = new CBtnMenu(index, m_items, this);
  // The child copies this list's settings, including the sub-list picture files, so a deeper
  // sub-list is built the same way.
  sub->LoadListPictures(m_subListFiles[0], m_subListFiles[1], m_subListFiles[2], m_subListFiles[3],
                        m_subListFiles[4]);
  sub->SetSubListPictureFiles(m_subListFiles);
  sub->SetCaptionFont(m_strFontFace, m_nFontHeight, m_nCharWidth);
  sub->SetScrollBarResource(m_nScrollBarResource);
  sub->SetScrollBarTone(m_scrollBarTone);
  sub->SetItemHeight(m_nItemHeight);
  sub->SetArrows(m_arrowUp, m_arrowDown);
  sub->SetOffsets(m_nOffsetX, m_nOffsetY);
  sub->SetVisibleCount(m_nConfiguredVisible);
  sub->SetStretch(m_bStretch);
  if (m_bTextRect) {
    sub->SetTextRect(m_rcText);
  }
  sub->SetCaptionAlignment(m_nCaptionAlign);
  sub->SetCaptionIndent(m_nCaptionIndent);
  sub->SetColors(m_crNormal, m_crOver);

  const int pictureWidth = LogicalSize(m_pictures.normal).width();
  const QPoint anchor =
      SubListAnchor(m_ptAnchor, pictureWidth, m_geometry.arrowUpHeight, slot, m_nItemHeight);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the size is INT_MAX in both directions, so the anchor is corrected
  // against no real edge.
  const QSize screenSize = screen != nullptr ? screen->geometry().size() : QSize(INT_MAX, INT_MAX);
  const int rows =
      SubListRowCount(static_cast<int>(sub->Items().size()), m_nConfiguredVisible, m_nVisible, slot);
  sub->SetAnchor(CorrectSubListAnchor(anchor, screenSize, LogicalSize(sub->ListPictures().normal).width(),
                                      pictureWidth, rows, m_nItemHeight));

  connect(sub, &CBtnMenu::messagePosted, this,
          [this, index](quint32 message, quint32 wParam, quint32 lParam) {
            OnSubListMessage(index, MenuMessage{message, wParam, lParam});
          });
  m_pSubList = sub;
  m_nSubListItem = index;
  // The item is marked open before Create runs. If Create fails because the child's normal picture
  // is missing, CloseSubList deletes the child and clears the mark again.
  m_items[index].bSubListOpen = 1;
  if (!sub->Create()) {
    CloseSubList();
  }
}

void CBtnMenu::OnSubListMessage(int parentIndex, const MenuMessage& message) {
  // Only chosen and arrow messages travel up. They are repackaged with the parent item's index and
  // command id, and every other message from the sub-list is dropped.
  if (message.message != kMenuItemChosen && message.message != kMenuArrowClicked) {
    return;
  }
  if (parentIndex < 0 || parentIndex >= static_cast<int>(m_items.size())) {
    return;
  }
  Post(RepackSubListMessage(message, parentIndex, m_items[parentIndex].nCommandId));
}

void CBtnMenu::CloseSubList() {
  if (m_pSubList == nullptr) {
    return;
  }
  // The sub-list is deleted at once, not deferred.
  delete m_pSubList;
  m_pSubList = nullptr;
  if (m_nSubListItem >= 0 && m_nSubListItem < static_cast<int>(m_items.size())) {
    m_items[m_nSubListItem].bSubListOpen = 0;
  }
  m_nSubListItem = -1;
}

void CBtnMenu::Post(const MenuMessage& message) {
  // Posted, as a window message would be: the owner may destroy the list when it
  // receives it, which must not happen inside the list's own event handling.
  QMetaObject::invokeMethod(
      this, [this, message] { emit messagePosted(message.message, message.wParam, message.lParam); },
      Qt::QueuedConnection);
}

void CBtnMenu::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The whole popup shows the normal picture. The slots and arrows draw their own pieces on top of
  // it.
  PaintShaped(painter, *this, m_pictures.normal);
}

void CBtnMenu::keyPressEvent(QKeyEvent* event) {
  // Escape and Enter neither close the list nor choose an item.
  event->accept();
}

void CBtnMenu::mousePressEvent(QMouseEvent* event) {
  // While the list is open every press of this program comes here first; one outside
  // closes the list (QWidget's popup handling) and is then handed on.
  const QPoint global = event->globalPosition().toPoint();
  // A press outside the list that lands on m_pNoReplay sets WA_NoMouseReplay, so Qt does not
  // replay that press to the widget under it when the popup closes.
  if (!rect().contains(event->position().toPoint()) && m_pNoReplay != nullptr &&
      QRect(m_pNoReplay->mapToGlobal(QPoint(0, 0)), m_pNoReplay->size()).contains(global)) {
    setAttribute(Qt::WA_NoMouseReplay);
  }
  QDialog::mousePressEvent(event);
}

void CBtnMenu::mouseMoveEvent(QMouseEvent* event) {
  // The open sub-list receives the moves over its opener too: the opener still
  // decides which of its items' sub-lists is open.
  // Queued: the opener may close this list, which must not happen inside its own
  // event handling.
  if (m_pParentMenu != nullptr && !rect().contains(event->position().toPoint())) {
    QMetaObject::invokeMethod(
        m_pParentMenu,
        [opener = m_pParentMenu, global = event->globalPosition().toPoint()] {
          opener->OnItemMouseMove(global);
        },
        Qt::QueuedConnection);
    // A move forwarded to the opener is not passed on to QDialog.
    return;
  }
  QDialog::mouseMoveEvent(event);
}
