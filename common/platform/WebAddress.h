#pragma once

#include <QString>

namespace platform {

// Whether URL is an absolute http or https address with a host, with nothing in front
// of its scheme: the only kind of address that goes to the desktop's browser.
bool IsWebAddress(const QString& url);

}  // namespace platform
