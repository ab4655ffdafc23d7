#pragma once

#include <QDialog>

#include "app/net/DownloadDriver.h"
#include "app/ui/DownloadLoadingPopup.h"
#include "app/ui/DownloadProgressBar.h"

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

 public:
  explicit DlgDownload(QWidget* parent = nullptr);
  ~DlgDownload() override;

  void SetUrl(const QString& strUrl);
  void SetSavePath(const QString& strPath) { m_driver.SetSavePath(strPath); }
  void SetAutoRun(bool bAutoRun) { m_driver.SetAutoRun(bAutoRun); }
  // Optional views of the percentage; null for none. They must outlive the download.
  void SetProgressBar(DownloadProgressBar* pProgressBar) { m_pProgressBar = pProgressBar; }
  void SetLoadingDlg(DownloadLoadingPopup* pLoadingDlg) { m_pLoadingDlg = pLoadingDlg; }
  // A control of another window that keeps taking mouse and keys while the download
  // runs (the caller cancels through it with reject()); every other window waits as in
  // a modal loop. Null for none. It must outlive the download.
  void SetCancelButton(QWidget* pButton) { m_pCancelButton = pButton; }
  int DoModal();

  // The driver owns the download's state; these read it.
  const QString& Result() const { return m_driver.Result(); }
  int TaskId() const { return m_driver.TaskId(); }
  QByteArray Body() const { return m_driver.Body(); }
  DownloadDriver& Driver() { return m_driver; }

 public slots:
  void done(int result) override;

 private:
  void OnInitDialog();
  void MembersToControls();
  void ControlsToMembers();
  void ShowDisplay();
  void OnSave();
  void OnProxy();
  void ShowProgress(int nPercent);

  DownloadDriver m_driver;
  DownloadProgressBar* m_pProgressBar = nullptr;
  DownloadLoadingPopup* m_pLoadingDlg = nullptr;
  QWidget* m_pCancelButton = nullptr;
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
