/*
 * Gives the main program its folders. EnsureAppDataFolder and DataFolder both create their folder,
 * with any missing parents, before returning its path. DeviceFolderName percent-escapes the
 * characters of a device name that could make it act as a path.
 */
#include "app/core/AppFolders.h"

#include <QDir>

#include "common/DataFolderPath.h"
#include "common/platform/KnownFolders.h"

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

void AppendEscaped(QString* out, char16_t c) {
  out->append(u'%');
  out->append(QChar(kHexDigits[(c >> 4) & 0xF]));
  out->append(QChar(kHexDigits[c & 0xF]));
}

}  // namespace

QString EnsureAppDataFolder(const QString& sub) {
  QString relative = platform::NativePath(sub);
  while (relative.startsWith('/')) {
    relative.remove(0, 1);
  }
  const QString folder = platform::AppDataFolder() + relative;
  QDir().mkpath(folder);
  return folder.endsWith('/') ? folder : folder + '/';
}

QString DataFolder() {
  const QString folder = DataFolderPath();
  QDir().mkpath(folder);
  return folder;
}

QString DeviceFolderName(const QString& name) {
  // A name made only of dots has each dot escaped: ".." becomes "%2E%2E". Here 0x2E gives the
  // digits 2 and E.
  const bool onlyDots = !name.isEmpty() && name.count('.') == name.size();
  QString folder;
  folder.reserve(name.size());
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    // Every escaped character is below 0x80, so the two hex digits AppendEscaped writes hold its
    // whole value.
    if (u == u'%' || u == u'/' || u == u'\\' || u < 0x20 || u == 0x7F || (onlyDots && u == u'.')) {
      AppendEscaped(&folder, u);
    } else {
      folder.append(c);
    }
  }
  return folder;
}
