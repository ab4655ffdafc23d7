// The main program as a person meets it with a screen reader and the keyboard alone: the
// real program on a private X server and session bus with Qt's AT-SPI bridge on, the
// accessibility bus started on that session bus and the demo site on loopback. In debug
// mode every catalog device is a row, and a device's software goes through its whole life
// by the keyboard; without it, a catalog server that refuses or stays silent shows what the
// failure popup says. What a screen reader hears is read with accessible_tree.py
// (python3-pyatspi); keys reach the window through xdotool.
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/ProgramNames.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "tests/e2e/DemoSite.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/support/QtPrinters.h"

namespace {

constexpr int kStartMs = 60000;
constexpr int kWaitMs = 15000;
// How long a download may receive nothing before it ends.
constexpr int kStallMs = 30000;
const QString kApplication = QStringLiteral("Tarvik Wenlo");
// The first row of the demo catalog; its installer puts a release before the catalog's,
// so that Update has work.
const QString kDevice = QStringLiteral("Tarvik Vela M3");
const QString kDeviceKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarvikVelaM3");

// One object of the accessible tree as accessible_tree.py prints it.
struct Node {
  QString path;
  QString role;
  QString name;
  QString description;
  QStringList states;
  QStringList actions;
  // A value's place and range, null without one.
  QJsonValue value;
  QJsonValue minimum;
  QJsonValue maximum;
  bool Has(const char* state) const { return states.contains(QLatin1String(state)); }
};
using Tree = QList<Node>;

// The tree as lines for a failure message.
std::string Text(const Tree& tree) {
  std::string text;
  for (const Node& node : tree) {
    text += node.path.toStdString() + " " + node.role.toStdString() + " \"" + node.name.toStdString() +
            "\" [" + node.states.join(',').toStdString() + "]\n";
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const Node& node) {
  return out << node.role.toStdString() << " \"" << node.name.toStdString() << "\" ["
             << node.states.join(',').toStdString() << "]";
}

QStringList Strings(const QJsonValue& value) {
  QStringList list;
  for (const QJsonValue& item : value.toArray()) {
    list.append(item.toString());
  }
  return list;
}

// Names in the skin's own spelling: BUTTON_MIN, LIST_LED_MODE, WarnDlg_OK ...
bool LooksLikeSkinKey(const QString& name) {
  static const QRegularExpression key(QStringLiteral("^[A-Za-z]+_[A-Za-z0-9_]+$"));
  return key.match(name).hasMatch();
}

// The device names of a catalog: the first field of each row.
QStringList DeviceNames(const QByteArray& catalog) {
  QStringList names;
  for (const QByteArray& line : catalog.split('\n')) {
    const QString row = QString::fromUtf8(line.trimmed());
    if (row.isEmpty()) {
      continue;
    }
    names.append(row.startsWith(u'"') ? row.mid(1, row.indexOf(u'"', 1) - 1) : row.section(u',', 0, 0));
  }
  return names;
}

// The real program in a sandbox with Qt's AT-SPI bridge on, the demo site on this test's
// server, and what a screen reader sees of the program.
class ScreenReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_sandbox.Start()) << m_sandbox.ErrorString().toStdString();
    ASSERT_TRUE(m_site.StartFor(m_sandbox)) << "cannot serve the demo site (build program-folder demo-site)";
    // The demo packages' scripts reach the registry store through the wenlo tool.
    qputenv("WENLO", qgetenv("TARVIK_WENLO"));
    // Qt speaks AT-SPI without a screen reader having asked for it.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  }

  void StartMain(const QStringList& words = {}) {
    m_main = m_sandbox.StartProgram(m_sandbox.ProgramFolder() + kApplication, words);
  }

