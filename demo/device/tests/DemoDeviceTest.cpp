// The demo device program as Tarvik Wenlo meets it: a second process on a private
// session bus that answers the link-state messages for its own device.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "common/platform/bus/BroadcastMessages.h"
#include "common/platform/bus/BusProtocol.h"
#include "common/platform/bus/WindowDirectory.h"
#include "common/platform/bus/tests/BusTestSupport.h"
#include "demo/device/DeviceConf.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr int kWaitMs = 10000;
// Packed as DeviceConf::Ids does, vendor low and product high: 0x2516 and 0x0027 give 0x00272516;
// kOtherIds differs only in the product, 0x31.
constexpr quint32 kIds = 0x2516u | (0x0027u << 16);
constexpr quint32 kOtherIds = 0x2516u | (0x0031u << 16);
// A report is kind 1 with the state in the high half, so off is 0x00000001 and on is 0x00010001.
constexpr quint32 kReportOff = 1;
constexpr quint32 kReportOn = 1 | (1u << 16);

struct Sync {
  quint32 wParam;
  quint32 lParam;
  bool operator==(const Sync&) const = default;
};

// Lets gtest print a Sync in hex when a comparison fails.
void PrintTo(const Sync& s, std::ostream* os) {
  *os << std::hex << "{" << s.wParam << ", " << s.lParam << "}";
}

// Records the TARVIK_DEV_SYNC signals that other connections send, so that the test's
// own messages never count as the program's answers.
class SyncRecorder : public QObject {
  Q_OBJECT

 public:
  SyncRecorder() {
    // An empty service and path match the broadcast signal from any sender on the bus.
    QDBusConnection::sessionBus().connect(QString(), QString(), platform::kBroadcastInterface,
                                          platform::kBroadcastSignal, this, SLOT(OnSignal(QDBusMessage)));
  }

  // Waits until COUNT messages from others have arrived.
  bool WaitFor(qsizetype count) {
    QSignalSpy spy(this, &SyncRecorder::recorded);
    // Each wait returns after a single recorded signal, so it loops until the count is reached,
    // allowing up to kWaitMs for each message.
    while (qsizetype(m_received.size()) < count) {
      if (!spy.wait(kWaitMs)) {
        return false;
      }
    }
    return true;
  }

  std::vector<Sync> m_received;

 signals:
  void recorded();

 private slots:
  void OnSignal(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // Drops messages sent from this test's own connection, identified by its unique bus name, and
    // anything that is not three arguments naming TARVIK_DEV_SYNC.
    if (message.service() == QDBusConnection::sessionBus().baseService() || args.size() != 3 ||
        args.at(0).toString() != QLatin1String("TARVIK_DEV_SYNC")) {
      return;
    }
    m_received.push_back({args.at(1).toUInt(), args.at(2).toUInt()});
    emit recorded();
  }
};

void Send(quint32 wParam, quint32 lParam) {
  // ASSERT_TRUE in a void helper returns only from Send; the calling test carries on after a
  // failure.
  ASSERT_TRUE(platform::Broadcast(platform::RegisterMessage("TARVIK_DEV_SYNC"), wParam, lParam));
}

class DemoDeviceProgram : public IsolatedTest {
 protected:
  void Start(const QStringList& args) {
    // Forwarded so that the program's stderr appears in the test output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(qEnvironmentVariable("TARVIK_DEMO_DEVICE"), args);
    ASSERT_TRUE(m_process.waitForStarted(kWaitMs));
  }

  void ExpectCleanEnd() {
    ASSERT_TRUE(m_process.waitForFinished(kWaitMs));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
  }

  void TearDown() override {
    // Kills a program that a failed assertion left running, so it cannot outlive the test on the
    // bus.
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(kWaitMs);
    }
  }

  // Declared before the process, so the recorder is listening before the program sends its first
  // report.
  SyncRecorder m_recorder;
  QProcess m_process;
};

TEST_F(DemoDeviceProgram, AnswersQueriesAndTogglesForItsOwnDeviceOnly) {
  Start({"--vid", "2516", "--pid", "0027", "--link", "off"});
  ASSERT_TRUE(m_recorder.WaitFor(1));
  EXPECT_EQ(m_recorder.m_received.front(), (Sync{kReportOff, kIds})) << "the report at start";

  // Messages in order, with the report each one must bring (or none). A wrong answer to
  // an ignored message would arrive before the next expected one and show in the list.
  const struct {
    const char* name;
    Sync sent;
    std::optional<Sync> answer;
  } steps[] = {
      {"query for its ids", {0, kIds}, Sync{kReportOff, kIds}},
      {"query for every device", {0, 0}, Sync{kReportOff, kIds}},
      {"query for another device", {0, kOtherIds}, std::nullopt},
      {"toggle of another device", {2 | (1u << 16), kOtherIds}, std::nullopt},
      {"another program's report with its ids", {kReportOn, kIds}, std::nullopt},
      {"unknown kind", {3 | (1u << 16), kIds}, std::nullopt},
      {"toggle on", {2 | (1u << 16), kIds}, Sync{kReportOn, kIds}},
      {"query after the toggle", {0, kIds}, Sync{kReportOn, kIds}},
      {"any non-zero state is on", {2 | (7u << 16), kIds}, Sync{kReportOn, kIds}},
      {"toggle off", {2, kIds}, Sync{kReportOff, kIds}},
  };
  // The expected list starts with what has already arrived and grows by each answered step;
  // comparing the whole list also catches an extra answer to an ignored step.
  std::vector<Sync> expected = m_recorder.m_received;
  for (const auto& step : steps) {
    Send(step.sent.wParam, step.sent.lParam);
    if (step.answer) {
      expected.push_back(*step.answer);
      ASSERT_TRUE(m_recorder.WaitFor(qsizetype(expected.size()))) << step.name;
      EXPECT_EQ(m_recorder.m_received, expected) << step.name;
    }
  }

  // terminate sends SIGTERM, which the program turns into exit code 0; the final comparison checks
  // that nothing else was sent before it ended.
  m_process.terminate();
  ExpectCleanEnd();
  EXPECT_EQ(m_recorder.m_received, expected);
}

