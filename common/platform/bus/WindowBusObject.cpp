/*
 * Each exported method forwards to WindowRegistry::Post for this object's title; Post's result is
 * dropped, so a call for a title with no window left does nothing.
 */
#include "common/platform/bus/WindowBusObject.h"

#include "common/platform/bus/WindowRegistry.h"

namespace platform {

void WindowBusObject::Close() { WindowRegistry::Instance().Post(m_title, WindowRegistry::Request::Close); }

void WindowBusObject::Activate() {
  WindowRegistry::Instance().Post(m_title, WindowRegistry::Request::Activate);
}

void WindowBusObject::ActivateWithToken(const QString& activationToken) {
  WindowRegistry::Instance().Post(m_title, WindowRegistry::Request::Activate, activationToken);
}

}  // namespace platform
