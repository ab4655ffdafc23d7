#pragma once

#include <QDialog>

#include "app/net/DownloadDriver.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// "Simple Download": fetches one URL into memory and, in auto mode, writes it to the save
// path when the result is "Success". The program never shows it: DoModal runs an invisible
// modal loop that neither appears on screen nor takes the focus. The decisions live in
// DownloadDriver; this window copies them into its controls and forwards its buttons.
class DlgDownload : public QDialog {
  Q_OBJECT

  // First, so that the shared members below refer to a constructed driver.
  DownloadDriver m_driver;

 public:
  explicit DlgDownload(QWidget* parent = nullptr);
  ~DlgDownload() override;

  void SetUrl(const QString& strUrl);
  void SetSavePath(const QString& strPath) { m_driver.SetSavePath(strPath); }
  int DoModal();
  DownloadDriver& Driver() { return m_driver; }

  // The download's state, shared with the driver.
  QString& m_strResult;
  QString& m_strSavePath;
  bool& m_bAutoRun;
  DownloadProgressBar*& m_pProgressBar;
  DownloadLoadingPopup*& m_pLoadingDlg;
  int& m_nTaskId;
  QByteArray& m_strBody;

 public slots:
  void done(int result) override;

 private:
  void OnInitDialog();
  void MembersToControls();
  void ControlsToMembers();
  void ShowDisplay();
  void OnSave();
  void OnProxy();

  QLineEdit* m_pUrlEdit;
  QLineEdit* m_pOffsetEdit;
  QLineEdit* m_pUserAgentEdit;
  QPlainTextEdit* m_pHeaderEdit;
  QPushButton* m_pProxyButton;
  QPushButton* m_pDownloadButton;
  QProgressBar* m_pProgress;
  QLabel* m_pStatus;
  QLabel* m_pTotal;
  QLabel* m_pDownloaded;
  QLabel* m_pSpeed;
  QLabel* m_pElapsed;
  QLabel* m_pMd5;
  QPushButton* m_pSaveButton;
  QPlainTextEdit* m_pRequestHeaders;
  QPlainTextEdit* m_pResponseHeaders;
};
