#include "skin/widgets/AccessibleControls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBitmapListBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/CSkinScrollBar.h"
#include "skin/widgets/MenuLayout.h"

namespace {

QHash<const CBtnMenu*, ListRowSwitch>& RowSwitches() {
  static QHash<const CBtnMenu*, ListRowSwitch> switches;
  return switches;
}

struct ProgressSource {
  std::function<int()> value;
  std::function<int()> minimum;
  std::function<int()> maximum;
};

QHash<const QObject*, ProgressSource>& ProgressSources() {
  static QHash<const QObject*, ProgressSource> sources;
  return sources;
}

QSet<const QObject*>& StatusLines() {
  static QSet<const QObject*> lines;
  return lines;
}

QSet<const QObject*>& UnseenWindows() {
  static QSet<const QObject*> windows;
  return windows;
}

// Skinned dialogs that are not dialogs for screen readers, and what they are.
QHash<const QObject*, QAccessible::Role>& WindowRoles() {
  static QHash<const QObject*, QAccessible::Role> roles;
  return roles;
}

void SetWindowRole(QWidget* widget, QAccessible::Role role) {
  InstallSkinAccessibility();
  WindowRoles().insert(widget, role);
  QObject::connect(widget, &QObject::destroyed, [widget] { WindowRoles().remove(widget); });
}

// The open menus and the buttons that opened them.
QHash<const QObject*, QPointer<CBtnMenu>>& OpenedMenus() {
  static QHash<const QObject*, QPointer<CBtnMenu>> menus;
  return menus;
}

CBtnMenu* OpenMenuOf(const QObject* opener) {
  const QPointer<CBtnMenu> menu = OpenedMenus().value(opener);
  return menu != nullptr && menu->isVisible() ? menu.data() : nullptr;
}

QWidget* OpenerOf(const CBtnMenu* menu) {
  for (auto it = OpenedMenus().constBegin(); it != OpenedMenus().constEnd(); ++it) {
    if (it.value() == menu) {
      return qobject_cast<QWidget*>(const_cast<QObject*>(it.key()));
    }
  }
  return nullptr;
}

// The skin's name for a control that shows no caption: ACCESSIBLE/<its skin key>, or the
// name its window gave it.
QString SkinName(const QWidget* widget) {
  const QString key = widget->objectName();
  const QString name =
      key.isEmpty() ? QString() : SkinText(CurrentSkinSet().Strings(), skinkey::kSectionAccessible, key);
  return name.isEmpty() ? widget->accessibleName() : name;
}

// A list popup laid into a panel reads as a list; one that is a window of its own, as a menu.
bool IsMenuWindow(const QWidget* widget) {
  return qobject_cast<const CBtnMenu*>(widget) && widget->isWindow();
}

// The scroll bar of WIDGET when it is a list laid into a window, else nothing.
QWidget* LaidInListScrollBar(QWidget* widget) {
  auto* list = qobject_cast<CBtnMenu*>(widget);
  return list != nullptr && !list->isWindow() ? list->ScrollBar() : nullptr;
}

// A plain layer that only paints over its window (the dimmer behind a popup, the start's
// busy card): nothing a screen reader can name or use.
bool IsPaintedLayer(QWidget* widget) {
  const QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface != nullptr && iface->role() == QAccessible::Client &&
         iface->text(QAccessible::Name).isEmpty() && iface->childCount() == 0;
}

// A skinned window, or a panel laid into one: its children are the controls it shows.
// Hidden controls (the download buttons at rest, a popup's unused button) and painted
// layers are left out, so that a screen reader walking the window never lands on them;
// a control that is shown again is back in its place.
class AccessibleSkinWindow : public QAccessibleWidget {
 public:
  AccessibleSkinWindow(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

  int childCount() const override { return int(ShownChildren().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> shown = ShownChildren();
    return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) {
      return -1;
    }
    return int(ShownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
  }

 private:
  QList<QWidget*> ShownChildren() const {
    QList<QWidget*> shown;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (child != nullptr && !child->isWindow() && !child->isHidden() && !IsPaintedLayer(child)) {
        shown.append(child);
        if (QWidget* bar = LaidInListScrollBar(child); bar != nullptr && !bar->isHidden()) {
          shown.append(bar);
        }
      }
    }
    return shown;
  }
};

class AccessibleSkinButton : public QAccessibleWidget {
 public:
  explicit AccessibleSkinButton(CBitmapBtn* button) : QAccessibleWidget(button, QAccessible::Button) {}

