/*
 * Runs a modal, non-native Qt file dialog on a given folder. It shows folders only unless the mode
 * is kModeFoldersAndFiles. While the user browses, the window title carries the current path
 * shortened to 45 characters. It returns the first selection in cleaned form, or empty text on
 * cancel.
 */
#include "setup/CDirectoryDialog.h"

#include <QApplication>
#include <QFileDialog>

#include "setup/ShortPath.h"

QString CDirectoryDialog::Browse(const QString& initialFolder) {
  // Falls back to the active window when no owner was given or the owner has been destroyed.
  QWidget* owner = m_pOwner ? m_pOwner.data() : QApplication::activeWindow();
  QFileDialog dialog(owner, m_strTitle, initialFolder);
  dialog.setObjectName(QStringLiteral("CDirectoryDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(m_nMode == kModeFoldersAndFiles ? QFileDialog::AnyFile : QFileDialog::Directory);
  if (m_nMode != kModeFoldersAndFiles) {
    dialog.setOption(QFileDialog::ShowDirsOnly);
  }
  const QString title = m_strTitle;
  const auto showStatus = [&dialog, title](const QString& path) {
    // A selection that is not a folder of the file system leaves the status as it is.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
      return;
    }
    const QString status = ShortenPath(path, 45);
    dialog.setWindowTitle(title.isEmpty() ? status : title + QStringLiteral(" - ") + status);
  };
  QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, showStatus);
  QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, showStatus);
  // Sets the title for the starting folder before any browsing signal arrives.
  showStatus(initialFolder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return {};
  }
  // cleanPath drops trailing separators and resolves "." and ".." parts.
  return QDir::cleanPath(dialog.selectedFiles().constFirst());
}