  // What a screen reader sees of the main program now; empty when it is not on the bus.
  Tree Dump() const {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_sandbox.Display());
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(TARVIK_ACCESSIBLE_TREE), QStringLiteral("dump"), kApplication});
    if (!probe.waitForFinished(kWaitMs) || probe.exitCode() != 0) {
      return {};
    }
    Tree tree;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
      const QJsonObject object = QJsonDocument::fromJson(line).object();
      if (object.isEmpty()) {
        continue;
      }
      tree.append({object.value("path").toString(), object.value("role").toString(),
                   object.value("name").toString(), object.value("description").toString(),
                   Strings(object.value("states")), Strings(object.value("actions")), object.value("value"),
                   object.value("minimum"), object.value("maximum")});
    }
    return tree;
  }
  static const Node* Find(const Tree& tree, const char* role, const QString& name = {}) {
    for (const Node& node : tree) {
      if (node.role == QLatin1String(role) && (name.isEmpty() || node.name == name)) {
        return &node;
      }
    }
    return nullptr;
  }
  // The panel's status line as a screen reader finds it.
  static QString Status(const Tree& tree) {
    const Node* line = Find(tree, "status bar");
    return line != nullptr ? line->name : QString();
  }
  static QList<Node> All(const Tree& tree, const char* role) {
    QList<Node> nodes;
    for (const Node& node : tree) {
      if (node.role == QLatin1String(role)) {
        nodes.append(node);
      }
    }
    return nodes;
  }
  // The object with the keyboard's focus: the deepest focused one (a list's current row,
  // not the list), windows aside.
  static Node Focused(const Tree& tree) {
    Node focused;
    for (const Node& node : tree) {
      if (node.Has("focused") && node.role != QLatin1String("frame") &&
          node.role != QLatin1String("dialog")) {
        focused = node;
      }
    }
    return focused;
  }
  bool WaitFor(const std::function<bool(const Tree&)>& condition, int timeoutMs = kWaitMs) {
    return QTest::qWaitFor([&] { return condition(m_tree = Dump()); }, timeoutMs);
  }
  void FocusMainWindow() {
    m_sandbox.RunOnDisplay(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QStringLiteral("^Tarvik Wenlo$"), QStringLiteral("windowfocus"), QStringLiteral("--sync")});
  }
  void Key(const QString& key) {
    m_sandbox.RunOnDisplay(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
  }
  // Presses Tab until the focused object is NAME; false after TRIES presses.
  bool TabTo(const QString& name, int tries = 16) {
    for (int i = 0; i < tries; ++i) {
      if (WaitFor([&](const Tree& tree) { return !Focused(tree).name.isEmpty(); }, 3000) &&
          Focused(m_tree).name == name) {
        return true;
      }
      Key(QStringLiteral("Tab"));
    }
    return false;
  }

  static QString Registered(const QString& name) {
    platform::RegistryStore store;
    platform::RegValue value;
    return store.QueryValue(platform::RegRoot::LocalMachine, kDeviceKey, name, &value).Ok() ? value.stringData
                                                                                            : QString();
  }

  E2eSandbox m_sandbox;
  DemoSite m_site;
  QProcess* m_main = nullptr;
  Tree m_tree;
};

// In debug mode, so that every catalog device is a row, started and at rest.
class AccessibilityEndToEndTest : public ScreenReaderTest {
 protected:
  void SetUp() override {
    ScreenReaderTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    // Debug mode reads the catalog already in the data folder: the demo site's, with its
    // pictures on this test's server.
    const QString data = platform::AppDataFolder() + kDataFolderName.toString() + '/';
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(WriteTestFile(data + "DeviceInfoList.csv", m_site.Body("/DeviceInfoList.csv")));
    StartMain({QStringLiteral("debug")});
    // The start is over when the device rows are on the accessibility bus.
    ASSERT_TRUE(WaitFor([](const Tree& tree) { return Find(tree, "list item") != nullptr; }, kStartMs))
        << "no device rows on the accessibility bus; it shows:\n"
        << Text(m_tree) << "the program wrote:\n"
        << m_sandbox.Output(*m_main).toStdString();
    // The private X server has no window manager to give the main window the keyboard
    // back when the busy popup of the start closes; this does what one would.
    FocusMainWindow();
  }
};

