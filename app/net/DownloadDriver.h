#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include "app/net/DownloadBodyFile.h"
#include "app/net/DownloadFailure.h"
#include "app/net/FCHttpRequestManager.h"
#include "app/net/HttpRequestInfo.h"

// What the download window shows; the window copies it into its controls.
struct DownloadDisplay {
  QString status;                                // 1300
  QString total;                                 // 1301
  QString downloaded;                            // 1302
  QString speed;                                 // 1304
  QString elapsed;                               // 1305
  QString md5;                                   // 1306; see SetMd5Wanted
  QString requestHeaders;                        // 1800
  QString responseHeaders;                       // 1801
  int progress = 0;                              // 1600
  QString caption = QStringLiteral("Download");  // button 1: "Download" idle, "Stop" running
  bool saveEnabled = false;                      // 1500
};

// Whether a download is under way: running from an accepted start until its end, a failed
// connection or a stop.
enum class DownloadState { Idle, Running };

// Fetches one URL and, in auto mode, puts it at m_strSavePath when the result is "Success".
// The body goes into a file beside m_strSavePath as it arrives (in manual mode without a
// save path, into the temporary folder) and replaces the file there only on "Success"; on
// any other end an earlier file stays as it was. Holds every decision of the download window so that the
// window and the command-line tool run the same logic; needs an event loop on its thread. What the program
// keeps in memory from a download (catalog files, device pictures) is refused above this size.
inline constexpr qint64 kMaxInMemoryDownload = qint64(64) << 20;

class DownloadDriver : public QObject, public FCHttpRequestManager {
  Q_OBJECT

 public:
  static constexpr int kAutoStartTimerId = 101;
  static constexpr int kAutoStartDelayMs = 100;
  static constexpr int kStatisticsTimerId = 100;
  static constexpr int kStatisticsPeriodMs = 500;

  explicit DownloadDriver(QObject* parent = nullptr);
  ~DownloadDriver() override;

  void SetUrl(const QString& strUrl) { m_request.m_strUrl = strUrl; }
  void SetSavePath(const QString& strPath) { m_strSavePath = strPath; }
  const QString& SavePath() const { return m_strSavePath; }
  // Start by itself after OnInitDialog and ask to close when done.
  void SetAutoRun(bool bAutoRun) { m_bAutoRun = bAutoRun; }
  bool AutoRun() const { return m_bAutoRun; }
  // The result text of the last download in auto mode ("Success" when the file is fresh);
  // empty until one ends, and after a failed connection.
  const QString& Result() const { return m_strResult; }
  // The id of the running (or last) request of the kit.
  int TaskId() const { return m_nTaskId; }
  // The whole body of the last download, read back from its file (empty before one). For
  // callers that keep it in memory: set a limit with SetMaxBodySize.
  QByteArray Body() const;
  // Bodies longer than NBYTES (0: no limit) are refused as a failed download ("Read Error"),
  // for what callers keep in memory: the catalog files and the device pictures.
  void SetMaxBodySize(qint64 nBytes) { m_request.m_nMaxBodySize = nBytes; }
  // A body that would leave the save path's file system with less than its margin free
  // (DiskMargin in DiskSpace.h) ends as "Write Error", for downloads without a size cap.
  void SetKeepDiskMargin(bool bKeep) { m_bKeepDiskMargin = bKeep; }
  // Why the last download failed, in words for people (a refused redirect, an answer that is
  // not HTTP, what kept the body from its file, ...); the result texts stay as they are.
  // Empty when there is nothing to add to the result.
  const QString& FailureReason() const { return m_strReason; }
  // The class of the last download's failure and the server it was fetched from; its cause
  // is None after a success and before the first download ends.
  const DownloadFailure& LastFailure() const { return m_failure; }
  DownloadState State() const { return m_state; }
  HttpRequestInfo& RequestInfo() { return m_request; }
  const DownloadDisplay& Display() const { return m_display; }
  bool IsTimerRunning(int nTimerId) const;

  // The window is set up: resets the display, completes the header lines and, in auto
  // mode, starts the download shortly after.
  void OnInitDialog();
  // The "Download"/"Stop" button.
  void OnOK();
  // The window goes away: a running download is stopped.
  void OnDestroy();
  // The "Save" button's write, to a path the user picked.
  bool SaveBody(const QString& strPath) const;
  // Takes the four proxy fields of INFO.
  void SetProxy(const HttpRequestInfo& info);
  // The MD5 label costs a pass over the whole body, so it is filled only where someone can
  // read it: always in manual mode, in auto mode (whose window is never seen) only when the
  // caller asks for it here.
  void SetMd5Wanted(bool bWanted) { m_bMd5Wanted = bWanted; }

 signals:
  // Before the button's work: the window copies its controls into the request.
  void controlsToMembers();
  void displayChanged();
  // The URL field holds no URL: the window shows a tip with TITLE and TEXT on it.
  void urlRejected(const QString& strTitle, const QString& strText);
  // Delivered through the event loop: the window closes.
  void closeRequested();
  // The percentage of the announced length received so far (0 to 100, truncated), at each
  // statistics tick while the body is read. Never sent when the server gave no length.
  void progressChanged(int nPercent);
  // The transfer ended, whatever its result: a progress slider goes to its end (100).
  void progressEnded();

 protected:
  void OnAfterRequestSend(FCHttpRequest& request) override;
  void OnAfterRequestFinish(FCHttpRequest& request) override;

 private:
  void ResetDisplay();
  void UpdateStatistics();
  void SetIdle();
  bool OpenBodyFile();
  void EndAutoRun(const QString& strResult);
  void PostClose();
  void SetFailure(DownloadCause cause, int nHttpStatus = 0);

  QString m_strResult;
  QString m_strSavePath;
  bool m_bAutoRun = false;
  int m_nTaskId = 0;
  std::unique_ptr<DownloadBodyFile> m_pBody;  // the body of the last download
  QString m_strReason;
  DownloadFailure m_failure;
  DownloadState m_state = DownloadState::Idle;
  HttpRequestInfo m_request;
  DownloadDisplay m_display;
  QTimer m_autoStartTimer;   // 101
  QTimer m_statisticsTimer;  // 100
  bool m_bDestroyed = false;
  bool m_bMd5Wanted = false;
  bool m_bKeepDiskMargin = false;
};