  CBitmapBtn* Button() const { return static_cast<CBitmapBtn*>(widget()); }

  QAccessible::Role role() const override {
    if (Button()->IsTextOnly()) {
      return QAccessible::StaticText;
    }
    if (qobject_cast<CBitmapListBtn*>(Button()) != nullptr && IsMenuWindow(Button()->parentWidget())) {
      return QAccessible::MenuItem;
    }
    return Button()->m_nToggle != 0 ? QAccessible::CheckBox : QAccessible::Button;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      return Button()->accessibleName();
    }
    if (t == QAccessible::Description) {
      // What the window says the button acts on (the panel's status line), else its tip.
      const QString description = Button()->accessibleDescription();
      return description.isEmpty() ? Button()->toolTip() : description;
    }
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = Button()->isDown();
    if (Button()->m_nToggle != 0) {
      s.checkable = true;
      s.checked = Button()->Checked() != 0;
    }
    if (Button()->IsTextOnly()) {
      s.focusable = false;
    }
    return s;
  }

  QStringList actionNames() const override {
    const CBitmapBtn* button = Button();
    if (button->IsTextOnly() || !button->isVisible() || !button->isEnabled()) {
      return {};
    }
    return {button->m_nToggle != 0 ? toggleAction() : pressAction()};
  }

  void doAction(const QString& actionName) override {
    if (actionNames().contains(actionName)) {
      Button()->Activate();
    }
  }

  QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

  // The menu the button opened, while it is open, follows its own children.
  int childCount() const override { return QAccessibleWidget::childCount() + (OpenMenuOf(object()) ? 1 : 0); }
  QAccessibleInterface* child(int index) const override {
    CBtnMenu* menu = OpenMenuOf(object());
    if (menu != nullptr && index == QAccessibleWidget::childCount()) {
      return QAccessible::queryAccessibleInterface(menu);
    }
    return QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    CBtnMenu* menu = OpenMenuOf(object());
    if (menu != nullptr && child != nullptr && child->object() == menu) {
      return QAccessibleWidget::childCount();
    }
    return QAccessibleWidget::indexOfChild(child);
  }
};

class AccessibleSkinList;

// A switch inside a list row (the device rows' link switch).
class AccessibleRowSwitch : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccessibleRowSwitch(CBtnMenu* list, int row) : m_pList(list), m_nRow(row) {}

  const ListRowSwitch* Switch() const {
    const auto it = RowSwitches().constFind(m_pList.data());
    return it == RowSwitches().constEnd() ? nullptr : &*it;
  }
  std::optional<bool> Value() const {
    const ListRowSwitch* rowSwitch = Switch();
    return rowSwitch != nullptr && rowSwitch->state ? rowSwitch->state(m_nRow) : std::nullopt;
  }