TEST_F(AccessibilityEndToEndTest, AScreenReaderHearsNamesEveryDeviceRowAndTheSelectedOne) {
  const Tree tree = Dump();
  for (const Node& node : tree) {
    EXPECT_FALSE(LooksLikeSkinKey(node.name)) << node;
  }
  for (const char* name : {"Minimise", "Close", "Settings", "Install", "Firmware"}) {
    EXPECT_NE(Find(tree, "push button", QString::fromLatin1(name)), nullptr) << name;
  }
  // The main window is the program's frame, where screen readers look for its status bar.
  EXPECT_NE(Find(tree, "frame", kApplication), nullptr);
  EXPECT_NE(Find(tree, "panel", QStringLiteral("Devices and software")), nullptr);
  const Node* list = Find(tree, "list", QStringLiteral("Devices"));
  ASSERT_NE(list, nullptr);
  const QList<Node> rows = All(tree, "list item");
  QStringList names;
  int selected = 0;
  for (const Node& row : rows) {
    names.append(row.name);
    selected += row.Has("selected") ? 1 : 0;
  }
  EXPECT_EQ(names, DeviceNames(m_site.Body("/DeviceInfoList.csv")));
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(rows.first().Has("selected")) << "the first row is selected at start";
  // A row's Link switch shows while its row does, and only then.
  int showing = 0;
  for (const Node& row : rows) {
    showing += row.Has("showing") ? 1 : 0;
    const auto link = std::find_if(tree.begin(), tree.end(),
                                   [&](const Node& node) { return node.path == row.path + "/0"; });
    ASSERT_NE(link, tree.end()) << row;
    EXPECT_EQ(link->Has("showing"), row.Has("showing")) << row;
  }
  ASSERT_LT(showing, rows.size()) << "the demo catalog fills more rows than are in sight";
  // The list's scroll bar is named after it and says how far down the rows in sight are;
  // it stands beside the list, so that a screen reader counts only rows ("5 of 8").
  const Node* bar = Find(tree, "scroll bar", QStringLiteral("Devices"));
  ASSERT_NE(bar, nullptr) << Text(tree);
  EXPECT_FALSE(bar->path.startsWith(list->path + '/')) << bar->path.toStdString();
  EXPECT_EQ(bar->value.toDouble(-1), 0.0);
  EXPECT_EQ(bar->minimum.toDouble(-1), 0.0);
  EXPECT_EQ(bar->maximum.toDouble(-1), double(rows.size() - showing));
  ASSERT_NE(Find(tree, "progress bar", QStringLiteral("Progress")), nullptr);
  // The download buttons are hidden: a screen reader does not meet them.
  for (const char* name : {"Retry", "Cancel", "Download failed", "Downloading…"}) {
    EXPECT_EQ(Find(tree, "push button", QString::fromUtf8(name)), nullptr) << name;
  }
}

