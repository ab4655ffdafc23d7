/*
 * Implements an org.kde.StatusNotifierWatcher on the session bus and the calls a test makes on the
 * items that register with it. Items can reach the watcher only after Publish has exported the
 * object and taken the name. Each registered bus name goes into m_items and into m_owners. When
 * that name leaves the bus, OnServiceGone drops it and emits the unregistered signal. The item
 * helpers each make one blocking session-bus call: a Properties Get for ToolTip or Menu, or a
 * dbusmenu GetLayout or Event.
 */
#include "tests/e2e/StandInTrayWatcher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// Returns either the reply or an error message, so callers check for ReplyMessage.
QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call);
}

// The value of the item's property NAME, still packed for types Qt does not know.
QVariant ItemProperty(const QString& item, const QString& name) {
  // Get answers with a variant. Unwrapping it gives a plain value, or a QDBusArgument for
  // structures. An error or an empty reply gives an invalid QVariant.
  const QDBusMessage reply = Call(item, kItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("Get"), {kItemInterface, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return {};
  }
  return reply.arguments().first().value<QDBusVariant>().variant();
}

struct MenuEntry {
  int id = 0;
  QString label;
};

// One (ia{sv}av) layout node with its children, depth first.
void ReadLayout(const QDBusArgument& node, QList<MenuEntry>* entries) {
  // Id 0 is the menu's root, not an entry, so it is skipped. Children arrive as variants wrapping
  // further nodes and are read recursively, so a parent comes before its children.
  int id = 0;
  QVariantMap properties;
  node.beginStructure();
  node >> id >> properties;
  if (id != 0) {
    entries->append({id, properties.value(QStringLiteral("label")).toString()});
  }
  // The child array must be read to its end and closed before endStructure, or the argument is
  // left mid-structure.
  node.beginArray();
  while (!node.atEnd()) {
    QDBusVariant child;
    node >> child;
    ReadLayout(child.variant().value<QDBusArgument>(), entries);
  }
  node.endArray();
  node.endStructure();
}

// Menu is an object path; when it cannot be read, the path is empty.
QString MenuPath(const QString& item) {
  return ItemProperty(item, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
}

QList<MenuEntry> MenuEntries(const QString& item) {
  const QString path = MenuPath(item);
  if (path.isEmpty()) {
    return {};
  }
  // GetLayout takes the parent 0 (the root), depth -1 (all levels) and only the label property.
  // Its reply is (revision, layout), which is why the layout is argument 1.
  const QDBusMessage reply = Call(item, path, kMenuInterface, QStringLiteral("GetLayout"),
                                  {0, -1, QStringList{QStringLiteral("label")}});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
    return {};
  }
  QList<MenuEntry> entries;
  ReadLayout(reply.arguments().at(1).value<QDBusArgument>(), &entries);
  return entries;
}

}  // namespace

StandInTrayWatcher::StandInTrayWatcher(QObject* parent) : QObject(parent) {
  // Only unregistrations are watched; names are added one by one as items register.
  m_owners = new QDBusServiceWatcher(this);
  m_owners->setConnection(QDBusConnection::sessionBus());
  m_owners->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &StandInTrayWatcher::OnServiceGone);
}

StandInTrayWatcher::~StandInTrayWatcher() { Withdraw(); }

void StandInTrayWatcher::Withdraw() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(kWatcherService);
  bus.unregisterObject(kWatcherPath);
}

bool StandInTrayWatcher::Publish() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The name is taken only when the object could be exported, so a caller that finds the name also
  // finds the object.
  return bus.registerObject(kWatcherPath, this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) &&
         bus.registerService(kWatcherService);
}

void StandInTrayWatcher::RegisterStatusNotifierItem(const QString& service) {
  // An item may name itself by its object path alone; its bus name is then the caller.
  const QString name = service.startsWith('/') && calledFromDBus() ? message().service() : service;
  // A repeated registration adds nothing and emits no second signal, so each name is listed once.
  if (m_items.contains(name)) {
    return;
  }
  m_items.append(name);
  m_owners->addWatchedService(name);
  emit StatusNotifierItemRegistered(name);
}

// The argument is ignored, and the signal is emitted on every call.
void StandInTrayWatcher::RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

void StandInTrayWatcher::OnServiceGone(const QString& service) {
  // Names that were never registered are ignored.
  if (m_items.removeAll(service) > 0) {
    m_owners->removeWatchedService(service);
    emit StatusNotifierItemUnregistered(service);
  }
}

bool StandInTrayWatcher::Activate(const QString& item) {
  // Coordinates 0, 0. The result is true only for a normal reply.
  return Call(item, kItemPath, kItemInterface, QStringLiteral("Activate"), {0, 0}).type() ==
         QDBusMessage::ReplyMessage;
}

QString StandInTrayWatcher::ToolTipTitle(const QString& item) {
  // ToolTip is (icon name, icon pixmaps a(iiay), title, description).
  const QVariant value = ItemProperty(item, QStringLiteral("ToolTip"));
  // The tooltip structure arrives as a QDBusArgument; a failed Get gives nothing convertible and
  // so an empty title.
  if (!value.canConvert<QDBusArgument>()) {
    return {};
  }
  const QDBusArgument tip = value.value<QDBusArgument>();
  QString iconName;
  QString title;
  QString description;
  tip.beginStructure();
  tip >> iconName;
  // The unused pixmaps must still be read, because the title follows them in the stream.
  tip.beginArray();
  while (!tip.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray pixels;
    tip.beginStructure();
    tip >> width >> height >> pixels;
    tip.endStructure();
  }
  tip.endArray();
  tip >> title >> description;
  tip.endStructure();
  return title;
}

QStringList StandInTrayWatcher::MenuLabels(const QString& item) {
  QStringList labels;
  for (const MenuEntry& entry : MenuEntries(item)) {
    labels.append(entry.label);
  }
  return labels;
}

bool StandInTrayWatcher::ClickMenuEntry(const QString& item, const QString& label) {
  for (const MenuEntry& entry : MenuEntries(item)) {
    if (entry.label == label) {
      // The layout and path are read anew on each call, and the first entry with that label is
      // chosen. Event takes the id, "clicked", a variant holding 0 and a 0 timestamp sent as
      // unsigned.
      const QDBusMessage reply =
          Call(item, MenuPath(item), kMenuInterface, QStringLiteral("Event"),
               {entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
      return reply.type() == QDBusMessage::ReplyMessage;
    }
  }
  return false;
}
