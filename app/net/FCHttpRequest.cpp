#include "app/net/FCHttpRequest.h"

#include <QRegularExpression>

#include <curl/curl.h>

#include <algorithm>
#include <deque>

#include "app/net/CurlLibrary.h"
#include "app/net/DownloadFormat.h"
#include "common/platform/SteadyClock.h"

namespace {

// The body is handed on in chunks of this size: each is appended under the request's lock and
// counted.
constexpr size_t kReadChunk = 8192;
// What libcurl takes from the socket at once, buffering as any HTTP library does. Reading the
// socket 8 KiB at a time costs a readiness check and a receive call per chunk, which on a fast
// link takes longer than the copying.
constexpr long kReceiveBuffer = 100 * 1024;
// The most reserved up front from an announced length, which a server may overstate; a larger
// body grows geometrically from there.
constexpr qint64 kMaxReserve = qint64(256) << 20;

using platform::SteadyMs;

static_assert(CURL_ERROR_SIZE == 256, "the request's error text holds CURL_ERROR_SIZE bytes");

// Tells whether fewer than a number of bytes arrived within the last window. It keeps a few
// samples of the received count, so the window it checks is at most 1/16 longer than asked.
class MinimumSpeed {
 public:
  MinimumSpeed(qint64 nMinBytes, qint64 nWindowMs, qint64 nNow)
      : m_nMinBytes(nMinBytes), m_nWindowMs(std::max<qint64>(nWindowMs, 1)) {
    m_samples.push_back({nNow, 0});
  }

  bool TooSlow(qint64 nNow, qint64 nReceived) {
    if (nNow - m_samples.back().at >= m_nWindowMs / 16) {
      m_samples.push_back({nNow, nReceived});
    }
    // The baseline is the newest sample that is a whole window old.
    while (m_samples.size() > 1 && nNow - m_samples[1].at >= m_nWindowMs) {
      m_samples.pop_front();
    }
    const Sample& base = m_samples.front();
    return nNow - base.at >= m_nWindowMs && nReceived - base.received < m_nMinBytes;
  }

 private:
  struct Sample {
    qint64 at;
    qint64 received;
  };
  const qint64 m_nMinBytes;
  const qint64 m_nWindowMs;
  std::deque<Sample> m_samples;
};

// The class of a libcurl failure that nothing before it explained.
DownloadCause CauseOfCurlResult(int nCurlResult) {
  switch (nCurlResult) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return DownloadCause::NotReachable;
    case CURLE_OPERATION_TIMEDOUT:
      return DownloadCause::TimedOut;
    case CURLE_WRITE_ERROR:
      return DownloadCause::CannotWrite;
    case CURLE_FILESIZE_EXCEEDED:
      return DownloadCause::TooLarge;
    default:
      return DownloadCause::NoAnswer;
  }
}

// Called only where LoadCurlLibrary succeeded: a request without libcurl has no multi
// handle and never reaches a transfer.
const CurlLibrary& Curl() { return *LoadCurlLibrary(); }

}  // namespace

// The libcurl callbacks; a struct so that they may touch the request's private parts.
struct HttpTransfer {
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<FCHttpRequest*>(user);
    if (request->m_bCancel) {
      return 0;
    }
    return request->TakeBody(data, size * count);
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<FCHttpRequest*>(user);
    const QByteArray line(data, qsizetype(size * count));
    request->m_nLastActivity = SteadyMs();
    request->m_nWireBytes += line.size();
    const bool statusLine = line.startsWith("HTTP/");
    if (statusLine) {
      request->OnStatusLine(line);
    } else if (line == "\r\n" || line == "\n") {
      request->m_bHeadComplete = true;
    } else if (!request->TakeLengthHeader(line)) {
      return 0;  // ends the transfer
    }
    std::lock_guard lock(request->m_stateLock);
    // Only the head of the last answer counts (after redirects or "100 Continue").
    if (statusLine) {
      request->m_responseHeaders.clear();
    }
    request->m_responseHeaders += line;
    return size * count;
  }

  static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_OUT) {
      auto* request = static_cast<FCHttpRequest*>(user);
      std::lock_guard lock(request->m_stateLock);
      request->m_requestHeaders = QByteArray(data, qsizetype(size));
    }
    return 0;
  }

  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<FCHttpRequest*>(user)->m_bCancel ? 1 : 0;
  }
};