TEST_F(AccessibilityEndToEndTest, TheKeyboardWalksTheWindowTheListTheMenuAndTheVersionPopup) {
  // Tab moves through the controls, one at a time.
  QStringList visited;
  for (int i = 0; i < 4; ++i) {
    Key(QStringLiteral("Tab"));
    ASSERT_TRUE(WaitFor([&](const Tree& tree) {
      const Node now = Focused(tree);
      return !now.name.isEmpty() && (visited.isEmpty() || now.name != visited.last());
    })) << "Tab "
        << i + 1 << " after " << visited.join(", ").toStdString();
    visited.append(Focused(m_tree).name);
  }
  visited.removeDuplicates();
  EXPECT_GE(visited.size(), 3) << visited.join(", ").toStdString();

  // The arrows walk the device rows.
  ASSERT_TRUE(TabTo(QStringLiteral("Tarvik Vela M3"))) << "the list's current row takes the focus";
  Key(QStringLiteral("Down"));
  ASSERT_TRUE(WaitFor(
      [](const Tree& tree) { return Focused(tree).name == QLatin1String("Tarvik Vela M5 Wireless"); }));
  EXPECT_TRUE(Focused(m_tree).Has("selected"));

  // Space on Settings opens the menu; its first item has the focus.
  ASSERT_TRUE(TabTo(QStringLiteral("Settings")));
  Key(QStringLiteral("space"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) { return Find(tree, "popup menu") != nullptr; }));
  EXPECT_EQ(Find(m_tree, "popup menu")->name, QStringLiteral("Settings menu"));
  EXPECT_GE(All(m_tree, "menu item").size(), 5);
  ASSERT_TRUE(WaitFor([](const Tree& tree) { return Focused(tree).role == QLatin1String("menu item"); }));
  EXPECT_EQ(Focused(m_tree).name, QStringLiteral("Version"));

  // Escape closes only the menu; Space on Version shows the version popup, which speaks.
  Key(QStringLiteral("Escape"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) { return Find(tree, "popup menu") == nullptr; }));
  ASSERT_NE(Find(m_tree, "frame", kApplication), nullptr) << "the main window stays";
  ASSERT_TRUE(TabTo(QStringLiteral("Settings")));
  Key(QStringLiteral("space"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) { return Focused(tree).name == QLatin1String("Version"); }));
  Key(QStringLiteral("space"));
  ASSERT_TRUE(
      WaitFor([](const Tree& tree) { return Find(tree, "dialog", QStringLiteral("About Tarvik Wenlo")); }));
  EXPECT_TRUE(Find(m_tree, "dialog", QStringLiteral("About Tarvik Wenlo"))
                  ->description.startsWith("Software version: "));
  ASSERT_TRUE(TabTo(QStringLiteral("OK")));
  Key(QStringLiteral("space"));
  EXPECT_TRUE(WaitFor([](const Tree& tree) {
    return Find(tree, "dialog", QStringLiteral("About Tarvik Wenlo")) == nullptr;
  }));
}

TEST_F(AccessibilityEndToEndTest, TheFirmwareQuestionSpeaksAndTabThenSpaceOnCancelClosesIt) {
  ASSERT_TRUE(TabTo(QStringLiteral("Firmware")));
  Key(QStringLiteral("space"));
  ASSERT_TRUE(
      WaitFor([](const Tree& tree) { return Find(tree, "dialog", QStringLiteral("Firmware update")); }));
  EXPECT_TRUE(Find(m_tree, "dialog", QStringLiteral("Firmware update"))
                  ->description.startsWith(QStringLiteral("Install the new firmware on this device?")));
  // Enter and Escape leave the question open: a stray key neither confirms nor cancels.
  Key(QStringLiteral("Return"));
  Key(QStringLiteral("Escape"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) { return Focused(tree).name == QLatin1String("OK"); }))
      << "the question opens with OK focused";
  ASSERT_NE(Find(m_tree, "dialog", QStringLiteral("Firmware update")), nullptr);
  Key(QStringLiteral("Tab"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) { return Focused(tree).name == QLatin1String("Cancel"); }));
  Key(QStringLiteral("space"));
  EXPECT_TRUE(WaitFor(
      [](const Tree& tree) { return Find(tree, "dialog", QStringLiteral("Firmware update")) == nullptr; }));
  EXPECT_EQ(m_main->state(), QProcess::Running);
}

