/*
 * Runs one download for the download window or the command-line tool. OnOK starts or stops it, and
 * the request kit calls OnAfterRequestSend after sending, with a status and headers or a status of
 * 0. OnAfterRequestFinish comes at the end, and a 500 ms timer refreshes the statistics in
 * between. Each start makes a new DownloadBodyFile for the request to write into; it is committed
 * to the save path only in auto mode on success, and is given up otherwise. Changes go into
 * m_display and are announced with displayChanged.
 */
#include "app/net/DownloadDriver.h"

#include <QDir>
#include <QUrl>

#include "app/net/DownloadFormat.h"

namespace {

const QString kDownload = QStringLiteral("Download");
const QString kStop = QStringLiteral("Stop");
const QString kInvalidUrl = QStringLiteral("This url is not valid!");
// Results of our own for an automatic download that cannot start or cannot keep its body.
const QString kNoSavePath = QStringLiteral("No output file");
const QString kWriteError = QStringLiteral("Write Error");

}  // namespace

DownloadDriver::DownloadDriver(QObject* parent) : QObject(parent) {
  m_autoStartTimer.setSingleShot(true);
  m_autoStartTimer.setInterval(kAutoStartDelayMs);
  m_statisticsTimer.setInterval(kStatisticsPeriodMs);
  // The single-shot auto-start timer presses the button itself 100 ms after OnInitDialog.
  connect(&m_autoStartTimer, &QTimer::timeout, this, [this] { OnOK(); });
  connect(&m_statisticsTimer, &QTimer::timeout, this, [this] { UpdateStatistics(); });
}

DownloadDriver::~DownloadDriver() {
  // Set first, so any OnAfterRequestFinish reached from here on returns at once.
  m_bDestroyed = true;
  DeleteAllRequest();
}

bool DownloadDriver::IsTimerRunning(int nTimerId) const {
  if (nTimerId == kAutoStartTimerId) {
    return m_autoStartTimer.isActive();
  }
  return nTimerId == kStatisticsTimerId && m_statisticsTimer.isActive();
}

void DownloadDriver::ResetDisplay() {
  // The caption is kept because it follows the running state, not the figures of the last
  // download.
  const QString caption = m_display.caption;
  m_display = DownloadDisplay();
  m_display.caption = caption;
}

void DownloadDriver::OnInitDialog() {
  ResetDisplay();
  m_request.m_strHeader += QStringLiteral("Referer: http://localhost/\r\n");
  m_request.m_strHeader += QStringLiteral("Accept: */*\r\n");
  if (m_bAutoRun) {
    m_autoStartTimer.start();
  }
  emit displayChanged();
}

void DownloadDriver::OnOK() {
  m_autoStartTimer.stop();
  emit controlsToMembers();
  // The same button stops a running download: its request is deleted and the body is given up, so
  // an earlier file at the save path stays.
  if (m_state == DownloadState::Running) {
    DeleteRequest(m_nTaskId);
    m_pBody->Discard();
    m_display.status = QStringLiteral("User Stoped");
    SetIdle();
    emit displayChanged();
    return;
  }
  // Cleared before any check, so a rejected start reports only its own failure.
  m_failure = DownloadFailure();
  if (!IsUrlSyntax(m_request.m_strUrl)) {
    SetFailure(DownloadCause::NotReachable);
    emit urlRejected(QStringLiteral("error"), kInvalidUrl);
    EndAutoRun(kInvalidUrl);
    return;
  }
  // An automatic download has nowhere to put its body: it would never close by itself.
  if (m_bAutoRun && m_strSavePath.isEmpty()) {
    SetFailure(DownloadCause::CannotWrite);
    EndAutoRun(kNoSavePath);
    return;
  }
  ResetDisplay();
  m_strReason.clear();
  if (!OpenBodyFile()) {
    SetFailure(DownloadCause::CannotWrite);
    m_display.status = kWriteError;
    emit displayChanged();
    EndAutoRun(kWriteError);
    return;
  }
  m_display.status = QStringLiteral("Connecting");
  // The kit writes into the body through this raw pointer; m_pBody keeps owning it until the next
  // start replaces it.
  m_nTaskId = AddRequest(m_request, m_pBody.get());
  m_statisticsTimer.stop();
  m_state = DownloadState::Running;
  m_display.caption = kStop;
  emit displayChanged();
}

void DownloadDriver::OnDestroy() {
  if (m_state == DownloadState::Running) {
    // OnOK while running is the stop path: the controls are copied and the request is deleted,
    // just as with the button.
    OnOK();
  }
  m_statisticsTimer.stop();
  m_autoStartTimer.stop();
  m_bDestroyed = true;
}

// The MD5 label costs a pass over the body, so it is computed on the arriving pieces only
// where someone can read it.
bool DownloadDriver::OpenBodyFile() {
  // Manual mode always digests; auto mode digests only when SetMd5Wanted asked for it.
  const bool digest = !m_bAutoRun || m_bMd5Wanted;
  m_pBody = std::make_unique<DownloadBodyFile>(digest);
  m_pBody->SetKeepDiskMargin(m_bKeepDiskMargin);
  // Beside the target, so that the end is one rename; a manual download without a target
  // only needs a place for "Save" to copy from.
  const QString target =
      !m_strSavePath.isEmpty() ? m_strSavePath : QDir::tempPath() + QStringLiteral("/download");
  if (!m_pBody->Open(target)) {
    m_strReason = m_pBody->WriteError();
    return false;
  }
  return true;
}

