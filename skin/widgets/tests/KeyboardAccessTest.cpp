/*
 * Checks keyboard and screen-reader access to the skinned widgets: a focus ring that appears only
 * once the keyboard is in use and contrasts on light and dark surfaces, Space as the activating
 * key while Enter, Escape, arrows and letters do nothing, and names, roles, states, actions and
 * values for buttons, lists, menus and the slider. It also checks tab order sorted by position.
 * The fixture writes a skin whose W section lays out controls and whose ACCESSIBLE section names
 * them. AccessibleListTest adds an eight-row list with three rows in sight. Events are sent
 * synchronously, so each check sees their effect at once.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>

#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/CSkinScrollBar.h"
#include "skin/widgets/FocusRing.h"
#include "skin/widgets/KeyboardFocus.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestSkin.h"
#include "tests/support/WidgetProbe.h"

namespace {

// WCAG 2 contrast of two colours.
double Luminance(const QColor& c) {
  // Each sRGB channel is linearised, with 0.03928 splitting the linear part from the power curve,
  // before the weighted sum; white gives 1 and black 0.
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a) + 0.05;
  const double lb = Luminance(b) + 0.05;
  // Adding 0.05 to each side and dividing the larger by the smaller gives a ratio from 1 to 21
  // whatever the argument order; white on black is 1.05 / 0.05 = 21.
  return std::max(la, lb) / std::min(la, lb);
}

void Key(QWidget& widget, QEvent::Type type, int key) {
  // Space carries the text " " so a handler that reads the event's text sees it; every other key
  // is sent with empty text. sendEvent delivers the event before it returns.
  QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
  QApplication::sendEvent(&widget, &event);
}

void PressKey(QWidget& widget, int key) {
  Key(widget, QEvent::KeyPress, key);
  Key(widget, QEvent::KeyRelease, key);
}

void Focus(QWidget& widget, QEvent::Type type, Qt::FocusReason reason) {
  QFocusEvent event(type, reason);
  QApplication::sendEvent(&widget, &event);
}

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

QStringList Actions(QObject* object) {
  QAccessibleActionInterface* actions = Accessible(object)->actionInterface();
  // A missing action interface reads as no actions, so tests can compare against an empty list
  // directly.
  return actions != nullptr ? actions->actionNames() : QStringList();
}

class KeyboardAccessTest : public IsolatedTest {
 protected:
  void SetUp() override {
    m_pSkin = std::make_unique<TestSkin>(m_env.Path("program/"));
    // The second document holds texts, W's BUTTON_CAPTION caption and the names under ACCESSIBLE;
    // the third lays out W, where BUTTON_UNNAMED has neither a caption nor a name.
    m_pSkin->SetDocuments(
        "<S/>",
        "<S><W><BUTTON_CAPTION>Install</BUTTON_CAPTION></W>"
        "<ACCESSIBLE><BUTTON_MIN>Minimise</BUTTON_MIN><LIST_LED_MODE>Devices</LIST_LED_MODE>"
        "<SLIDER_PROGRESS>Progress</SLIDER_PROGRESS></ACCESSIBLE></S>",
        "<B><W><BUTTON_MIN>a,10,10,40,30</BUTTON_MIN><BUTTON_CAPTION>a,60,10,80,30</BUTTON_CAPTION>"
        "<BUTTON_UNNAMED>a,150,10,40,30</BUTTON_UNNAMED>"
        "<SLIDER_PROGRESS>s,10,50,200,10</SLIDER_PROGRESS></W></B>");
    m_light = SolidPicture({240, 120}, QColor(0xF2, 0xF2, 0xF2));
    m_dark = SolidPicture({240, 120}, QColor(0x1E, 0x1E, 0x22));
    m_window.resize(240, 120);
  }

  // One surface stands for all four states, so whatever state a button draws, its pixels away from
  // the ring are the surface colour; the pointers refer to the caller's image, which must outlive
  // the pictures.
  StatePictures PicturesOf(const QImage& surface) const {
    StatePictures pictures;
    pictures.normal = &surface;
    pictures.over = &surface;
    pictures.down = &surface;
    pictures.disable = &surface;
    return pictures;
  }

  std::unique_ptr<TestSkin> m_pSkin;
  QImage m_light;
  QImage m_dark;
  QWidget m_window;
};

TEST_F(KeyboardAccessTest, KeyboardFocusDrawsARingThatStandsOutOnLightAndDarkSurfacesInBothTables) {
  for (const QImage* surface : {&m_light, &m_dark}) {
    for (const int toggle : {0, 1}) {
      const QString name = QStringLiteral("%1 surface, %2 table")
                               .arg(surface == &m_light ? "light" : "dark", toggle ? "toggle" : "normal");
      CBitmapBtn button;
      CreateSkinButton(button, u"W", u"BUTTON_MIN", PicturesOf(*surface), &m_window, false, 1, 0);
      button.m_nToggle = toggle;
      const QColor back = surface->pixelColor(0, 0);

      // Shift goes to the window first because, as the next test shows, a Tab focus alone shows no
      // ring after a mouse press.
      PressKey(m_window, Qt::Key_Shift);  // the keyboard is in use
      Focus(button, QEvent::FocusIn, Qt::TabFocusReason);
      const QImage ringed = RenderWidget(button);
      const QColor outer = ringed.pixelColor(0, 15);
      // Row 15 crosses the ring's left side: the outer band begins at x 0 and the inner at
      // kFocusRingBand, and from 2 × kFocusRingBand onwards the surface shows, as it does at x 20
      // further in.
      const QColor inner = ringed.pixelColor(kFocusRingBand, 15);
      EXPECT_EQ(outer, FocusRingOuterColour()) << qPrintable(name);
      EXPECT_EQ(inner, FocusRingInnerColour()) << qPrintable(name);
      EXPECT_EQ(ringed.pixelColor(2 * kFocusRingBand, 15), back) << qPrintable(name) << ": the ring is thin";
      EXPECT_EQ(ringed.pixelColor(20, 15), back) << qPrintable(name);
      // The band that meets the surface, or failing that the other one, stands out at 3:1.
      EXPECT_GE(std::max(Contrast(outer, back), Contrast(inner, back)), 3.0) << qPrintable(name);
      // The outer and inner bands also differ from each other by 3:1, which keeps the ring visible
      // whichever band meets the surface.
      EXPECT_GE(Contrast(outer, inner), 3.0) << qPrintable(name);

      Focus(button, QEvent::FocusOut, Qt::TabFocusReason);
      EXPECT_EQ(RenderWidget(button).pixelColor(0, 15), back)
          << qPrintable(name) << ": no ring without focus";
    }
  }
}

TEST_F(KeyboardAccessTest, TheRingWaitsForTheKeyboardWhenAWindowGivesTheFocus) {
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_MIN", PicturesOf(m_light), &m_window, false, 1, 0);
  // A press of the mouse came last: a window that opens hands its first control the focus
  // with the Tab reason, and no ring shows until a key is pressed.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&m_window, &press);
  // After the mouse press, none of the three reasons brings the ring, Tab included.
  for (const Qt::FocusReason reason :
       {Qt::ActiveWindowFocusReason, Qt::MouseFocusReason, Qt::TabFocusReason}) {
    Focus(button, QEvent::FocusIn, reason);
    EXPECT_FALSE(button.IsFocusRingShown()) << "reason " << int(reason);
  }
  PressKey(m_window, Qt::Key_Shift);
  Focus(button, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  EXPECT_FALSE(button.IsFocusRingShown()) << "activation is no keyboard focus";
  Focus(button, QEvent::FocusIn, Qt::BacktabFocusReason);
  EXPECT_TRUE(button.IsFocusRingShown());
}

TEST_F(KeyboardAccessTest, SpacePressesAtTheReleaseWhileEnterAndEscapeDoNothing) {
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_CAPTION", PicturesOf(m_light), &m_window, true, 1, 0);
  button.m_nId = 7;
  QSignalSpy commands(&button, &CBitmapBtn::command);
  bool keyboard = false;
  // IsKeyboardClick is read inside the command handler, so the test sees how the command was
  // raised at the moment it is sent.
  QObject::connect(&button, &CBitmapBtn::command, [&] { keyboard = button.IsKeyboardClick(); });

  Key(button, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_TRUE(button.isDown());
  EXPECT_EQ(commands.count(), 0);
  Key(button, QEvent::KeyRelease, Qt::Key_Space);
  ASSERT_EQ(commands.count(), 1);
  EXPECT_EQ(commands.takeFirst().at(0).toUInt(), 7u);
  EXPECT_TRUE(keyboard);

  // Return, Enter, Escape, an arrow and a letter all arrive as full presses, and none of them may
  // raise a command.
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Down, Qt::Key_A}) {
    PressKey(button, key);
  }
  EXPECT_EQ(commands.count(), 0);

  button.setEnabled(false);
  PressKey(button, Qt::Key_Space);
  EXPECT_EQ(commands.count(), 0) << "a disabled button";
}

TEST_F(KeyboardAccessTest, SpaceFlipsAToggleButtonLikeAClick) {
  CBitmapBtn button;
  CreateSkinButton(button, u"W", u"BUTTON_MIN", PicturesOf(m_light), &m_window, false, 1, 0);
  // For a toggle button each Space flips Checked, 0 to 1 and back, and the command carries
  // kToggleCommand instead of the id.
  button.m_nToggle = 1;
  QSignalSpy commands(&button, &CBitmapBtn::command);
  PressKey(button, Qt::Key_Space);
  EXPECT_EQ(button.Checked(), 1);
  ASSERT_EQ(commands.count(), 1);
  EXPECT_EQ(commands.at(0).at(0).toUInt(), CBitmapBtn::kToggleCommand);
  PressKey(button, Qt::Key_Space);
  EXPECT_EQ(button.Checked(), 0);
}

TEST_F(KeyboardAccessTest, ScreenReadersHearCaptionsAndSkinNamesButNeverASkinKey) {
  CBitmapBtn min;
  CBitmapBtn caption;
  CBitmapBtn unnamed;
  CreateSkinButton(min, u"W", u"BUTTON_MIN", PicturesOf(m_light), &m_window, true, 1, 0);
  CreateSkinButton(caption, u"W", u"BUTTON_CAPTION", PicturesOf(m_light), &m_window, true, 1, 0);
  // Names come from three sources in turn: the ACCESSIBLE entry (Minimise), else the caption text
  // (Install), else nothing. The skin key BUTTON_UNNAMED is therefore never read out.
  CreateSkinButton(unnamed, u"W", u"BUTTON_UNNAMED", PicturesOf(m_light), &m_window, true, 1, 0);
  EXPECT_EQ(Accessible(&min)->text(QAccessible::Name), QStringLiteral("Minimise"));
  EXPECT_EQ(Accessible(&caption)->text(QAccessible::Name), QStringLiteral("Install"));
  EXPECT_EQ(Accessible(&unnamed)->text(QAccessible::Name), QString());
  EXPECT_EQ(Accessible(&min)->role(), QAccessible::Button);
  // A checked toggle turns the role into a check box that carries the checked state; text-only
  // turns it into static text with no focus and no actions.
  min.m_nToggle = 1;
  min.SetChecked(1);
  EXPECT_EQ(Accessible(&min)->role(), QAccessible::CheckBox);
  EXPECT_TRUE(Accessible(&min)->state().checked);
  caption.SetTextOnly(true);
  EXPECT_EQ(Accessible(&caption)->role(), QAccessible::StaticText);
  EXPECT_EQ(caption.focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(Actions(&caption).isEmpty());
}

TEST_F(KeyboardAccessTest, HiddenAndMissingButtonsCannotBePressedByAScreenReader) {
  CBitmapBtn shown;
  CBitmapBtn missing;
  CreateSkinButton(shown, u"W", u"BUTTON_CAPTION", PicturesOf(m_light), &m_window, true, 1, 0);
  // BUTTON_NOT_IN_SKIN has no layout entry, so once the window is shown this button stays hidden
  // and reports itself invisible.
  CreateSkinButton(missing, u"W", u"BUTTON_NOT_IN_SKIN", PicturesOf(m_light), &m_window, true, 1, 0);
  m_window.show();
  EXPECT_TRUE(missing.isHidden()) << "an entry the skin lacks leaves the button out";
  EXPECT_TRUE(Accessible(&missing)->state().invisible);
  QSignalSpy clicks(&shown, &QAbstractButton::clicked);
  ASSERT_EQ(Actions(&shown), QStringList{QAccessibleActionInterface::pressAction()});
  Accessible(&shown)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks.count(), 1);

  // Hiding the shown button withdraws its press action, and a press sent anyway leaves the click
  // count at 1.
  shown.hide();
  EXPECT_TRUE(Actions(&shown).isEmpty());
  Accessible(&shown)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(KeyboardAccessTest, AWindowShowsScreenReadersOnlyTheControlsItShows) {
  CBaseDlg window;
  CBitmapBtn shown;
  CBitmapBtn hidden;
  // Both buttons are children of the window; hiding one before show lets the test check that the
  // window's accessible children follow visibility, in the order the buttons were made.
  CreateSkinButton(shown, u"W", u"BUTTON_CAPTION", PicturesOf(m_light), &window, true, 1, 0);
  CreateSkinButton(hidden, u"W", u"BUTTON_MIN", PicturesOf(m_light), &window, true, 1, 0);
  hidden.hide();
  QWidget layer(&window);  // paints over the window and says nothing, as a dimmer does
  window.show();
  QAccessibleInterface* iface = Accessible(&window);
  const auto children = [iface] {
    QList<QObject*> objects;
    for (int i = 0; i < iface->childCount(); ++i) {
      objects.append(iface->child(i)->object());
    }
    return objects;
  };
  EXPECT_EQ(iface->role(), QAccessible::Dialog);
  // Only the visible button is listed: the hidden one and the silent layer are left out, and
  // indexOfChild gives -1 for the hidden one.
  EXPECT_EQ(children(), QList<QObject*>{&shown});
  EXPECT_EQ(iface->indexOfChild(Accessible(&hidden)), -1);

  hidden.show();
  // Shown again, the button comes back second, after the one made before it, with the window's
  // interface as its parent.
  EXPECT_EQ(children(), (QList<QObject*>{&shown, &hidden}));
  EXPECT_EQ(iface->indexOfChild(Accessible(&hidden)), 1);
  EXPECT_EQ(Accessible(&hidden)->parent(), iface);
}

TEST_F(KeyboardAccessTest, TabWalksTheControlsInReadingOrderWhateverTheOrderTheyWereMade) {
  // Made bottom right first; a text-only button and a hidden one are in the chain only
  // when they can take the focus.
  QWidget window;
  window.resize(300, 200);
  CBitmapBtn bottom(&window), right(&window), left(&window), text(&window), hidden(&window);
  bottom.setGeometry(100, 150, 50, 20);
  right.setGeometry(200, 10, 50, 20);
  // left's top is 2 below right's, yet left comes first: the two overlap vertically (12 to 36 and
  // 10 to 30), and the expected order takes them left to right.
  left.setGeometry(10, 12, 50, 24);
  text.setGeometry(10, 80, 50, 20);
  text.SetTextOnly(true);
  hidden.setGeometry(10, 120, 50, 20);
  hidden.hide();
  SortTabOrder(&window);
  std::vector<QWidget*> chain;
  // The walk goes round nextInFocusChain from left and keeps only widgets whose policy has
  // TabFocus. The text-only button drops out by its policy. Hidden stays in because only the
  // policy is checked.
  QWidget* w = &left;
  do {
    if (w->focusPolicy() & Qt::TabFocus) {
      chain.push_back(w);
    }
    w = w->nextInFocusChain();
  } while (w != &left);
  EXPECT_EQ(chain, (std::vector<QWidget*>{&left, &right, &hidden, &bottom}));
}

class AccessibleListTest : public KeyboardAccessTest {
 protected:
  // A list of eight rows, three in sight, laid into the window (the device rows).
  void MakeList() {
    m_pList = new CBtnMenu(&m_window);
    // The list is a child of m_window, which deletes it; setParent with Qt::Widget makes it a
    // plain child laid into the window. The object name matches the ACCESSIBLE entry that names
    // the list Devices.
    m_pList->setParent(&m_window, Qt::Widget);
    m_pList->setObjectName(QStringLiteral("LIST_LED_MODE"));
    const QSize size(200, 90);
    m_pList->SetListPictures({SolidPicture(size, Qt::white), SolidPicture(size, Qt::white),
                              SolidPicture(size, Qt::white), SolidPicture(size, Qt::white), QImage()});
    m_pList->SetItemHeight(30);
    m_pList->SetVisibleCount(3);
    for (int i = 0; i < 8; ++i) {
      // Each row's id is 8192 plus its index, which the press test reads back.
      m_pList->AddMenuItem(QStringLiteral("Device %1").arg(i), 8192 + i);
    }
    m_pList->Create();
    m_window.show();
  }
  CBtnMenu* m_pList = nullptr;
};

TEST_F(AccessibleListTest, EveryRowIsAnItemAndTheSelectedOneIsSelected) {
  // The panel is set before the list exists, and the list and its scroll bar are then expected as
  // the panel's two children.
  SetAccessiblePanel(&m_window);
  MakeList();
  QAccessibleInterface* list = Accessible(m_pList);
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Devices"));
  ASSERT_EQ(list->childCount(), 8) << "the rows, nothing else: screen readers say \"5 of 8\"";
  // Selecting row 6 brings it into sight, and row 0 then counts as offscreen while still being a
  // child.
  m_pList->SelectItem(6, true);
  for (int row = 0; row < 8; ++row) {
    QAccessibleInterface* item = list->child(row);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Device %1").arg(row));
    EXPECT_EQ(item->state().selected, row == 6) << row;
    EXPECT_EQ(list->indexOfChild(item), row);
    EXPECT_EQ(item->parent(), list);
  }
  EXPECT_TRUE(list->child(0)->state().offscreen) << "scrolled out of sight, still there";
  EXPECT_FALSE(list->child(6)->state().offscreen);

  // The scroll bar stands beside its list in the panel, is named after the list and says
  // where in it the rows in sight are.
  QAccessibleInterface* panel = Accessible(&m_window);
  QAccessibleInterface* bar = Accessible(m_pList->ScrollBar());
  ASSERT_EQ(panel->childCount(), 2);
  EXPECT_EQ(panel->child(0), list);
  EXPECT_EQ(panel->child(1), bar);
  EXPECT_EQ(bar->parent(), panel);
  EXPECT_EQ(panel->indexOfChild(bar), 1);
  EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
  EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Devices"));
  ASSERT_NE(bar->valueInterface(), nullptr);
  EXPECT_EQ(bar->valueInterface()->minimumValue().toInt(), 0);
  // The top index runs from 0 to 8 − 3 = 5, and the bar's current value follows it.
  EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 5) << "eight rows, three in sight";
  EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), m_pList->TopIndex());
}

TEST_F(AccessibleListTest, PressingARowOutOfSightScrollsToItAndChoosesIt) {
  MakeList();
  QSignalSpy posted(m_pList, &CBtnMenu::messagePosted);
  Accessible(m_pList)->child(7)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The spy only sees the message after processEvents; its third argument carries the chosen row's
  // id in its upper 16 bits.
  QCoreApplication::processEvents();
  ASSERT_EQ(posted.count(), 1);
  EXPECT_EQ(posted.at(0).at(0).toUInt(), kMenuItemChosen);
  EXPECT_EQ(posted.at(0).at(2).toUInt() >> 16, 8192u + 7);
  // Row 7 was out of sight at top 0; choosing it scrolls to top 5, the last position, where rows 5
  // to 7 show.
  EXPECT_EQ(m_pList->TopIndex(), 5);
}

TEST_F(AccessibleListTest, AScrollBarValueSetFromOutsideScrollsTheList) {
  MakeList();
  // A screen reader sets the bar's value through its value interface.
  Accessible(m_pList->ScrollBar())->valueInterface()->setCurrentValue(4);
  EXPECT_EQ(m_pList->TopIndex(), 4);
  // With top 4 the first slot shows row 4's caption, so setting the value moves the captions and
  // not just the bar.
  EXPECT_EQ(m_pList->SlotButton(0)->Caption(), QStringLiteral("Device 4"));
}

TEST_F(AccessibleListTest, TheRowSwitchIsACheckBoxWithTheRowsState) {
  MakeList();
  std::vector<bool> links(8, false);
  links[2] = true;
  // The switch takes a name, a callback giving each row's state (here from links) and one that
  // flips it; row 2 starts on.
  SetListRowSwitch(m_pList, {QStringLiteral("Link"), [&](int row) { return std::optional<bool>(links[row]); },
                             [&](int row) { links[row] = !links[row]; }});
  QAccessibleInterface* row2 = Accessible(m_pList)->child(2);
  ASSERT_EQ(row2->childCount(), 1);
  QAccessibleInterface* link = row2->child(0);
  EXPECT_EQ(link->role(), QAccessible::CheckBox);
  EXPECT_EQ(link->text(QAccessible::Name), QStringLiteral("Link"));
  EXPECT_TRUE(link->state().checked);
  link->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_FALSE(links[2]);
  EXPECT_FALSE(link->state().checked);

  // A switch shows only while its row is in sight, and still toggles when it is not.
  QAccessibleInterface* link7 = Accessible(m_pList)->child(7)->child(0);
  EXPECT_FALSE(link->state().offscreen);
  EXPECT_TRUE(link7->state().offscreen);
  link7->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(links[7]);
  // Value 5 puts rows 5 to 7 in sight, so row 2's switch goes offscreen and row 7's comes in;
  // hiding the window then makes it invisible.
  Accessible(m_pList->ScrollBar())->valueInterface()->setCurrentValue(5);
  EXPECT_TRUE(link->state().offscreen);
  EXPECT_FALSE(link7->state().offscreen);
  m_window.hide();
  EXPECT_TRUE(link7->state().invisible);
}

TEST_F(AccessibleListTest, ArrowsMoveTheCurrentRowAndSpaceActsOnIt) {
  MakeList();
  std::vector<int> activated;
  // The first callback selects a row as the current one moves, and the second records activation.
  // CurrentRowChanged is called after the direct SelectItem, which goes through neither callback.
  auto* keys = new ListKeyboard(
      m_pList, [&](int row) { m_pList->SelectItem(row, true); }, [&](int row) { activated.push_back(row); });
  m_pList->SelectItem(0, true);
  keys->CurrentRowChanged();
  PressKey(*m_pList, Qt::Key_Down);
  PressKey(*m_pList, Qt::Key_Down);
  PressKey(*m_pList, Qt::Key_Down);
  // Three Downs from row 0 reach row 3, one past the rows in sight (0 to 2), so the view moves to
  // top 1; End then goes to the last row, 7.
  EXPECT_EQ(m_pList->SelectedIndex(), 3);
  EXPECT_EQ(m_pList->TopIndex(), 1) << "the current row scrolls into sight";
  PressKey(*m_pList, Qt::Key_End);
  EXPECT_EQ(m_pList->SelectedIndex(), 7);
  PressKey(*m_pList, Qt::Key_Space);
  EXPECT_EQ(activated, std::vector<int>{7});
  EXPECT_EQ(m_pList->focusPolicy(), Qt::TabFocus);
  EXPECT_EQ(m_pList->SlotButton(0)->focusPolicy(), Qt::NoFocus) << "the rows are no stops of their own";
}

// The wheel scrolls the device rows while the list has the keyboard: the ring goes with
// the current row, and shows again when the row comes back into sight.
TEST_F(AccessibleListTest, TheRingStaysOnItsRowWhenTheWheelScrollsTheList) {
  MakeList();
  // Row 1 is ringed while the top is 0, so slot 1 shows the ring.
  m_pList->SetRingedRow(1);
  const auto ringedSlots = [&] {
    std::vector<int> ringed;
    for (int slot = 0; slot < m_pList->SlotCount(); ++slot) {
      if (m_pList->SlotButton(slot)->IsFocusRingShown()) {
        ringed.push_back(slot);
      }
    }
    return ringed;
  };
  const auto wheel = [&](int delta) {
    // The wheel event goes to slot 0 at (5, 5) with its matching global position.
    CBitmapListBtn* slot = m_pList->SlotButton(0);
    const QPointF at(5, 5);
    QWheelEvent event(at, slot->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slot, &event);
  };
  const struct {
    const char* name;
    int delta;  // a notch is 120, down is negative
    int top;
    std::vector<int> ringed;
  } steps[] = {
      {"at the top", 0, 0, {1}},
      {"one row down", -120, 1, {0}},
      {"the row out of sight", -240, 3, {}},
      {"back up to the row", 240, 1, {0}},
  };
  // Each notch moves one row. −120 gives top 1, with row 1 in slot 0. −240 moves two rows to top
  // 3, where row 1 is out of sight and no slot is ringed. +240 brings top 1 back, with the ring in
  // slot 0 again.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.delta != 0) {
      wheel(step.delta);
    }
    EXPECT_EQ(m_pList->TopIndex(), step.top);
    EXPECT_EQ(ringedSlots(), step.ringed);
  }
  m_pList->SetRingedRow(-1);
  EXPECT_TRUE(ringedSlots().empty());
}

TEST_F(KeyboardAccessTest, AnOpenMenuIsAChildOfTheButtonThatOpenedItAndItsRowsAreMenuItems) {
  CBitmapBtn opener;
  CreateSkinButton(opener, u"W", u"BUTTON_CAPTION", PicturesOf(m_light), &m_window, true, 1, 0);
  m_window.show();
  auto* menu = new CBtnMenu(&m_window);
  const QSize size(120, 60);
  menu->SetListPictures({SolidPicture(size, Qt::white), SolidPicture(size, Qt::white),
                         SolidPicture(size, Qt::white), SolidPicture(size, Qt::white), QImage()});
  menu->SetItemHeight(30);
  menu->AddMenuItem(QStringLiteral("Version"), 4096);
  menu->AddMenuItem(QStringLiteral("Quit"), 4101);
  menu->setAccessibleName(QStringLiteral("Settings menu"));
  ASSERT_TRUE(menu->Create());
  // The opener's own child count is taken before SetMenuOpener, so the menu is checked as the one
  // extra child at index plain.
  const int plain = Accessible(&opener)->childCount();
  SetMenuOpener(menu, &opener);

  QAccessibleInterface* button = Accessible(&opener);
  ASSERT_EQ(button->childCount(), plain + 1);
  QAccessibleInterface* open = button->child(plain);
  EXPECT_EQ(open->role(), QAccessible::PopupMenu);
  EXPECT_EQ(open->text(QAccessible::Name), QStringLiteral("Settings menu"));
  EXPECT_EQ(open->parent(), button);
  EXPECT_EQ(Accessible(menu->SlotButton(0))->role(), QAccessible::MenuItem);
  EXPECT_EQ(Accessible(menu->SlotButton(1))->text(QAccessible::Name), QStringLiteral("Quit"));

  // Deleting the menu must also drop it from the opener's children.
  delete menu;
  EXPECT_EQ(Accessible(&opener)->childCount(), plain) << "a closed menu is gone";
}

TEST_F(KeyboardAccessTest, TheSliderIsAProgressBarWithItsValue) {
  CPngHSliderBar slider;
  CreateSkinSlider(slider, &m_window, PicturesOf(m_light), u"W", u"SLIDER_PROGRESS");
  slider.SetValue(40);
  QAccessibleInterface* bar = Accessible(&slider);
  // The name comes from the ACCESSIBLE entry SLIDER_PROGRESS, and the value interface reports 40
  // against a maximum of 100.
  EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
  EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Progress"));
  ASSERT_NE(bar->valueInterface(), nullptr);
  EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 40);
  EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
  bar->valueInterface()->setCurrentValue(90);
  EXPECT_EQ(slider.Value(), 40) << "progress is shown, not set";
}

}  // namespace