// The software's whole life with the keyboard alone, checked at each step as a screen
// reader hears it: the focused control, the panel's status line, and what describes the
// focused action button.
TEST_F(AccessibilityEndToEndTest, TheKeyboardAloneInstallsStartsUpdatesAndUninstallsTheSoftware) {
  ASSERT_TRUE(TabTo(kDevice));
  EXPECT_TRUE(Focused(m_tree).Has("selected"));
  EXPECT_TRUE(Status(m_tree).startsWith(QStringLiteral("Software not installed. Version 1.2.0 available")))
      << Status(m_tree).toStdString();
  ASSERT_TRUE(TabTo(QStringLiteral("Install")));
  EXPECT_EQ(Focused(m_tree).role, QStringLiteral("push button"));
  EXPECT_EQ(Focused(m_tree).description, Status(m_tree)) << "the action buttons are described by the status";

  // The panel hands the focus to the next step when the installer has ended.
  Key(QStringLiteral("space"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) {
    return Focused(tree).name == QLatin1String("Start") && Status(tree) == QLatin1String("Installed 1.1.0");
  })) << "focused "
      << Focused(m_tree) << ", status \"" << Status(m_tree).toStdString() << '"';
  EXPECT_EQ(Focused(m_tree).description, QStringLiteral("Installed 1.1.0"));
  EXPECT_FALSE(Find(m_tree, "push button", QStringLiteral("Install"))->Has("sensitive"));
  EXPECT_EQ(Registered(QStringLiteral("DisplayVersion")), QStringLiteral("1.1.0"));

  const QString location = Registered(QStringLiteral("InstallLocation"));
  Key(QStringLiteral("space"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(location + "started.log"); }, kWaitMs))
      << "the device program did not start";
  ASSERT_TRUE(WaitFor([](const Tree& tree) {
    return Status(tree) == QStringLiteral("Version 1.1.0 installed. Update to 1.2.0 available");
  })) << Status(m_tree).toStdString();
  EXPECT_EQ(Focused(m_tree).name, QStringLiteral("Start"));

  ASSERT_TRUE(TabTo(QStringLiteral("Update")));
  Key(QStringLiteral("space"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) {
    return Focused(tree).name == QLatin1String("Start") && Status(tree) == QLatin1String("Updated to 1.2.0");
  })) << "focused "
      << Focused(m_tree) << ", status \"" << Status(m_tree).toStdString() << '"';
  EXPECT_EQ(Registered(QStringLiteral("DisplayVersion")), QStringLiteral("1.2.0"));

  ASSERT_TRUE(TabTo(QStringLiteral("Uninstall")));
  Key(QStringLiteral("space"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) {
    return Focused(tree).name == QLatin1String("Install") && Status(tree) == QLatin1String("Removed");
  })) << "focused "
      << Focused(m_tree) << ", status \"" << Status(m_tree).toStdString() << '"';
  EXPECT_TRUE(Registered(QStringLiteral("DisplayVersion")).isEmpty());
  EXPECT_EQ(m_main->state(), QProcess::Running);
}

// A package download holds every input but Cancel's: the keyboard waits there. A failed one
// hands it to Retry, with the cause in the status line; Cancel brings it back to Install.
TEST_F(AccessibilityEndToEndTest, TheKeyboardCancelsADownloadAndAFailedOne) {
  HttpReply stalled;
  stalled.body = m_site.Body("/packages/VelaM3.zip");
  stalled.stallAfter = stalled.body.size() / 2;
  m_site.Answer("/packages/VelaM3.zip", stalled);
  const auto atRest = [](const Tree& tree) {
    return Focused(tree).name == QLatin1String("Install") &&
           Status(tree).startsWith(QStringLiteral("Software not installed. "));
  };
  ASSERT_TRUE(TabTo(QStringLiteral("Install")));
  Key(QStringLiteral("space"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) { return Focused(tree).name == QLatin1String("Cancel"); }))
      << "focused " << Focused(m_tree);
  Key(QStringLiteral("space"));
  ASSERT_TRUE(WaitFor(atRest)) << "focused " << Focused(m_tree) << ", status \""
                               << Status(m_tree).toStdString() << '"';
  EXPECT_TRUE(Registered(QStringLiteral("DisplayVersion")).isEmpty());

  // The demo catalog lists a wrong digest for the Orra K5's software on purpose.
  ASSERT_TRUE(TabTo(kDevice));
  for (int i = 0; i < 8 && Focused(m_tree).name != QLatin1String("Tarvik Orra K5"); ++i) {
    const QString before = Focused(m_tree).name;
    Key(QStringLiteral("Down"));
    WaitFor([&](const Tree& tree) { return Focused(tree).name != before; });
  }
  ASSERT_EQ(Focused(m_tree).name, QStringLiteral("Tarvik Orra K5"));
  ASSERT_TRUE(TabTo(QStringLiteral("Install")));
  Key(QStringLiteral("space"));
  const QString failed =
      QStringLiteral("Download failed. The data from 127.0.0.1 failed its signature check.");
  ASSERT_TRUE(WaitFor([&](const Tree& tree) {
    return Focused(tree).name == QLatin1String("Retry") && Status(tree) == failed;
  })) << "focused "
      << Focused(m_tree) << ", status \"" << Status(m_tree).toStdString() << '"';
  EXPECT_EQ(Focused(m_tree).description, failed);
  Key(QStringLiteral("Tab"));
  ASSERT_TRUE(WaitFor([](const Tree& tree) { return Focused(tree).name == QLatin1String("Cancel"); }));
  Key(QStringLiteral("space"));
  EXPECT_TRUE(WaitFor(atRest)) << "focused " << Focused(m_tree) << ", status \""
                               << Status(m_tree).toStdString() << '"';
}