  bool isValid() const override { return m_pList && m_nRow < int(m_pList->Items().size()); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_pList ? m_pList->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    const ListRowSwitch* rowSwitch = Switch();
    return t == QAccessible::Name && rowSwitch != nullptr ? rowSwitch->name : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::CheckBox; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.checkable = true;
    s.checked = Value().value_or(false);
    s.disabled = !Value().has_value();
    // Shown only while its row is: a switch scrolled out of sight is not on the screen.
    if (const QAccessibleInterface* row = parent(); row != nullptr) {
      s.offscreen = row->state().offscreen;
      s.invisible = row->state().invisible;
    }
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    return Value().has_value() ? QStringList{toggleAction()} : QStringList{};
  }
  void doAction(const QString& actionName) override {
    if (actionName == toggleAction() && Value().has_value()) {
      Switch()->toggle(m_nRow);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<CBtnMenu> m_pList;
  int m_nRow;
};

// One row of a list popup laid into a panel, whether it is scrolled into sight or not.
class AccessibleListItem : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  AccessibleListItem(CBtnMenu* list, int row) : m_pList(list), m_nRow(row) {}
  ~AccessibleListItem() override {
    if (m_pSwitch != nullptr) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(m_pSwitch));
    }
  }

  int Row() const { return m_nRow; }
  // The slot that shows the row, -1 while it is scrolled out of sight.
  int Slot() const {
    const int slot = m_nRow - m_pList->TopIndex();
    return slot >= 0 && slot < m_pList->SlotCount() ? slot : -1;
  }
  bool HasSwitch() const { return RowSwitches().contains(m_pList.data()); }

  bool isValid() const override { return m_pList && m_nRow < int(m_pList->Items().size()); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_pList ? m_pList->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* c = child(0);
    return c != nullptr && c->rect().contains(x, y) ? c : nullptr;
  }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_pList); }
  QAccessibleInterface* child(int index) const override {
    if (index != 0 || !HasSwitch()) {
      return nullptr;
    }
    if (m_pSwitch == nullptr) {
      m_pSwitch = new AccessibleRowSwitch(m_pList, m_nRow);
      QAccessible::registerAccessibleInterface(m_pSwitch);
    }
    return m_pSwitch;
  }
  int childCount() const override { return HasSwitch() ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface* c) const override {
    return c != nullptr && c == m_pSwitch ? 0 : -1;
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) {
      return {};
    }
    const BMPMENUINFO& item = m_pList->Items()[size_t(m_nRow)];
    if (t == QAccessible::Name) {
      return item.szText;
    }
    return t == QAccessible::Description ? item.szToolTip : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) {
      return {};
    }
    // A row out of sight lies where it would be above or below the visible ones.
    const int height = m_pList->ItemHeight();
    const QRect first = m_pList->SlotCount() > 0 ? m_pList->SlotButton(0)->geometry() : QRect();
    const QRect place = first.translated(0, (m_nRow - m_pList->TopIndex()) * height);
    return QRect(m_pList->mapToGlobal(place.topLeft()), place.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const bool current = m_pList->SelectedIndex() == m_nRow;
    s.selectable = true;
    s.focusable = true;
    s.selected = current;
    s.focused = current && m_pList->hasFocus();
    s.disabled = !m_pList->Items()[size_t(m_nRow)].bEnabled || !m_pList->isEnabled();
    s.offscreen = Slot() < 0;
    s.invisible = !m_pList->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    return state().disabled || state().invisible ? QStringList{} : QStringList{pressAction()};
  }
  void doAction(const QString& actionName) override {
    if (!actionNames().contains(actionName)) {
      return;
    }
    // As a person would: scroll the row into sight, then click it.
    const int count = int(m_pList->Items().size());
    m_pList->RefreshItems(TopIndexShowing(m_nRow, m_pList->TopIndex(), count, m_pList->VisibleCount()));
    if (const int slot = Slot(); slot >= 0) {
      m_pList->SlotButton(slot)->click();
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<CBtnMenu> m_pList;
  int m_nRow;
  mutable AccessibleRowSwitch* m_pSwitch = nullptr;
};

QAccessibleInterface* AccessibleRowSwitch::parent() const {
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_pList);
  return list != nullptr ? list->child(m_nRow) : nullptr;
}

QRect AccessibleRowSwitch::rect() const {
  QAccessibleInterface* row = parent();
  return row != nullptr ? row->rect() : QRect();
}

// A list popup laid into a panel: every row is an item, and nothing else, so that a screen
// reader counts only rows when it says "5 of 8"; its scroll bar stands beside it in the
// panel (AccessibleSkinWindow).
class AccessibleSkinList : public QAccessibleWidget {
 public:
  explicit AccessibleSkinList(CBtnMenu* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~AccessibleSkinList() override {
    for (AccessibleListItem* item : m_items) {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
    }
  }

  CBtnMenu* List() const { return static_cast<CBtnMenu*>(widget()); }
  int RowCount() const { return int(List()->Items().size()); }

  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? SkinName(List()) : QAccessibleWidget::text(t);
  }
  int childCount() const override { return RowCount(); }
  QAccessibleInterface* child(int index) const override {
    return index >= 0 && index < RowCount() ? Item(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int row = 0; row < int(m_items.size()); ++row) {
      if (m_items[size_t(row)] == child) {
        return row < RowCount() ? row : -1;
      }
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int row = List()->TopIndex(); row < RowCount(); ++row) {
      QAccessibleInterface* item = Item(row);
      if (item->rect().contains(x, y) && !item->state().offscreen) {
        return item;
      }
    }
    return QAccessibleWidget::childAt(x, y);
  }
  QAccessibleInterface* focusChild() const override {
    const int row = List()->SelectedIndex();
    return List()->hasFocus() && row >= 0 && row < RowCount() ? Item(row) : nullptr;
  }

