#include "common/platform/Shortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "common/platform/AtomicFile.h"

namespace platform {
namespace {

const QLatin1String kLinkExtension(".lnk");
const QLatin1String kEntryExtension(".desktop");

// A value of type string or localestring: the general escapes of desktop entries.
QString EscapedValue(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    if (c == '\\') {
      escaped += QLatin1String("\\\\");
    } else if (c == '\t') {
      escaped += QLatin1String("\\t");
    } else {
      escaped += c;
    }
  }
  // A leading blank would be read as padding.
  if (escaped.startsWith(' ')) {
    escaped.replace(0, 1, QLatin1String("\\s"));
  }
  return escaped;
}

// The program path as one quoted argument of the Exec key: inside double quotes,
// '"', '`', '$' and '\' take a backslash; "%" is doubled so that it is no field
// code. The general string escapes apply on top of that, so a backslash of the path
// ends up as four.
QString ExecArgument(const QString& path) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
    if (c == '%') {
      quoted += '%';
    }
  }
  quoted += '"';
  return EscapedValue(quoted);
}

bool Writable(const QString& text) {
  return !text.contains('\n') && !text.contains('\r') && !text.contains(QChar(0));
}

bool IsPicture(const QString& path) {
  static const QLatin1String kPictures[] = {QLatin1String(".png"), QLatin1String(".svg"),
                                            QLatin1String(".svgz"), QLatin1String(".xpm"),
                                            QLatin1String(".ico")};
  for (const QLatin1String& extension : kPictures) {
    if (path.endsWith(extension, Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

// A category is one word of letters, digits, "-" and "_", as the menu specification names them.
bool IsCategory(const QString& text) {
  static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]+$"));
  return word.match(text).hasMatch();
}

// True when nothing is at PATH afterwards; a link is removed, not followed.
bool RemoveEntry(const QString& path) {
  return unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT || errno == ENOTDIR;
}

}  // namespace

QString ShortcutFile(const QString& path) {
  if (path.endsWith(kLinkExtension, Qt::CaseInsensitive)) {
    return path.chopped(kLinkExtension.size()) + kEntryExtension;
  }
  return path;
}

QByteArray DesktopEntryText(const ShortcutRequest& request) {
  const QString name = QFileInfo(ShortcutFile(request.shortcutFile)).fileName();
  const QString displayName =
      name.endsWith(kEntryExtension, Qt::CaseInsensitive) ? name.chopped(kEntryExtension.size()) : name;
  // The program's path may not hold "=" (the desktop entry format's rule for the Exec key).
  if (!QDir::isAbsolutePath(request.target) || request.target.contains('=') || displayName.isEmpty() ||
      !Writable(request.target) || !Writable(displayName) || !Writable(request.description) ||
      !Writable(request.iconFile) || !Writable(request.startupWmClass) ||
      !std::all_of(request.categories.begin(), request.categories.end(), IsCategory)) {
    return {};
  }
  QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
  text += QStringLiteral("Name=") + EscapedValue(displayName) + '\n';
  // Desktops show the comment as a tooltip; one that only repeats the name says nothing.
  if (!request.description.isEmpty() && request.description != displayName) {
    text += QStringLiteral("Comment=") + EscapedValue(request.description) + '\n';
  }
  text += QStringLiteral("Exec=") + ExecArgument(request.target) + '\n';
  if (IsPicture(request.iconFile) && QDir::isAbsolutePath(request.iconFile)) {
    text += QStringLiteral("Icon=") + EscapedValue(request.iconFile) + '\n';
  }
  text += QStringLiteral("Terminal=false\n");
  if (!request.categories.isEmpty()) {
    text += QStringLiteral("Categories=") + request.categories.join(';') + QStringLiteral(";\n");
  }
  if (!request.startupWmClass.isEmpty()) {
    text += QStringLiteral("StartupWMClass=") + EscapedValue(request.startupWmClass) + '\n';
  }
  return text.toUtf8();
}

bool CreateShortcut(const ShortcutRequest& request) {
  const QByteArray text = DesktopEntryText(request);
  if (text.isEmpty()) {
    return false;
  }
  ReplaceOptions options;
  options.newFileMode = 0755;
  return ReplaceFileAtomically(ShortcutFile(request.shortcutFile), text, options).Ok();
}

bool RemoveShortcut(const QString& path) {
  bool gone = RemoveEntry(path);
  const QString entry = ShortcutFile(path);
  if (entry != path) {
    gone = RemoveEntry(entry) && gone;
  }
  return gone;
}

}  // namespace platform
