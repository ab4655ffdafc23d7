/*
 * Carries one device's link state over the session bus. Start registers the shared message,
 * listens, opens a titled window when a title is set, and sends a first report. OnMessage answers
 * queries and applies toggles, and each ends in Report, which broadcasts the state and also prints
 * it to stdout.
 */
#include "demo/device/DemoDevice.h"

#include <QTextStream>

#include "common/platform/bus/BroadcastListener.h"
#include "common/platform/bus/BroadcastMessages.h"
#include "common/platform/bus/BusWindow.h"

namespace {

constexpr char kSyncMessage[] = "TARVIK_DEV_SYNC";
constexpr quint32 kQuery = 0;
constexpr quint32 kReport = 1;
constexpr quint32 kToggle = 2;

}  // namespace

DemoDevice::DemoDevice(const DeviceConf& conf, QObject* parent) : QObject(parent), m_conf(conf) {}

DemoDevice::~DemoDevice() = default;

bool DemoDevice::Start() {
  m_messageId = platform::RegisterMessage(QLatin1String(kSyncMessage));
  m_listener = std::make_unique<platform::BroadcastListener>();
  if (!m_listener->IsOnBus()) {
    return false;
  }
  connect(m_listener.get(), &platform::BroadcastListener::messageReceived, this, &DemoDevice::OnMessage);
  if (!m_conf.title.isEmpty()) {
    m_window = std::make_unique<platform::BusWindow>(m_conf.title);
    connect(m_window.get(), &platform::BusWindow::closeRequested, this, &DemoDevice::closeRequested);
  }
  Report();
  return true;
}

void DemoDevice::OnMessage(quint32 id, quint32 wParam, quint32 lParam) {
  if (id != m_messageId) {
    return;
  }
  // The low 16 bits of wParam hold the kind and the high 16 the state; a report (kind 1),
  // including the program's own, matches neither branch, so reports never start a reply loop.
  const quint32 kind = wParam & 0xFFFF;
  if (kind == kQuery && (lParam == 0 || lParam == m_conf.Ids())) {
    Report();
  } else if (kind == kToggle && lParam == m_conf.Ids()) {
    m_conf.linkOn = (wParam >> 16) != 0;
    Report();
  }
}

void DemoDevice::Report() {
  const quint32 state = m_conf.linkOn ? 1 : 0;
  platform::Broadcast(m_messageId, kReport | (state << 16), m_conf.Ids());
  // A line per report, so that a person running the program sees the exchange.
  QTextStream(stdout) << "link " << (m_conf.linkOn ? "on" : "off") << Qt::endl;
}