 private:
  AccessibleListItem* Item(int row) const {
    while (int(m_items.size()) <= row) {
      auto* item = new AccessibleListItem(List(), int(m_items.size()));
      QAccessible::registerAccessibleInterface(item);
      m_items.push_back(item);
    }
    return m_items[size_t(row)];
  }

  mutable std::vector<AccessibleListItem*> m_items;
};

class AccessibleSkinMenu : public QAccessibleWidget {
 public:
  explicit AccessibleSkinMenu(CBtnMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? SkinName(widget()) : QAccessibleWidget::text(t);
  }
  QAccessibleInterface* parent() const override {
    QWidget* opener = OpenerOf(static_cast<CBtnMenu*>(widget()));
    return opener != nullptr ? QAccessible::queryAccessibleInterface(opener) : QAccessibleWidget::parent();
  }
};

// A bar that shows progress: the slider, the busy popup while its job runs, and the bars
// a program makes known with SetAccessibleProgress.
class AccessibleProgress : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  using Reader = std::function<int()>;
  AccessibleProgress(QWidget* widget, QAccessible::Role role, Reader value, Reader minimum, Reader maximum)
      : QAccessibleWidget(widget, role),
        m_value(std::move(value)),
        m_minimum(std::move(minimum)),
        m_maximum(std::move(maximum)) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      return SkinName(widget());
    }
    if (t == QAccessible::Value) {
      return QString::number(m_value());
    }
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }
  QVariant currentValue() const override { return m_value(); }
  // Progress is shown, not set. Qt 6.4's AT-SPI bridge still lists Increase and Decrease
  // for every object with a value, whatever its actions; they end here and change nothing.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return m_maximum(); }
  QVariant minimumValue() const override { return m_minimum(); }
  QVariant minimumStepSize() const override { return 0; }

 private:
  Reader m_value;
  Reader m_minimum;
  Reader m_maximum;
};

// A list's scroll bar, named after the list it scrolls; its value is the first row in
// sight, so that screen readers say how far down the list one is.
class AccessibleSkinScrollBar : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleSkinScrollBar(CSkinScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

  CSkinScrollBar* Bar() const { return static_cast<CSkinScrollBar*>(widget()); }

  // Beside a list laid into a window, in that window; inside a menu, in the menu.
  QAccessibleInterface* parent() const override {
    QWidget* list = Bar()->parentWidget();
    if (list != nullptr && LaidInListScrollBar(list) == Bar()) {
      return QAccessible::queryAccessibleInterface(list->parentWidget());
    }
    return QAccessibleWidget::parent();
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QAccessibleInterface* scrolled = QAccessible::queryAccessibleInterface(Bar()->parentWidget());
      return scrolled != nullptr ? scrolled->text(QAccessible::Name) : SkinName(Bar());
    }
    if (t == QAccessible::Value) {
      return QString::number(Bar()->value());
    }
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }
  QVariant currentValue() const override { return Bar()->value(); }
  // The bar hears a value set from outside and scrolls its list (CSkinScrollBar).
  void setCurrentValue(const QVariant& value) override { Bar()->setValue(value.toInt()); }
  QVariant maximumValue() const override { return Bar()->maximum(); }
  QVariant minimumValue() const override { return Bar()->minimum(); }
  QVariant minimumStepSize() const override { return Bar()->singleStep(); }
};

// A line of state that its window paints; read, never focused.
class AccessibleStatusLine : public QAccessibleWidget {
 public:
  explicit AccessibleStatusLine(QWidget* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = false;
    return s;
  }
};

// A window that never appears on screen: invisible, holding nothing.
class AccessibleUnseenWindow : public QAccessibleWidget {
 public:
  explicit AccessibleUnseenWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = true;
    s.offscreen = true;
    return s;
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QStringList actionNames() const override { return {}; }
};

QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object) {
  if (UnseenWindows().contains(object)) {
    return new AccessibleUnseenWindow(static_cast<QWidget*>(object));
  }
  if (const auto role = WindowRoles().constFind(object); role != WindowRoles().constEnd()) {
    return new AccessibleSkinWindow(static_cast<QWidget*>(object), *role);
  }
  if (className == QLatin1String("CBaseDlg")) {
    return new AccessibleSkinWindow(static_cast<QWidget*>(object), QAccessible::Dialog);
  }
  if (className == QLatin1String("CBitmapBtn")) {
    return new AccessibleSkinButton(static_cast<CBitmapBtn*>(object));
  }
  if (className == QLatin1String("CBtnMenu")) {
    auto* menu = static_cast<CBtnMenu*>(object);
    if (menu->isWindow()) {
      return new AccessibleSkinMenu(menu);
    }
    return new AccessibleSkinList(menu);
  }
  if (className == QLatin1String("CSkinScrollBar")) {
    return new AccessibleSkinScrollBar(static_cast<CSkinScrollBar*>(object));
  }
  if (className == QLatin1String("CPngHSliderBar")) {
    auto* slider = static_cast<CPngHSliderBar*>(object);
    return new AccessibleProgress(
        slider, QAccessible::ProgressBar, [slider] { return slider->Value(); },
        [slider] { return slider->Range().min; }, [slider] { return slider->Range().max; });
  }
  if (className == QLatin1String("QWidget") && ProgressSources().contains(object)) {
    const ProgressSource& source = ProgressSources()[object];
    return new AccessibleProgress(static_cast<QWidget*>(object), QAccessible::ProgressBar, source.value,
                                  source.minimum, source.maximum);
  }
  if (className == QLatin1String("QWidget") && StatusLines().contains(object)) {
    return new AccessibleStatusLine(static_cast<QWidget*>(object));
  }
  if (className == QLatin1String("CLoadingDlg")) {
    auto* popup = static_cast<CLoadingDlg*>(object);
    return new AccessibleProgress(
        popup, QAccessible::Dialog, [popup] { return popup->Progress(); }, [] { return 0; },
        [] { return 100; });
  }
  return nullptr;
}

}  // namespace

void InstallSkinAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&SkinAccessibleFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

void SetListRowSwitch(CBtnMenu* list, ListRowSwitch rowSwitch) {
  RowSwitches().insert(list, std::move(rowSwitch));
  QObject::connect(list, &QObject::destroyed, [list] { RowSwitches().remove(list); });
}

void SetAccessibleProgress(QWidget* widget, std::function<int()> value, std::function<int()> minimum,
                           std::function<int()> maximum) {
  InstallSkinAccessibility();
  ProgressSources().insert(widget, {std::move(value), std::move(minimum), std::move(maximum)});
  QObject::connect(widget, &QObject::destroyed, [widget] { ProgressSources().remove(widget); });
}

void SetAccessibleMainWindow(QWidget* window) { SetWindowRole(window, QAccessible::Window); }

void SetAccessiblePanel(QWidget* panel) { SetWindowRole(panel, QAccessible::Pane); }

void SetAccessibleStatusLine(QWidget* widget) {
  InstallSkinAccessibility();
  StatusLines().insert(widget);
  QObject::connect(widget, &QObject::destroyed, [widget] { StatusLines().remove(widget); });
}

void SetAccessibleUnseen(QWidget* window) {
  InstallSkinAccessibility();
  UnseenWindows().insert(window);
  QObject::connect(window, &QObject::destroyed, [window] { UnseenWindows().remove(window); });
}

void SetMenuOpener(CBtnMenu* menu, QWidget* opener) {
  InstallSkinAccessibility();
  OpenedMenus().insert(opener, menu);
  QObject::connect(opener, &QObject::destroyed, [opener] { OpenedMenus().remove(opener); });
}

void NotifyListCurrentRow(CBtnMenu* list, int row) {
  if (!QAccessible::isActive() || list == nullptr || row < 0 || row >= int(list->Items().size())) {
    return;
  }
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
  if (iface == nullptr) {
    return;
  }
  QAccessibleEvent selection(iface, QAccessible::Selection);
  selection.setChild(row);
  QAccessible::updateAccessibility(&selection);
  // When the list has just taken the focus, Qt announces the list itself after its focus
  // handlers have run; the row's focus comes after that, so that screen readers land on the
  // row and say which device is current, not only "list".
  QTimer::singleShot(0, list, [list, row] {
    QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(list);
    if (!QAccessible::isActive() || listInterface == nullptr || !list->hasFocus() ||
        list->SelectedIndex() != row) {
      return;
    }
    QAccessibleEvent focus(listInterface, QAccessible::Focus);
    focus.setChild(row);
    QAccessible::updateAccessibility(&focus);
  });
}

void NotifyValueChanged(QWidget* widget, int value) {
  if (!QAccessible::isActive() || widget == nullptr) {
    return;
  }
  QAccessibleValueChangeEvent event(widget, value);
  QAccessible::updateAccessibility(&event);
}
