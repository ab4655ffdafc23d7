#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// A folder chooser opened on a given folder. While the user browses, the selected
// folder is shown in its shortened form (ShortenPath, limit 45) under the title.
class CDirectoryDialog {
 public:
  static constexpr int kModeFolders = 1;
  static constexpr int kModeFoldersAndFiles = 3;

  explicit CDirectoryDialog(QWidget* owner = nullptr) : m_pOwner(owner) {}

  void SetTitle(const QString& title) { m_strTitle = title; }
  void SetMode(int mode) { m_nMode = mode; }

  // The chosen folder, or the empty text when the user cancels.
  QString Browse(const QString& initialFolder);

 private:
  QPointer<QWidget> m_pOwner;
  QString m_strTitle;
  int m_nMode = kModeFolders;
};
