// The product's whole life on a sandboxed machine, from the package the build lays out:
// the installer's wizard installs, the installed main program runs against a loopback
// copy of the demo site and starts the tray program, and the registered uninstaller,
// driven through its window, takes everything away again.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "common/ProductNames.h"
#include "common/UninstallList.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/bus/BusProtocol.h"
#include "common/platform/bus/WindowDirectory.h"
#include "setup/core/ExistingInstallation.h"
#include "setup/core/Installation.h"
#include "skin/SkinSet.h"
#include "tests/e2e/DemoSite.h"
#include "tests/e2e/E2eSandbox.h"
#include "tests/e2e/SkinControls.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/QtPrinters.h"
#include "uninstall/ButtonPos.h"
#include "uninstall/core/Removal.h"

namespace {

constexpr int kWaitMs = 20000;
const QString kWizardTitle = QStringLiteral("Tarvik Wenlo Setup");
const QString kUninstallerTitle = QString::fromLatin1(kUninstallerFile);

// The one-letter state of process PID ('R', 'S', 'T', 'Z', ...), or 0 when it is gone.
char ProcessState(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return 0;
  }
  // The state follows the command name, which is in parentheses and may hold blanks.
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close < 0 || close + 2 >= text.size() ? 0 : text.at(close + 2);
}

// A program that has ended may wait as a zombie for its parent; it runs no more.
bool ProcessEnded(qint64 pid) {
  const char state = ProcessState(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

// The process that shows the window TITLE, from the owner of its bus name.
qint64 WindowOwnerPid(const QString& title) {
  const QDBusReply<uint> pid =
      QDBusConnection::sessionBus().interface()->servicePid(platform::WindowBusName(title));
  return pid.isValid() ? qint64(pid.value()) : 0;
}

// What differs between two listings of the machine, one line per path, for messages.
QStringList Differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
  QStringList lines;
  for (auto it = after.begin(); it != after.end(); ++it) {
    if (!before.contains(it.key())) {
      lines.append("left behind: " + it.key() + " (" + it.value() + ')');
    } else if (before.value(it.key()) != it.value()) {
      lines.append("changed: " + it.key() + " (" + it.value() + ')');
    }
  }
  for (auto it = before.begin(); it != before.end(); ++it) {
    if (!after.contains(it.key())) {
      lines.append("lost: " + it.key());
    }
  }
  return lines;
}

class UninstallEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_e2e.Start()) << m_e2e.ErrorString().toStdString();
    // The machine: its own folders and registry keys, before the product comes.
    m_machine = std::make_unique<InstallSandbox>();
    m_package = m_machine->Environment().Path("wenlo-package/");
    ASSERT_TRUE(CopyFolderTree(QStringLiteral(TARVIK_SETUP_PACKAGE), m_package));
    ASSERT_TRUE(QFileInfo(m_package + "Setup/unist/uninsTarvik Wenlo").isExecutable())
        << "build program-folder";
    ASSERT_TRUE(m_site.Start());
    // The package's texts name the site where the installed programs look for it.
    ASSERT_TRUE(m_site.PointProgramFolder(m_package + "Setup/File"));
    ASSERT_TRUE(LoadSkinDocument(m_setupButtons, m_package + "Lang/EN/Skins/960x540/Buttons.xml"));
  }

  // The machine's files, folders and links with their contents, without the runtime
  // folder: it keeps the programs' single-instance lock files, which stay after a
  // program ends (the lock is on the file) and go at log-out.
  QMap<QString, QString> Listing() const {
    QMap<QString, QString> listing = m_machine->Listing();
    listing.removeIf([](const auto& entry) { return entry.key().startsWith(QStringLiteral("/runtime/")); });
    return listing;
  }

  QString X(const QStringList& args) {
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_e2e.Display());
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), args);
    xdotool.waitForFinished(kWaitMs);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
  }
  QStringList WindowsTitled(const QString& title) {
    const QString ids = X({"search", "--onlyvisible", "--name", '^' + title + '$'});
    return ids.isEmpty() ? QStringList() : ids.split('\n');
  }
  bool WaitForWindow(const QString& title) {
    return QTest::qWaitFor([&] { return !WindowsTitled(title).isEmpty(); }, kWaitMs);
  }
  // Clicks at AT in the window TITLE's own coordinates.
  void ClickIn(const QString& title, const QPoint& at) {
    X({"mousemove", "--window", WindowsTitled(title).value(0), QString::number(at.x()),
       QString::number(at.y()), "click", "1"});
  }
  int WindowWidth(const QString& title) {
    const QString shell = X({"getwindowgeometry", "--shell", WindowsTitled(title).value(0)});
    return QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(shell).captured(1).toInt();
  }
  QPoint SetupControl(const char* section, const char* key) {
    return ControlCentre(m_setupButtons, QString::fromLatin1(section), QString::fromLatin1(key));
  }
  static bool WaitForBusWindow(const QString& title) {
    return QTest::qWaitFor([&] { return platform::WindowExists(title); }, kWaitMs);
  }

  std::optional<QString> Registered() {
    platform::RegistryStore store;
    return RegisteredUninstaller(store);
  }

  // Installs from the package without the wizard, in English.
  QString InstallQuietly() {
    platform::RegistryStore store;
    Installation installation({m_package, "Lang/EN/", DefaultDestination(), false}, store);
    installation.RunPhase1();
    installation.RunPhase2();
    EXPECT_TRUE(installation.Failures().isEmpty()) << installation.Failures().join('\n').toStdString();
    return Registered().value_or(QString());
  }

  // Starts the uninstaller PROGRAM; once its window shows, presses Yes.
  QProcess* StartAndConfirm(const QString& program) {
    const QPoint yes = UninstallerPlace(UninstallListPathFor(program), QStringLiteral("YES")).center();
    QProcess* uninstaller = m_e2e.StartProgram(program);
    if (!WaitForWindow(kUninstallerTitle)) {
      ADD_FAILURE() << "no uninstaller window";
      return uninstaller;
    }
    ClickIn(kUninstallerTitle, yes);
    return uninstaller;
  }

  // Runs the uninstaller PROGRAM through Yes, waits until the removal is over (the
  // uninstaller removes its own file last), presses OK and waits for it to end.
  void UninstallThroughTheWindow(const QString& program) {
    const QString listPath = UninstallListPathFor(program);
    // Read before the removal, which takes the list away with the uninstaller.
    const QRect text = UninstallerPlace(listPath, QStringLiteral("MAIN"));
    const QRect no = UninstallerPlace(listPath, QStringLiteral("NO"));
    QProcess* uninstaller = StartAndConfirm(program);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(program); }, kWaitMs))
        << "the removal did not end";
    // OK, centred under the text: a click where No stood would miss it.
    const QPoint ok = ClosingButtonRect(text, no, WindowWidth(kUninstallerTitle)).center();
    ASSERT_FALSE(no.contains(ok));
    ClickIn(kUninstallerTitle, ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return uninstaller->state() == QProcess::NotRunning; }, kWaitMs));
    EXPECT_EQ(uninstaller->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(uninstaller->exitCode(), 0);
  }

  E2eSandbox m_e2e;
  std::unique_ptr<InstallSandbox> m_machine;
  DemoSite m_site;
  QString m_package;
  XmlTree m_setupButtons;
};

