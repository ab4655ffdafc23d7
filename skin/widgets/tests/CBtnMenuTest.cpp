/*
 * Checks the popup list: how many item slots it builds, how it sizes them and its scroll bar, and
 * how bar, wheel, arrows and selection move its top index. It also checks which messages clicks
 * post to the owner and how hovering opens sub-lists beside it. Each test adds items and sets
 * pictures, item height, visible count and anchor, then calls Create last, since the checks read
 * the layout Create builds. Posted messages reach the owner only through the event loop, so they
 * are read through Delivered. wParam holds the item index in its high half and the sub-item index,
 * or 0xFFFF for none, in its low half. lParam holds the item's command high and the sub-item's
 * command low.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QWheelEvent>

#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CSkinScrollBar.h"
#include "skin/widgets/ListIcons.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

constexpr int kItemHeight = 30;
const QColor kNormal(240, 240, 240);
const QColor kOver(200, 220, 255);
const QColor kDown(255, 0, 80);

// Five state pictures, the last one empty. The 180-pixel height is six 30-pixel rows, and it sets
// the menu's height when the menu is not stretched.
CBtnMenu::Pictures ListPictures(QSize size = QSize(200, 6 * kItemHeight)) {
  return {SolidPicture(size, kNormal), SolidPicture(size, kOver), SolidPicture(size, kDown),
          SolidPicture(size, Qt::gray), QImage()};
}

void Click(QWidget& widget, Qt::MouseButton button = Qt::LeftButton) {
  const QPoint at(widget.width() / 2, widget.height() / 2);
  // The press and release are sent straight to the widget, so no event loop round is needed for
  // the widget to see them.
  QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), button, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &release);
}

void Wheel(QWidget& widget, int delta) {
  const QPointF at(widget.width() / 2, widget.height() / 2);
  // A delta of 120 is one notch, and a negative delta scrolls down.
  QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&widget, &wheel);
}

QPoint SlotCentre(const CBtnMenu& menu, int slot) {
  const CBitmapListBtn* button = menu.SlotButton(slot);
  // Returns a global point, which is the form OnItemMouseMove takes.
  return button->mapToGlobal(QPoint(button->width() / 2, button->height() / 2));
}

// The track's last pixel, below the thumb while the list is at its top.
QColor TrackEndPixel(CSkinScrollBar& bar) {
  const ScrollBarGeometry geometry = bar.Geometry();
  return bar.grab().toImage().pixelColor(bar.width() / 2, geometry.arrowLength + geometry.trackLength - 1);
}

using Message = QList<QVariant>;
Message Posted(quint32 message, quint32 wParam, quint32 lParam) { return {message, wParam, lParam}; }

// What the owner has received once the posted messages are delivered: one round of
// the event loop per list a message passes through on its way up.
QList<Message> Delivered(QSignalSpy& spy) {
  for (int hop = 0; hop < 3; ++hop) {
    QCoreApplication::processEvents();
  }
  return QList<Message>(spy.begin(), spy.end());
}

// A main list (id -1) of COUNT items "Item n" with command ids 100 + n.
class MenuTest : public ::testing::Test {
 protected:
  void Fill(int count) {
    for (int i = 0; i < count; ++i) {
      m_menu.AddMenuItem(QStringLiteral("Item %1").arg(i), 100 + i);
    }
  }
  void CreateMenu(int visible) {
    m_menu.SetListPictures(ListPictures());
    m_menu.SetItemHeight(kItemHeight);
    m_menu.SetVisibleCount(visible);
    m_menu.SetAnchor(QPoint(10, 20));
    ASSERT_TRUE(m_menu.Create());
  }

  // The members are declared in this order so the owner exists before the menu is parented to it,
  // and the spy is destroyed before the menu it watches.
  QWidget m_owner;
  CBtnMenu m_menu{&m_owner};
  QSignalSpy m_spy{&m_menu, &CBtnMenu::messagePosted};
};

TEST_F(MenuTest, TenItemsSixVisibleShowTheBarAndPageDownStopsAtTheLastPage) {
  Fill(10);
  CreateMenu(6);
  EXPECT_EQ(m_menu.SlotCount(), 6);
  EXPECT_TRUE(m_menu.ScrollBar()->isVisibleTo(&m_menu));
  // The bar is one 26-pixel tile wide, placed at the right edge from x 174 to 199, and is as tall
  // as six rows.
  EXPECT_EQ(m_menu.ScrollBar()->geometry(), QRect(200 - 26, 0, 26, 180));
  EXPECT_EQ(m_menu.SlotButton(0)->width(), 200 - 26) << "the items make room for the bar";
  EXPECT_EQ(m_menu.pos(), QPoint(10, 20));

  // From top 0, a page of 6 would pass the last possible top, 10 - 6 = 4, so it stops there; a
  // second page down leaves the top at 4.
  m_menu.OnVScroll(kScrollPageDown);
  EXPECT_EQ(m_menu.TopIndex(), 4);
  m_menu.OnVScroll(kScrollPageDown);
  EXPECT_EQ(m_menu.TopIndex(), 4);
  EXPECT_EQ(m_menu.SlotButton(0)->Caption(), "Item 4");
  EXPECT_EQ(m_menu.SlotButton(5)->Caption(), "Item 9");
  EXPECT_EQ(m_menu.ScrollBar()->ScrollInfo().pos, 4);
  EXPECT_TRUE(Delivered(m_spy).isEmpty()) << "scrolling tells the owner nothing by default";
}

TEST_F(MenuTest, ThreeItemsSixVisibleShowThreeSlotsAndNoBar) {
  Fill(3);
  CreateMenu(6);
  EXPECT_EQ(m_menu.SlotCount(), 3);
  EXPECT_FALSE(m_menu.ScrollBar()->isVisibleTo(&m_menu));
  EXPECT_EQ(m_menu.SlotButton(2)->width(), 200);
  EXPECT_EQ(m_menu.size(), QSize(200, 180)) << "without the stretch flag the picture decides";
}

TEST_F(MenuTest, ClicksPostTheItemIndexAndCommandOfEnabledItemsOnly) {
  Fill(10);
  m_menu.AddMenuItem(QStringLiteral("Disabled"), 110, false, false);
  CreateMenu(6);
  // Top index 4 puts item 6, with command 106, in slot 2.
  m_menu.RefreshItems(4);
  Click(*m_menu.SlotButton(2));
  EXPECT_EQ(Delivered(m_spy), (QList<Message>{Posted(0x0501, (6u << 16) | 0xFFFF, 106u << 16)}));
  // The click also selects the item: its index is kept and its slot is drawn checked.
  EXPECT_EQ(m_menu.SelectedIndex(), 6);
  EXPECT_EQ(m_menu.SlotButton(2)->Checked(), 1);

  m_spy.clear();
  // With top 5, item 6 sits in slot 1 and the disabled item 10 sits in slot 5.
  m_menu.RefreshItems(5);
  EXPECT_EQ(m_menu.SlotButton(1)->Checked(), 1) << "the selection moves with its item";
  Click(*m_menu.SlotButton(5));  // the disabled item
  EXPECT_TRUE(Delivered(m_spy).isEmpty());
  EXPECT_EQ(m_menu.SelectedIndex(), 6);

  // A right click on item 5 and a lone double-click on item 6 post two other message codes, packed
  // the same way.
  Click(*m_menu.SlotButton(0), Qt::RightButton);
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(m_menu.SlotButton(1), &twice);
  EXPECT_EQ(Delivered(m_spy), (QList<Message>{Posted(0x5402, (5u << 16) | 0xFFFF, 105u << 16),
                                              Posted(0x5401, (6u << 16) | 0xFFFF, 106u << 16)}));
}

TEST_F(MenuTest, AnItemWithoutTextLeavesItsSlotHidden) {
  m_menu.AddMenuItem(QStringLiteral("First"), 1);
  m_menu.AddMenuItem(QString(), 2);
  m_menu.AddMenuItem(QStringLiteral("Third"), 3);
  CreateMenu(6);
  EXPECT_TRUE(m_menu.SlotButton(0)->isVisibleTo(&m_menu));
  EXPECT_FALSE(m_menu.SlotButton(1)->isVisibleTo(&m_menu));
  EXPECT_EQ(m_menu.SlotButton(0)->accessibleName(), "First");
  m_menu.SetSkinKey(QStringLiteral("LIST_SUB_MODE"));
  EXPECT_EQ(m_menu.accessibleName(), "LIST_SUB_MODE");
}

TEST_F(MenuTest, WheelOverAnItemScrollsOneLinePerNotch) {
  Fill(10);
  CreateMenu(6);
  // Each 120 of delta moves one line: -120 gives top 1, -240 moves two more to 3, and +120 goes
  // back to 2. Which slot is under the cursor does not matter.
  Wheel(*m_menu.SlotButton(3), -120);
  EXPECT_EQ(m_menu.TopIndex(), 1);
  Wheel(*m_menu.SlotButton(3), -240);
  EXPECT_EQ(m_menu.TopIndex(), 3);
  Wheel(*m_menu.SlotButton(0), 120);
  EXPECT_EQ(m_menu.TopIndex(), 2);
}

TEST_F(MenuTest, SelectingAnItemOutOfViewScrollsItIntoTheLastSlot) {
  Fill(10);
  CreateMenu(6);
  // Item 8 lies below the view, so the list scrolls until it lands in the last slot: top 8 - 5 =
  // 3.
  m_menu.SelectItem(8, true);
  EXPECT_EQ(m_menu.TopIndex(), 3);
  EXPECT_EQ(m_menu.SlotButton(5)->Checked(), 1);
  m_menu.SelectItem(-1, false);
  EXPECT_EQ(m_menu.SelectedIndex(), -1);
  EXPECT_EQ(m_menu.SlotButton(5)->Checked(), 0);
}

TEST_F(MenuTest, ScrollNotificationTellsTheOwnerOfEveryNewTopIndex) {
  Fill(10);
  m_menu.SetScrollNotify(true);
  CreateMenu(6);
  // The first refresh changes the top to 3 and posts; repeating 3 posts nothing; the line up to 2
  // posts again, giving two messages.
  m_menu.RefreshItems(3);
  m_menu.RefreshItems(3);
  m_menu.OnVScroll(kScrollLineUp);
  EXPECT_EQ(Delivered(m_spy),
            (QList<Message>{Posted(0x0501, 0xFFFFFFFF, 0xFFFFFFFF), Posted(0x0501, 0xFFFFFFFF, 0xFFFFFFFF)}));
}

TEST_F(MenuTest, StretchedListKeepsTheTopAndBottomBandsOfItsPictures) {
  Fill(6);
  QImage normal = SolidPicture(QSize(200, 100), Qt::green);
  for (int x = 0; x < 200; ++x) {
    normal.setPixelColor(x, 0, Qt::red);
    normal.setPixelColor(x, 99, Qt::blue);
  }
  CBtnMenu::Pictures pictures = ListPictures(QSize(200, 100));
  pictures.normal = normal;
  m_menu.SetListPictures(pictures);
  m_menu.SetItemHeight(kItemHeight);
  m_menu.SetVisibleCount(6);
  // An offset of 1 puts slot 0 at y 1 and, with stretching, makes the list 6 x 30 + 2 = 182 high.
  m_menu.SetOffsets(0, 1);
  m_menu.SetStretch(true);
  ASSERT_TRUE(m_menu.Create());
  EXPECT_EQ(m_menu.size(), QSize(200, 6 * kItemHeight + 2));
  const QImage& stretched = m_menu.ListPictures().normal;
  ASSERT_EQ(stretched.height(), 182);
  // The 100-row picture grows to 182 rows, keeping its red first row and blue last row at the ends
  // and filling the middle with green.
  EXPECT_EQ(stretched.pixelColor(5, 0), QColor(Qt::red));
  EXPECT_EQ(stretched.pixelColor(5, 181), QColor(Qt::blue));
  EXPECT_EQ(stretched.pixelColor(5, 30), QColor(Qt::green));
  EXPECT_EQ(stretched.pixelColor(5, 151), QColor(Qt::green));
  // With six items in six rows there is no bar, so the slot takes the full 200 width.
  EXPECT_EQ(m_menu.SlotButton(0)->geometry(), QRect(0, 1, 200, kItemHeight));
}

TEST_F(MenuTest, TheBarIsLightUnlessTheListAsksForTheDarkTone) {
  Fill(10);
  CreateMenu(6);
  EXPECT_GT(TrackEndPixel(*m_menu.ScrollBar()).lightness(), 192);

  QWidget owner;
  CBtnMenu dark(&owner);
  for (int i = 0; i < 10; ++i) {
    dark.AddMenuItem(QStringLiteral("Item %1").arg(i), 100 + i);
  }
  dark.SetListPictures(ListPictures());
  dark.SetItemHeight(kItemHeight);
  dark.SetVisibleCount(6);
  dark.SetScrollBarTone(ScrollBarTone::kDark);
  ASSERT_TRUE(dark.Create());
  EXPECT_EQ(dark.ScrollBar()->geometry(), m_menu.ScrollBar()->geometry()) << "the tone changes no size";
  EXPECT_LT(TrackEndPixel(*dark.ScrollBar()).lightness(), 64);
}

// Lists with arrows and sub-lists load their pictures from files.
class MenuFilesTest : public MenuTest {
 protected:
  QString Picture(const QString& name, QSize size, QColor color) {
    const QString path = m_env.Path(name);
    // The picture is saved in the test environment's folder and its path returned, since these
    // lists take file names.
    EXPECT_TRUE(SolidPicture(size, color).save(path));
    return path;
  }
  // Adds an item with COUNT sub-items whose list is drawn from one plain picture of
  // ROWS rows.
  void AddItemWithSubList(const QString& text, int count, int rows) {
    BMPMENUINFO parent;
    parent.szText = text;
    parent.bHasSubItems = 1;
    parent.subItems.resize(count);
    for (BMPMENUINFO& item : parent.subItems) {
      item.szText = QStringLiteral("x");
    }
    m_menu.AddMenuItem(parent);
    const QString sub = Picture("sub.png", QSize(150, rows * kItemHeight), kNormal);
    // The same file serves the four state pictures, and the fifth stays empty.
    m_menu.SetSubListPictureFiles({sub, sub, sub, sub, QString()});
  }

  TestEnvironment m_env;
};

TEST_F(MenuFilesTest, ArrowsPostTheirValueAndMoveOneLine) {
  Fill(10);
  CBtnMenu::Arrow up;
  up.value = 7;
  up.normal = Picture("up.png", QSize(200, 20), Qt::darkGray);
  CBtnMenu::Arrow down = up;
  down.value = 8;
  down.normal = Picture("down.png", QSize(200, 24), Qt::darkGray);
  m_menu.SetArrows(up, down);
  // With stretch on, the arrows add to the height: 20 above the six rows and 24 below, 224 in all.
  m_menu.SetStretch(true);
  CreateMenu(6);
  ASSERT_NE(m_menu.ArrowButton(false), nullptr);
  ASSERT_NE(m_menu.ArrowButton(true), nullptr);
  // The down arrow, ArrowButton(true), sits under the rows, starting at 20 + 180.
  EXPECT_EQ(m_menu.ArrowButton(true)->geometry(), QRect(0, 20 + 180, 200, 24));
  EXPECT_EQ(m_menu.SlotButton(0)->geometry().top(), 20);
  EXPECT_EQ(m_menu.height(), 20 + 180 + 24);

  // The sequence is down, down, a right-click on down, then up. The right-click neither moves the
  // list nor posts, which leaves top 1 and three messages. In each, the wParam high half tells
  // down (1) from up (0), and lParam carries the arrow's value.
  Click(*m_menu.ArrowButton(true));
  Click(*m_menu.ArrowButton(true));
  Click(*m_menu.ArrowButton(true), Qt::RightButton);
  Click(*m_menu.ArrowButton(false));
  EXPECT_EQ(m_menu.TopIndex(), 1);
  EXPECT_EQ(Delivered(m_spy),
            (QList<Message>{Posted(0x5403, 0x1FFFF, 8u << 16), Posted(0x5403, 0x1FFFF, 8u << 16),
                            Posted(0x5403, 0xFFFF, 7u << 16)}));
  EXPECT_TRUE(m_menu.ArrowButton(true)->m_bAutoRepeat);
  EXPECT_EQ(m_menu.ArrowButton(true)->m_nRepeatInterval, 100);
}

TEST_F(MenuFilesTest, AnArrowOfAnotherListIsNotShown) {
  Fill(10);
  CBtnMenu::Arrow up;
  up.listId = 3;
  up.normal = Picture("up.png", QSize(200, 20), Qt::darkGray);
  // listId 3 is not the main list's -1, so the up arrow is skipped, and the default-built down
  // arrow is not shown either.
  m_menu.SetArrows(up, CBtnMenu::Arrow{});
  CreateMenu(6);
  EXPECT_EQ(m_menu.ArrowButton(false), nullptr);
  EXPECT_EQ(m_menu.ArrowButton(true), nullptr);
}

TEST_F(MenuFilesTest, HoverOpensSubListsAndTheirChoiceIsRepackedForTheOwner) {
  m_menu.AddMenuItem(QStringLiteral("Plain"), 40);
  BMPMENUINFO languages;
  languages.szText = QStringLiteral("Language");
  languages.bHasSubItems = 1;
  languages.nCommandId = 41;
  for (int i = 0; i < 4; ++i) {
    BMPMENUINFO sub;
    sub.szText = QStringLiteral("Sub %1").arg(i);
    sub.nCommandId = 70 + i;
    languages.subItems.push_back(sub);
  }
  m_menu.AddMenuItem(languages);
  const QString sub = Picture("sub.png", QSize(150, 4 * kItemHeight), kNormal);
  m_menu.SetSubListPictureFiles({sub, sub, sub, sub, QString()});
  CreateMenu(6);

  CBitmapListBtn* row = m_menu.SlotButton(1);
  EXPECT_EQ(row->IconId(), kSubItemArrowIcon);
  // The arrow sits in the row's last 19 columns, and (30 - 17) / 2 = 6 centres it vertically.
  EXPECT_EQ(row->IconPos(), QPoint(200 - 19, (kItemHeight - 17) / 2)) << "the arrow is centred in the row";
  Click(*row);
  EXPECT_TRUE(Delivered(m_spy).isEmpty()) << "an item with sub-items is not chosen";

  // Hovering the row opens its sub-list; the sub-list's id is the parent item's index, 1.
  m_menu.OnItemMouseMove(SlotCentre(m_menu, 1));
  CBtnMenu* subList = m_menu.OpenSubList();
  ASSERT_NE(subList, nullptr);
  EXPECT_EQ(subList->MenuId(), 1);
  EXPECT_EQ(subList->Items().size(), 4u);
  // The sub-list is anchored at the main list's right edge, 10 + 200, and at the row's top, 20 +
  // 30.
  EXPECT_EQ(subList->Anchor(), QPoint(10 + 200, 20 + kItemHeight));
  EXPECT_TRUE(m_menu.Items()[1].bSubListOpen);

  Click(*subList->SlotButton(2));
  // The sub-list's choice reaches the owner through the main list: index 1 and sub-item 2 go in
  // wParam, and commands 41 and 72 in lParam.
  EXPECT_EQ(Delivered(m_spy), (QList<Message>{Posted(0x0501, (1u << 16) | 2, (41u << 16) | 72)}));

  // Hovering another row closes the open sub-list and clears its parent's open flag.
  m_menu.OnItemMouseMove(SlotCentre(m_menu, 0));
  EXPECT_EQ(m_menu.OpenSubList(), nullptr);
  EXPECT_FALSE(m_menu.Items()[1].bSubListOpen);
}

TEST_F(MenuFilesTest, ADarkListOpensSubListsWithTheDarkBar) {
  AddItemWithSubList(QStringLiteral("Languages"), 10, 6);
  m_menu.SetScrollBarTone(ScrollBarTone::kDark);
  CreateMenu(6);
  m_menu.OnItemMouseMove(SlotCentre(m_menu, 0));
  CBtnMenu* subList = m_menu.OpenSubList();
  ASSERT_NE(subList, nullptr);
  // The sub-list takes the parent's dark tone; ten sub-items in six rows need a bar, which is what
  // the check inspects.
  ASSERT_TRUE(subList->ScrollBar()->isVisibleTo(subList)) << "ten sub-items in six rows scroll";
  EXPECT_LT(TrackEndPixel(*subList->ScrollBar()).lightness(), 64);
}

TEST_F(MenuFilesTest, SubListNearTheScreenEdgeOpensOnTheOtherSide) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  AddItemWithSubList(QStringLiteral("More"), 3, 3);
  m_menu.SetListPictures(ListPictures());
  m_menu.SetItemHeight(kItemHeight);
  m_menu.SetAnchor(QPoint(screen.width() - 250, screen.height() - 40));
  ASSERT_TRUE(m_menu.Create());
  // The menu's right edge would sit at screen width - 50, and a 150-wide sub-list there would pass
  // the edge. It therefore opens to the left of the menu, at width - 250 - 150 = width - 400.
  m_menu.OnItemMouseMove(SlotCentre(m_menu, 0));
  ASSERT_NE(m_menu.OpenSubList(), nullptr);
  // Two rows (three items less one) would pass the bottom; the right edge is passed too.
  EXPECT_EQ(m_menu.OpenSubList()->Anchor(),
            QPoint(screen.width() - 250 + 200 - 150 - 200, screen.height() - 40 - 2 * kItemHeight));
}

}  // namespace