QByteArray DownloadDriver::Body() const { return m_pBody != nullptr ? m_pBody->ReadAll() : QByteArray(); }

bool DownloadDriver::SaveBody(const QString& strPath) const {
  return m_pBody != nullptr && m_pBody->SaveCopy(strPath);
}

void DownloadDriver::SetProxy(const HttpRequestInfo& info) {
  m_request.m_strProxyHost = info.m_strProxyHost;
  m_request.m_nProxyPort = info.m_nProxyPort;
  m_request.m_strProxyUsername = info.m_strProxyUsername;
  m_request.m_strProxyPassword = info.m_strProxyPassword;
}

void DownloadDriver::OnAfterRequestSend(FCHttpRequest& request) {
  // A status of 0 means no answer came; the kit's cause is used whenever it classified one.
  if (request.GetStatusCode() == 0) {
    m_display.status = QStringLiteral("Can't Connect to server");
    m_strReason = request.GetFailureReason();
    // No answer at all: without a classified cause the connection itself did not stand.
    const DownloadCause cause = request.GetFailureCause();
    SetFailure(cause != DownloadCause::None ? cause : DownloadCause::NotReachable);
    m_pBody->Discard();
    SetIdle();
    m_statisticsTimer.stop();
    DeleteRequest(request.GetTaskId());
    if (m_bAutoRun) {
      PostClose();
    }
    emit displayChanged();
    return;
  }
  m_display.requestHeaders = request.GetRequestHeaders();
  m_display.responseHeaders = request.GetResponseHeaders();
  m_display.status = QStringLiteral("Reading");
  const qint64 length = request.GetContentLength();
  // A length of 0 means the server announced none.
  m_display.total = length != 0 ? FormatKBSize(length) : QStringLiteral("Unknow");
  m_statisticsTimer.start();
  emit displayChanged();
}

void DownloadDriver::UpdateStatistics() {
  // FindRequest finds nothing once the request was deleted, so the timer stops itself.
  FCHttpRequest* request = FindRequest(m_nTaskId);
  if (request == nullptr) {
    m_statisticsTimer.stop();
    return;
  }
  const qint64 elapsed = FCHttpRequest::NowTick() - request->GetStartTick();
  const DownloadStatistics stats =
      ComputeDownloadStatistics(request->GetTotalReceiveByte(), request->GetContentLength(), elapsed);
  m_display.elapsed = stats.elapsed;
  m_display.downloaded = stats.downloaded;
  m_display.speed = stats.speed;
  if (stats.percent >= 0) {
    m_display.progress = stats.percent;
    emit progressChanged(stats.percent);
  }
  emit displayChanged();
}

void DownloadDriver::SetIdle() {
  m_state = DownloadState::Idle;
  m_display.caption = kDownload;
}

void DownloadDriver::OnAfterRequestFinish(FCHttpRequest& request) {
  if (m_bDestroyed) {
    return;
  }
  UpdateStatistics();
  m_display.progress = 100;
  emit progressEnded();
  QString result =
      DownloadResultText(request.GetStatusCode(), request.GetContentLength(), request.GetTotalReceiveByte(),
                         request.IsReadOk(), request.GetRequestInfo().m_nStartOffset);
  m_strReason = request.GetFailureReason();
  // Only an automatic download with a save path ever puts its body at the target.
  const bool autoEnd = m_bAutoRun && !m_strSavePath.isEmpty();
  // A body that cannot be written must not read as a fresh file.
  if (!m_pBody->WriteError().isEmpty() || (autoEnd && result == kDownloadSuccess && !m_pBody->Commit())) {
    result = kWriteError;
    m_strReason = m_pBody->WriteError();
    SetFailure(DownloadCause::CannotWrite);
  } else if (!autoEnd || result != kDownloadSuccess) {
    // Discard gives up the target but keeps the bytes readable for Body and Save.
    m_pBody->Discard();
  }
  // A failure already set, such as CannotWrite just above, is not overwritten.
  if (result != kDownloadSuccess && !m_failure.Failed()) {
    const DownloadCause cause = request.GetFailureCause();
    const int status = request.GetStatusCode();
    // A refused redirect keeps the answer that asked for it; otherwise a status other than
    // success says the most.
    if (cause != DownloadCause::RedirectRefused && status != 200 && status != 206) {
      SetFailure(DownloadCause::HttpStatus, status);
    } else {
      SetFailure(cause != DownloadCause::None ? cause : DownloadCause::NoAnswer, status);
    }
  }
  // The body is complete at this point, which Md5Hex needs before it ends the digest.
  m_display.md5 = m_pBody->Md5Hex();
  m_display.status = result;
  SetIdle();
  m_display.saveEnabled = true;
  if (autoEnd) {
    m_strResult = result;
    PostClose();
  }
  emit displayChanged();
}

void DownloadDriver::EndAutoRun(const QString& strResult) {
  if (m_bAutoRun) {
    m_strResult = strResult;
    PostClose();
  }
}

void DownloadDriver::SetFailure(DownloadCause cause, int nHttpStatus) {
  m_failure.cause = cause;
  m_failure.httpStatus = nHttpStatus;
  // The host comes from the URL as it stands now, and is empty when the URL has none.
  m_failure.host = QUrl(m_request.m_strUrl).host();
}

void DownloadDriver::PostClose() {
  // Queued, so the close runs only after the current handler and its display update have returned.
  QMetaObject::invokeMethod(this, &DownloadDriver::closeRequested, Qt::QueuedConnection);
}
