#include "common/platform/bus/BusWindow.h"

#include "common/platform/bus/WindowRegistry.h"

namespace platform {

BusWindow::BusWindow(const QString& title, QObject* parent) : QObject(parent) { SetTitle(title); }

BusWindow::~BusWindow() { WindowRegistry::Instance().Remove(this, m_strTitle); }

void BusWindow::SetTitle(const QString& title) {
  if (title == m_strTitle) {
    return;
  }
  WindowRegistry::Instance().Remove(this, m_strTitle);
  m_strTitle = title;
  WindowRegistry::Instance().Add(this, m_strTitle);
}

}  // namespace platform