namespace {

curl_slist* HeaderList(const HttpRequestInfo& info) {
  curl_slist* list = nullptr;
  list = Curl().slist_append(list, "Pragma: no-cache");
  list = Curl().slist_append(list, "Cache-Control: no-cache");
  // One line each: a stray CR or LF inside a line must not start a header of its own.
  for (const QString& line :
       info.m_strHeader.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    list = Curl().slist_append(list, line.toUtf8().constData());
  }
  return list;
}

void Configure(CURL* easy, const HttpRequestInfo& info, curl_slist* headers, FCHttpRequest* request,
               char* errorText) {
  const QByteArray url = EncodeUrlForRequest(info.m_strUrl);
  Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  Curl().easy_setopt(easy, CURLOPT_URL, url.constData());  // copied by libcurl
  Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, long(info.m_nMaxRedirects));
  Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  Curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  Curl().easy_setopt(easy, CURLOPT_USERAGENT, info.m_strUserAgent.toUtf8().constData());
  Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (info.m_nStartOffset != 0) {
    Curl().easy_setopt(easy, CURLOPT_RANGE, QByteArray::number(info.m_nStartOffset).append('-').constData());
  }
  Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(info.m_nTimeout));
  Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(info.m_nConnectTimeout));
  if (!info.m_strProxyHost.isEmpty()) {
    const QString proxy = info.m_strProxyHost + ':' + QString::number(info.m_nProxyPort);
    Curl().easy_setopt(easy, CURLOPT_PROXY, proxy.toUtf8().constData());
    if (!info.m_strProxyUsername.isEmpty() && !info.m_strProxyPassword.isEmpty()) {
      Curl().easy_setopt(easy, CURLOPT_PROXYUSERNAME, info.m_strProxyUsername.toUtf8().constData());
      Curl().easy_setopt(easy, CURLOPT_PROXYPASSWORD, info.m_strProxyPassword.toUtf8().constData());
    }
  }
  Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
  Curl().easy_setopt(easy, CURLOPT_WRITEDATA, request);
  Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
  Curl().easy_setopt(easy, CURLOPT_HEADERDATA, request);
  Curl().easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &HttpTransfer::OnDebug);
  Curl().easy_setopt(easy, CURLOPT_DEBUGDATA, request);
  Curl().easy_setopt(easy, CURLOPT_VERBOSE, 1L);  // delivers the sent head to OnDebug
  Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
  Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, request);
  Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

FCHttpRequest::FCHttpRequest(int nTaskId, const HttpRequestInfo& info, HttpBodySink* sink)
    : m_nTaskId(nTaskId), m_info(info), m_nStartTick(NowTick()), m_pBodySink(sink) {
  QString why;
  if (LoadCurlLibrary(&why) != nullptr) {
    m_pMulti = Curl().multi_init();
  } else {
    SetFailure(DownloadCause::NoAnswer, why);
  }
}

FCHttpRequest::~FCHttpRequest() {
  Cancel();
  if (m_pMulti != nullptr) {
    Curl().multi_cleanup(m_pMulti);
  }
}

qint64 FCHttpRequest::NowTick() { return platform::SteadyMs(); }

int FCHttpRequest::GetStatusCode() const {
  std::lock_guard lock(m_stateLock);
  return m_nStatusCode;
}

qint64 FCHttpRequest::GetContentLength() const {
  std::lock_guard lock(m_stateLock);
  return m_nContentLength;
}

bool FCHttpRequest::IsReadOk() const {
  std::lock_guard lock(m_stateLock);
  return m_bReadOk;
}

QString FCHttpRequest::GetRequestHeaders() const {
  std::lock_guard lock(m_stateLock);
  return QString::fromLatin1(m_requestHeaders);
}

QString FCHttpRequest::GetResponseHeaders() const {
  std::lock_guard lock(m_stateLock);
  return QString::fromLatin1(m_responseHeaders);
}

QString FCHttpRequest::GetFailureReason() const {
  std::lock_guard lock(m_stateLock);
  return m_strFailure;
}

DownloadCause FCHttpRequest::GetFailureCause() const {
  std::lock_guard lock(m_stateLock);
  return m_failureCause;
}

void FCHttpRequest::SetFailure(DownloadCause cause, const QString& strReason) {
  std::lock_guard lock(m_stateLock);
  if (m_strFailure.isEmpty() && m_failureCause == DownloadCause::None) {
    m_strFailure = strReason;  // the first cause counts; what follows are its effects
    m_failureCause = cause;
  }
}

void FCHttpRequest::Start(HttpEventPoster poster) {
  m_poster = std::move(poster);
  m_thread = std::thread([this] { Run(); });
}

