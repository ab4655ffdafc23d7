/*
 * Keeps each BusWindow's registry entry in step with its title.
 */
#include "common/platform/bus/BusWindow.h"

#include "common/platform/bus/WindowRegistry.h"

namespace platform {

BusWindow::BusWindow(const QString& title, QObject* parent) : QObject(parent) { SetTitle(title); }

BusWindow::~BusWindow() { WindowRegistry::Instance().Remove(this, m_title); }

void BusWindow::SetTitle(const QString& title) {
  // An unchanged title keeps its place in the list, and that place decides which window of a title
  // is the oldest.
  if (title == m_title) {
    return;
  }
  WindowRegistry::Instance().Remove(this, m_title);
  m_title = title;
  WindowRegistry::Instance().Add(this, m_title);
}

}  // namespace platform
