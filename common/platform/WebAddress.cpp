#include "common/platform/WebAddress.h"

#include <QUrl>

namespace platform {

bool IsWebAddress(const QString& url) {
  // The scheme decides which handler the desktop's opener starts, so it is read the way
  // the opener reads it: the text's own beginning, with nothing in front.
  const QUrl parsed(url);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !parsed.host().isEmpty() && url.trimmed() == url;
}

}  // namespace platform