TEST_F(UninstallEndToEndTest, WizardInstallsProgramsRunAndTheRegisteredUninstallerLeavesTheMachineAsBefore) {
  const QMap<QString, QString> before = Listing();

  // The wizard: Next on the welcome page, Next on the folder page with the default
  // destination, and once the installation is registered, Done on the last page. The
  // pages switch inside the click's own handling, so the clicks need no pause.
  QProcess* setup = m_e2e.StartProgram(m_package + "setup");
  ASSERT_TRUE(WaitForWindow(kWizardTitle)) << "no wizard window";
  ClickIn(kWizardTitle, SetupControl("MAIN", "BUTTON_NEXT"));
  ClickIn(kWizardTitle, SetupControl("MAIN", "BUTTON_NEXT"));
  std::optional<QString> uninstaller;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (uninstaller = Registered()).has_value(); }, kWaitMs))
      << "the wizard did not install";
  ClickIn(kWizardTitle, SetupControl("FINISH", "BUTTON_DONE"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return setup->state() == QProcess::NotRunning; }, kWaitMs));
  EXPECT_EQ(setup->exitCode(), 0);

  // Done started the installed main program, which fetched the catalog from the
  // loopback site and started the tray program from its own folder.
  const QString destination = DefaultDestination();
  ASSERT_TRUE(WaitForBusWindow(kMainWindowTitle.toString())) << "the main program did not start";
  ASSERT_TRUE(WaitForBusWindow(kTrayWindowTitle.toString())) << "the tray program did not start";
  const QString catalog = platform::AppDataFolder() + kDataFolderName.toString() + "/DeviceInfoList.csv";
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return ReadTestFile(catalog) == m_site.Body("/DeviceInfoList.csv"); }, kWaitMs))
      << "the catalog was not downloaded";
  const qint64 mainPid = WindowOwnerPid(kMainWindowTitle.toString());
  const qint64 trayPid = WindowOwnerPid(kTrayWindowTitle.toString());
  ASSERT_GT(mainPid, 0);
  ASSERT_GT(trayPid, 0);
  EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(mainPid)).symLinkTarget(),
            destination + "/Tarvik Wenlo");
  EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(trayPid)).symLinkTarget(), destination + "/glimmet");
  ASSERT_NE(Differences(before, Listing()), QStringList());

  // The uninstaller as registered closes both programs and removes everything.
  ASSERT_TRUE(QFileInfo(*uninstaller).isExecutable()) << uninstaller->toStdString();
  ASSERT_NO_FATAL_FAILURE(UninstallThroughTheWindow(*uninstaller));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ProcessEnded(mainPid) && ProcessEnded(trayPid); }, kWaitMs))
      << "the programs still run";
  EXPECT_FALSE(platform::WindowExists(kMainWindowTitle.toString()));
  EXPECT_FALSE(platform::WindowExists(kTrayWindowTitle.toString()));
  EXPECT_EQ(Differences(before, Listing()), QStringList());

  // A second uninstaller put where the first one was finds nothing and leaves
  // nothing: not even itself.
  ASSERT_TRUE(QFile::copy(m_package + "Setup/unist/uninsTarvik Wenlo", *uninstaller));
  ASSERT_TRUE(QFile::copy(m_package + "Setup/unist/Lang/EN/uninsTarvik Wenlo.dat", *uninstaller + ".dat"));
  ASSERT_NO_FATAL_FAILURE(UninstallThroughTheWindow(*uninstaller));
  EXPECT_EQ(Differences(before, Listing()), QStringList());
}

}  // namespace