TEST_F(DemoDeviceProgram, TakesItsDeviceFromTheConfAndEndsWhenItsWindowIsClosed) {
  const QString conf = m_env.Path("device.conf");
  // NAME is not a setting the program checks and is ignored; VID uses the 0x form, and LINK on
  // makes the first report 0x00010001.
  ASSERT_TRUE(WriteTestFile(conf,
                            "NAME='Tarvik Vela M3'\nVID='0x2516'\nPID='0027'\nLINK='on'\n"
                            "TITLE='Tarvik Vela M3 Link'\n"));
  Start({"--conf", conf});
  ASSERT_TRUE(m_recorder.WaitFor(1));
  EXPECT_EQ(m_recorder.m_received.front(), (Sync{kReportOn, kIds}));
  // A non-empty TITLE makes the program open a bus window under that name.
  ASSERT_TRUE(WaitForBusWindow("Tarvik Vela M3 Link"));

  // Closing the window by title emits closeRequested in the program, which ends it with code 0.
  ASSERT_TRUE(platform::PostWindowClose("Tarvik Vela M3 Link"));
  ExpectCleanEnd();
  EXPECT_TRUE(WaitForBusWindowGone("Tarvik Vela M3 Link"));
}

TEST_F(DemoDeviceProgram, RefusesToRunWithoutItsIdsOrABus) {
  const struct {
    const char* name;
    QStringList args;
    bool withBus;
    int exitCode;
    const char* message;
  } cases[] = {
      {"no ids", {}, true, 2, "no vendor and product id"},
      {"unreadable conf", {"--conf", m_env.Path("none.conf")}, true, 2, "cannot read"},
      {"unknown option", {"--vid", "1", "--pid", "2", "--colour", "red"}, true, 2, "unknown option --colour"},
      {"no session bus", {"--vid", "1", "--pid", "2"}, false, 1, "no session bus"},
  };
  for (const auto& c : cases) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!c.withBus) {
      env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_env.Path("no-bus"));
    }
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("TARVIK_DEMO_DEVICE"), c.args);
    ASSERT_TRUE(process.waitForFinished(kWaitMs)) << c.name;
    EXPECT_EQ(process.exitCode(), c.exitCode) << c.name;
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(c.message)) << c.name << ": " << err.toStdString();
  }
}

TEST(DeviceConf, ReadsTheConfAndLetsArgumentsOverrideIt) {
  TestEnvironment env;
  const QString conf = env.Path("device.conf");
  // PID is unquoted and zero-padded (0047 gives 0x47), PROGRAM is an unchecked name and is
  // ignored, and LINK '1' counts as on.
  ASSERT_TRUE(WriteTestFile(conf,
                            "# demo\nNAME='Tarvik Orra K9, Signature'\nVID='2516'\nPID=0047\n"
                            "PROGRAM='orra-k9'\nLINK='1'\nTITLE='Tarvik Orra K9, Signature'\n"));
  DeviceConf fromFile;
  ASSERT_EQ(ParseDeviceArguments({"--conf", conf}, &fromFile), "");
  EXPECT_EQ(fromFile.vid, 0x2516u);
  EXPECT_EQ(fromFile.pid, 0x47u);
  EXPECT_TRUE(fromFile.linkOn);
  EXPECT_EQ(fromFile.title, "Tarvik Orra K9, Signature");

  DeviceConf overridden;
  // --pid stands before --conf but still wins, because the file is read first: the product becomes
  // 0x48 while the vendor 0x2516 comes from the file.
  ASSERT_EQ(ParseDeviceArguments({"--pid", "48", "--conf", conf, "--link", "off"}, &overridden), "");
  EXPECT_EQ(overridden.Ids(), 0x2516u | (0x48u << 16)) << "an option wins wherever --conf stands";
  EXPECT_FALSE(overridden.linkOn);

  // Each problem names the setting and the value it refused; "12516" is valid hexadecimal but is
  // refused for exceeding 16 bits.
  const struct {
    const char* name;
    QStringList args;
    const char* problem;
  } refused[] = {
      {"vendor id not hexadecimal", {"--vid", "25x6", "--pid", "27"}, "VID \"25x6\""},
      {"product id 0", {"--vid", "2516", "--pid", "0"}, "PID \"0\""},
      {"id beyond 16 bits", {"--vid", "12516", "--pid", "27"}, "VID \"12516\""},
      {"link word unknown", {"--vid", "2516", "--pid", "27", "--link", "maybe"}, "LINK \"maybe\""},
      {"option without value", {"--vid", "2516", "--pid"}, "--pid needs a value"},
  };
  for (const auto& c : refused) {
    DeviceConf d;
    // A fresh DeviceConf per case, so ids set by an earlier case cannot hide a missing one.
    EXPECT_TRUE(ParseDeviceArguments(c.args, &d).contains(c.problem)) << c.name;
  }
}

}  // namespace

#include "DemoDeviceTest.moc"
