#pragma once

#include <QObject>

#include <memory>

#include "demo/device/DeviceConf.h"

namespace platform {
class BroadcastListener;
class BusWindow;
}  // namespace platform

// The link-state side of a device program: it speaks TARVIK_DEV_SYNC on the session
// bus. It reports its state (wParam 1 | state << 16, lParam its ids) when it starts and
// whenever a query (wParam 0) names its ids or none (lParam 0); a toggle request
// (wParam 2 | state << 16) for its ids sets the state and reports it. Everything else,
// the reports of other programs and its own among them, is ignored.
class DemoDevice : public QObject {
  Q_OBJECT

 public:
  explicit DemoDevice(const DeviceConf& conf, QObject* parent = nullptr);
  ~DemoDevice() override;
  DemoDevice(const DemoDevice&) = delete;
  DemoDevice& operator=(const DemoDevice&) = delete;

  // Listens and sends the first report; false when the session bus cannot be reached.
  bool Start();
  bool IsLinkOn() const { return m_conf.linkOn; }

 signals:
  // Its window was asked to close through the window directory.
  void closeRequested();

 private:
  void OnMessage(quint32 id, quint32 wParam, quint32 lParam);
  void Report();

  DeviceConf m_conf;
  quint32 m_messageId = 0;
  std::unique_ptr<platform::BroadcastListener> m_listener;
  std::unique_ptr<platform::BusWindow> m_window;
};