// The catalog download's failure popup says why, to a screen reader too: its cause line is
// in the popup's description, after the message, and its OK button has the focus.
class DownloadFailureThroughAScreenReaderTest : public ScreenReaderTest {
 protected:
  // Starts the program and waits for the failure popup; empty when none came.
  Node FailurePopup(int timeoutMs) {
    StartMain();
    const auto popup = [](const Tree& tree) {
      for (const Node& node : tree) {
        if (node.role == QLatin1String("dialog") && node.description.contains(QLatin1String("#1"))) {
          return node;
        }
      }
      return Node();
    };
    WaitFor([&](const Tree& tree) { return !popup(tree).path.isEmpty(); }, timeoutMs);
    return popup(m_tree);
  }
  // Only what is shown is in the tree: no hidden button in the popup, no dimming layer over
  // the main window.
  static void ExpectOnlyWhatIsShown(const Tree& tree) {
    EXPECT_EQ(Find(tree, "filler"), nullptr) << Text(tree);
    for (const Node& node : tree) {
      EXPECT_TRUE(node.Has("showing")) << node;
    }
  }
  // Space on the popup's focused OK button closes it; the main window stays.
  void CloseWithTheKeyboard() {
    ASSERT_TRUE(WaitFor([](const Tree& tree) { return Focused(tree).name == QLatin1String("OK"); }))
        << "the popup's OK button has no focus";
    Key(QStringLiteral("space"));
    EXPECT_TRUE(WaitFor([](const Tree& tree) {
      return Find(tree, "push button", QStringLiteral("OK")) == nullptr &&
             Find(tree, "frame", kApplication) != nullptr;
    }));
  }
};

TEST_F(DownloadFailureThroughAScreenReaderTest, ARefusingServerIsNamedNotReachable) {
  m_site.Stop();  // nothing listens on the catalog's port: the connection is refused
  const Node popup = FailurePopup(kStartMs);
  ASSERT_FALSE(popup.path.isEmpty()) << "no failure popup on the accessibility bus:\n" << Text(m_tree);
  EXPECT_TRUE(
      popup.description.contains(QStringLiteral("127.0.0.1 is not reachable. Check the network connection.")))
      << popup.description.toStdString();
  ExpectOnlyWhatIsShown(m_tree);
  CloseWithTheKeyboard();
}

// The download gives up after 30 s without a byte.
TEST_F(DownloadFailureThroughAScreenReaderTest, ASilentServerIsNamedTimedOutAfterTheStall) {
  HttpReply silent;
  silent.stallBeforeHeaders = true;
  m_site.Answer("/DeviceInfoList.csv", silent);
  const Node popup = FailurePopup(kStallMs + kStartMs);
  ASSERT_FALSE(popup.path.isEmpty()) << "no failure popup on the accessibility bus:\n" << Text(m_tree);
  EXPECT_TRUE(
      popup.description.contains(QStringLiteral("127.0.0.1 did not answer in time. Try again later.")))
      << popup.description.toStdString();
  ExpectOnlyWhatIsShown(m_tree);
  CloseWithTheKeyboard();
}

}  // namespace