void FCHttpRequest::Cancel() {
  m_bCancel = true;
  if (m_pMulti != nullptr) {
    Curl().multi_wakeup(m_pMulti);
  }
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

void FCHttpRequest::OnStatusLine(const QByteArray& line) {
  m_nLastHeadStatus = line.split(' ').value(1).toInt();
  if (m_nLastHeadStatus >= 200) {
    ++m_nFinalHeads;
  }
  m_nHeadLength = -1;
  m_bHeadComplete = false;
  const char* url = nullptr;
  if (Curl().easy_getinfo(m_pEasy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr) {
    m_visitedUrls << QString::fromUtf8(url);
  }
}

// Two different lengths in one answer leave the body's end unknown: the answer is refused. A
// repeated equal value ("5, 5" or two equal lines) is allowed.
bool FCHttpRequest::TakeLengthHeader(const QByteArray& line) {
  const qsizetype colon = line.indexOf(':');
  if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length") {
    return true;
  }
  for (const QByteArray& value : line.mid(colon + 1).split(',')) {
    bool isNumber = false;
    const qint64 length = value.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
      continue;  // libcurl refuses a length that is no number itself
    }
    if (m_nHeadLength >= 0 && length != m_nHeadLength) {
      SetFailure(DownloadCause::NoAnswer,
                 QStringLiteral("the server sent two different Content-Length headers (%1 and %2)")
                     .arg(m_nHeadLength)
                     .arg(length));
      return false;
    }
    m_nHeadLength = length;
  }
  return true;
}

// Returns what libcurl should count as taken: less ends the transfer.
size_t FCHttpRequest::TakeBody(const char* data, size_t size) {
  m_nLastActivity = SteadyMs();
  m_nWireBytes += qint64(size);
  ReportSend();
  const qint64 limit = m_info.m_nMaxBodySize;
  if (limit > 0 && (GetContentLength() > limit || GetTotalReceiveByte() + qint64(size) > limit)) {
    SetFailure(DownloadCause::TooLarge,
               QStringLiteral("the body is larger than the limit of %1 bytes").arg(limit));
    return 0;
  }
  if (m_pBodySink != nullptr) {
    if (!m_pBodySink->Write(data, size)) {
      SetFailure(DownloadCause::CannotWrite, QStringLiteral("the body could not be written"));
      return 0;
    }
    m_nReceived.fetch_add(qint64(size), std::memory_order_relaxed);
    return size;
  }
  for (size_t done = 0; done < size; done += kReadChunk) {
    Append(data + done, std::min(size - done, kReadChunk));
  }
  return size;
}