// The removal meets a read-only file and a file someone already deleted, is killed
// half-way, and a second copy started meanwhile ends at once; the next run finishes.
TEST_F(UninstallEndToEndTest, AKilledRunIsFinishedByTheNextOneDespiteReadOnlyAndMissingFiles) {
  const QMap<QString, QString> before = Listing();
  const QString uninstaller = InstallQuietly();
  ASSERT_FALSE(uninstaller.isEmpty());
  const QStringList files = UninstallList::Read(UninstallListPathFor(uninstaller)).files;
  ASSERT_GT(files.size(), 10);
  // Stop after half of the recorded files; the read-only one comes after that point,
  // so that the run that finishes the removal meets it.
  const int stopAfter = int(files.size()) / 2;
  const QString readOnly = files.at(files.size() - 3);
  const QString missing = files.at(1);
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  ASSERT_TRUE(QFile::remove(missing));

  // The removal Yes runs, under the uninstaller's lock, stopping itself at that point.
  QProcess* first =
      m_e2e.StartProgram(QStringLiteral(TARVIK_STOPPING_REMOVAL), {uninstaller, QString::number(stopAfter)});
  const qint64 firstPid = first->processId();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ProcessState(firstPid) == 'T'; }, kWaitMs)) << "no stop half-way";
  // The language's files replace common ones of the same name and are recorded twice.
  const QSet<QString> distinct(files.begin(), files.end());
  const auto remaining = std::count_if(distinct.begin(), distinct.end(),
                                       [](const QString& file) { return QFileInfo::exists(file); });
  EXPECT_EQ(remaining, distinct.size() - 1 - stopAfter);

  // An uninstaller started meanwhile meets the running removal's lock and ends
  // without a window.
  QProcess* second = m_e2e.StartProgram(uninstaller);
  ASSERT_TRUE(QTest::qWaitFor([&] { return second->state() == QProcess::NotRunning; }, kWaitMs));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(WindowsTitled(kUninstallerTitle).isEmpty()) << "the second copy opened a window";

  ::kill(static_cast<pid_t>(firstPid), SIGKILL);
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->state() == QProcess::NotRunning; }, kWaitMs));
  EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);
  ASSERT_TRUE(QFileInfo(uninstaller).isExecutable()) << "a cut-short run must leave the uninstaller";
  EXPECT_TRUE(QFileInfo::exists(readOnly));
  ASSERT_TRUE(QTest::qWaitFor([&] { return WindowsTitled(kUninstallerTitle).isEmpty(); }, kWaitMs));

  ASSERT_NO_FATAL_FAILURE(UninstallThroughTheWindow(uninstaller));
  EXPECT_FALSE(Registered().has_value());
  EXPECT_EQ(Differences(before, Listing()), QStringList());
}
