/*
 * Tests registered messages end to end: id derivation and case folding, a broadcast heard by a
 * child process and one sent by a child, single in-order delivery to two listeners in one process,
 * and the ignoring of malformed bus signals. Children signal readiness through a bus window and
 * report results through their exit code or standard output.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include "common/platform/bus/BroadcastListener.h"
#include "common/platform/bus/BroadcastMessages.h"
#include "common/platform/bus/BusProtocol.h"
#include "common/platform/bus/tests/BusTestSupport.h"
#include "common/platform/bus/BusWindow.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"

using platform::BroadcastListener;

namespace {

// Each wait gets this long anew, and WaitForCount may wait this long several times.
constexpr int kWaitMs = 10000;
// Values with the top bit set catch a signed or 16-bit trip through the bus.
constexpr quint32 kWParam = 0xDEADBEEFu;
constexpr quint32 kLParam = 0x80000001u;

// Mirrors the three arguments of messageReceived; the defaulted comparison lets EXPECT_EQ compare
// whole vectors.
struct Received {
  quint32 id;
  quint32 wParam;
  quint32 lParam;
  bool operator==(const Received&) const = default;
};

std::vector<Received> Messages(const QSignalSpy& spy) {
  std::vector<Received> messages;
  for (const QList<QVariant>& args : spy) {
    messages.push_back({args.at(0).toUInt(), args.at(1).toUInt(), args.at(2).toUInt()});
  }
  return messages;
}

// Waits until SPY holds at least COUNT signals.
bool WaitForCount(QSignalSpy& spy, qsizetype count) {
  // One wait may return after fewer signals than wanted, so the loop runs until COUNT is reached
  // or a wait times out.
  while (spy.count() < count) {
    if (!spy.wait(kWaitMs)) {
      return false;
    }
  }
  return true;
}

void PrintTo(const Received& r, std::ostream* os) {
  *os << std::hex << "{" << r.id << ", " << r.wParam << ", " << r.lParam << "}";
}

}  // namespace

// Listens for message args[0] and prints the first one it hears as "wParam lParam".
// It owns the window args[1] once it listens, so the test knows when to send.
TARVIK_TEST_CHILD(ListenerChild) {
  // Registering the same name gives this process its own id for it; messages with any other id are
  // ignored.
  const quint32 id = platform::RegisterMessage(args.value(0));
  BroadcastListener listener;
  QObject::connect(&listener, &BroadcastListener::messageReceived, [id](quint32 got, quint32 w, quint32 l) {
    if (got == id) {
      printf("%u %u\n", w, l);
      fflush(stdout);
      QCoreApplication::exit(0);
    }
  });
  platform::BusWindow ready(args.value(1));
  // After 30 seconds the child exits with 1, so a lost message fails the child instead of leaving
  // it running.
  QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
  return QCoreApplication::exec();
}

// Broadcasts message args[0] with wParam args[1] and lParam args[2], then waits until
// its own listener hears it, which also shows the signal has left the process.
TARVIK_TEST_CHILD(BroadcasterChild) {
  const quint32 id = platform::RegisterMessage(args.value(0));
  BroadcastListener listener;
  QObject::connect(&listener, &BroadcastListener::messageReceived, [] { QCoreApplication::exit(0); });
  if (!platform::Broadcast(id, args.value(1).toUInt(), args.value(2).toUInt())) {
    // Exit code 2 tells a failed Broadcast apart from a timeout, which exits with 1.
    return 2;
  }
  QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
  return QCoreApplication::exec();
}

// The same name in any case gives the same id and keeps its first spelling. Empty and
// 256-character names get 0, and 0x1234 lies below kFirstMessageId, so it was never registered.
TEST(Broadcast, RegisteredIdsDependOnlyOnTheName) {
  const quint32 id = platform::RegisterMessage("TARVIK_DEV_SYNC");
  EXPECT_GE(id, platform::kFirstMessageId);
  EXPECT_LE(id, platform::kLastMessageId);
  EXPECT_EQ(platform::RegisterMessage("tarvik_dev_sync"), id);
  EXPECT_EQ(platform::RegisteredMessageName(id), "TARVIK_DEV_SYNC");
  // Even on a hash collision the probe gives another id, so this holds either way.
  EXPECT_NE(platform::RegisterMessage("TARVIK_OTHER"), id);
  EXPECT_EQ(platform::RegisterMessage(""), 0u);
  EXPECT_EQ(platform::RegisterMessage(QString(256, 'x')), 0u);
  EXPECT_FALSE(platform::Broadcast(0x1234, 0, 0));
}

TEST(Broadcast, AnotherProgramHearsBothValuesIntact) {
  const QString name = "TARVIK_DEV_SYNC";
  QProcess child;
  StartTestChild(child, "ListenerChild", {name, "Listener Ready"});
  ASSERT_TRUE(WaitForBusWindow("Listener Ready"));

  ASSERT_TRUE(platform::Broadcast(platform::RegisterMessage(name), kWParam, kLParam));
  ASSERT_TRUE(child.waitForFinished(kWaitMs));
  EXPECT_EQ(child.exitCode(), 0);
  // The child prints with %u, so the expected text holds the decimal values.
  EXPECT_EQ(QString::fromLatin1(child.readAllStandardOutput()).trimmed(),
            QString("%1 %2").arg(kWParam).arg(kLParam));
}

TEST(Broadcast, MessagesOfAnotherProgramArriveHere) {
  const quint32 id = platform::RegisterMessage("TARVIK_DEV_SYNC");
  BroadcastListener listener;
  // Without a session bus the test stops here.
  ASSERT_TRUE(listener.IsOnBus());
  QSignalSpy spy(&listener, &BroadcastListener::messageReceived);

  // The child spells the name in lower case. The id still matches because the bus carries the
  // name, and names compare without regard to case.
  EXPECT_EQ(
      RunChild("BroadcasterChild", {"tarvik_dev_sync", QString::number(kWParam), QString::number(kLParam)}),
      0);
  ASSERT_TRUE(WaitForCount(spy, 1));
  EXPECT_EQ(Messages(spy).front(), (Received{id, kWParam, kLParam}));
}

// Each listener must get each message exactly once, whether it hears it from the bus or directly.
// i << 16 puts i in the upper half of lParam, for example 1 << 16 = 65536.
TEST(Broadcast, OwnMessagesArriveOnceEachInOrder) {
  const quint32 id = platform::RegisterMessage("TARVIK_DEV_SYNC");
  BroadcastListener first;
  BroadcastListener second;
  QSignalSpy firstSpy(&first, &BroadcastListener::messageReceived);
  QSignalSpy secondSpy(&second, &BroadcastListener::messageReceived);

  for (quint32 i = 1; i <= 3; ++i) {
    ASSERT_TRUE(platform::Broadcast(id, i, i << 16));
  }
  const std::vector<Received> expected = {{id, 1, 1 << 16}, {id, 2, 2 << 16}, {id, 3, 3 << 16}};
  ASSERT_TRUE(WaitForCount(firstSpy, 3));
  ASSERT_TRUE(WaitForCount(secondSpy, 3));
  EXPECT_EQ(Messages(firstSpy), expected);
  EXPECT_EQ(Messages(secondSpy), expected);
}

// Exactly one message is expected, so any bad case that gets through shows up as an extra entry.
TEST(Broadcast, MalformedOrUnknownSignalsAreIgnored) {
  const quint32 id = platform::RegisterMessage("TARVIK_DEV_SYNC");
  BroadcastListener listener;
  QSignalSpy spy(&listener, &BroadcastListener::messageReceived);
  const struct {
    const char* what;
    QList<QVariant> args;
  } cases[] = {
      {"signed values", {"TARVIK_DEV_SYNC", qint32(1), qint32(2)}},
      {"16-bit values", {"TARVIK_DEV_SYNC", quint16(1), quint16(2)}},
      {"text values", {"TARVIK_DEV_SYNC", "1", "2"}},
      {"missing lParam", {"TARVIK_DEV_SYNC", quint32(1)}},
      {"extra value", {"TARVIK_DEV_SYNC", quint32(1), quint32(2), quint32(3)}},
      {"no arguments", {}},
      {"name not registered here", {"SOMEONE_ELSES_MESSAGE", quint32(1), quint32(2)}},
  };
  QDBusConnection bus = QDBusConnection::sessionBus();
  for (const auto& c : cases) {
    QDBusMessage signal = QDBusMessage::createSignal("/some/device/program", platform::kBroadcastInterface,
                                                     platform::kBroadcastSignal);
    signal.setArguments(c.args);
    // send only queues the signal, so true says nothing about whether a listener accepted it.
    ASSERT_TRUE(bus.send(signal)) << c.what;
  }
  // A sound message sent last arrives after every bad one has been looked at.
  ASSERT_TRUE(platform::Broadcast(id, kWParam, kLParam));
  ASSERT_TRUE(WaitForCount(spy, 1));
  EXPECT_EQ(Messages(spy), (std::vector<Received>{{id, kWParam, kLParam}}));
}