// The answer's head is complete once the first body byte arrives (or the transfer ends);
// status and length are taken from it then, and the "after send" event goes out once. When
// the last hop of a redirect never answered, no answer counts: status 0.
void FCHttpRequest::ReportSend(bool bLastHopSilent) {
  if (m_bSendReported) {
    return;
  }
  long status = 0;
  curl_off_t length = 0;
  if (!bLastHopSilent) {
    Curl().easy_getinfo(m_pEasy, CURLINFO_RESPONSE_CODE, &status);
    Curl().easy_getinfo(m_pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // A proxy that refuses to open a tunnel (for HTTPS) answers in its CONNECT reply.
    long connectStatus = 0;
    Curl().easy_getinfo(m_pEasy, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
    if (status == 0 && connectStatus >= 300) {
      status = connectStatus;
      length = 0;
    }
  }
  {
    std::lock_guard lock(m_stateLock);
    m_nStatusCode = int(status);
    m_nContentLength = length > 0 ? length : 0;
  }
  m_bSendReported = true;
  if (length > 0 && m_pBodySink == nullptr) {
    std::lock_guard lock(m_bodyLock);
    m_body.reserve(std::min<qint64>(length, kMaxReserve));
  }
  m_poster(m_nTaskId, HttpEvent::Send);
}

void FCHttpRequest::Append(const char* data, size_t size) {
  {
    std::lock_guard lock(m_bodyLock);
    m_body.append(data, qsizetype(size));
  }
  m_nReceived.fetch_add(qint64(size), std::memory_order_relaxed);
}

void FCHttpRequest::Run() {
  if (m_pMulti == nullptr) {
    // Nothing was sent; the failure set when libcurl was missing says why.
    ReportSend(true);
    std::lock_guard lock(m_stateLock);
    m_poster(m_nTaskId, HttpEvent::Finish);
    return;
  }
  CURL* easy = Curl().easy_init();
  m_pEasy = easy;
  curl_slist* headers = HeaderList(m_info);
  Configure(easy, m_info, headers, this, m_errorText);
  Curl().multi_add_handle(m_pMulti, easy);
  CURLcode result = CURLE_OK;
  int running = 1;
  m_nLastActivity = SteadyMs();
  MinimumSpeed minimumSpeed(m_info.m_nMinSpeedBytes, m_info.m_nMinSpeedWindow, m_nLastActivity);
  const int pollMs = std::clamp(std::min(m_info.m_nStallTimeout, m_info.m_nMinSpeedWindow) / 16, 10, 1000);
  while (running > 0 && !m_bCancel) {
    if (Curl().multi_perform(m_pMulti, &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    const qint64 now = SteadyMs();
    if (running > 0 && now - m_nLastActivity > m_info.m_nStallTimeout) {
      SetFailure(DownloadCause::TimedOut,
                 QStringLiteral("nothing arrived for %1 ms").arg(m_info.m_nStallTimeout));
      result = CURLE_OPERATION_TIMEDOUT;  // the server went silent
      break;
    }
    if (running > 0 && minimumSpeed.TooSlow(now, m_nWireBytes)) {
      SetFailure(DownloadCause::TimedOut, QStringLiteral("fewer than %1 bytes arrived within %2 ms")
                                              .arg(m_info.m_nMinSpeedBytes)
                                              .arg(m_info.m_nMinSpeedWindow));
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    if (running > 0) {
      Curl().multi_poll(m_pMulti, nullptr, 0, pollMs, nullptr);
    }
  }
  int left = 0;
  while (CURLMsg* message = Curl().multi_info_read(m_pMulti, &left)) {
    if (message->msg == CURLMSG_DONE) {
      result = message->data.result;
    }
  }
  if (!m_bCancel) {
    long redirects = 0;
    Curl().easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    ExplainFailure(result, redirects);
    // A redirect that libcurl refused to follow keeps the answer that asked for it.
    const bool refused =
        result == CURLE_TOO_MANY_REDIRECTS ||
        (result == CURLE_UNSUPPORTED_PROTOCOL && m_nLastHeadStatus >= 300 && m_nLastHeadStatus < 400);
    // Without the whole head of the last hop's answer, no answer came.
    ReportSend(result != CURLE_OK && !refused && (m_nFinalHeads < redirects + 1 || !m_bHeadComplete));
    std::lock_guard lock(m_stateLock);
    m_bReadOk = result == CURLE_OK && running == 0;
    m_poster(m_nTaskId, HttpEvent::Finish);
  }
  Curl().multi_remove_handle(m_pMulti, easy);
  Curl().easy_cleanup(easy);
  Curl().slist_free_all(headers);
}

void FCHttpRequest::ExplainFailure(int nCurlResult, long nRedirects) {
  if (nCurlResult == CURLE_OK) {
    return;
  }
  const QString words = QString::fromUtf8(m_errorText).trimmed();
  if (nCurlResult == CURLE_TOO_MANY_REDIRECTS) {
    const char* next = nullptr;
    Curl().easy_getinfo(m_pEasy, CURLINFO_REDIRECT_URL, &next);
    const QString target = next != nullptr ? QString::fromUtf8(next) : QString();
    SetFailure(DownloadCause::RedirectRefused,
               m_visitedUrls.contains(target)
                   ? QStringLiteral("redirect refused: it leads back to \"%1\" (a loop)").arg(target)
                   : QStringLiteral("redirect refused: more than %1 redirects").arg(m_info.m_nMaxRedirects));
    return;
  }
  // libcurl words a scheme it refuses as "Protocol "ftp" not supported or disabled".
  if (nCurlResult == CURLE_UNSUPPORTED_PROTOCOL && words.startsWith(QLatin1String("Protocol"))) {
    const bool redirected = nRedirects > 0 || (m_nLastHeadStatus >= 300 && m_nLastHeadStatus < 400);
    SetFailure(
        redirected ? DownloadCause::RedirectRefused : DownloadCause::NoAnswer,
        redirected
            ? QStringLiteral("redirect refused: only http and https addresses are followed (%1)").arg(words)
            : QStringLiteral("only http and https addresses are fetched (%1)").arg(words));
    return;
  }
  // An answer whose head did not end well: HTTP/0.9 (no head at all), a garbage status line, an
  // unknown version.
  if (nCurlResult == CURLE_WEIRD_SERVER_REPLY || nCurlResult == CURLE_UNSUPPORTED_PROTOCOL ||
      (!m_bHeadComplete && m_nWireBytes > 0)) {
    SetFailure(DownloadCause::NoAnswer,
               QStringLiteral("the server's answer is not HTTP/1.x (%1)").arg(words));
    return;
  }
  SetFailure(CauseOfCurlResult(nCurlResult), words);
}
