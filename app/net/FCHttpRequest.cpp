#include "app/net/FCHttpRequest.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "app/net/HttpEventSink_p.h"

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

qint64 SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void InitCurlOnce() {
  static const CURLcode kInit = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)kInit;
}

}  // namespace

// The libcurl callbacks; a struct so that they may touch the request's private parts.
struct HttpTransfer {
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<FCHttpRequest*>(user);
    if (request->m_bCancel) {
      return 0;
    }
    const size_t total = size * count;
    for (size_t done = 0; done < total; done += kReadChunk) {
      request->Append(data + done, std::min(total - done, kReadChunk));
    }
    return total;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<FCHttpRequest*>(user);
    const QByteArray line(data, qsizetype(size * count));
    std::lock_guard lock(request->m_stateLock);
    // Only the head of the last answer counts (after redirects or "100 Continue").
    if (line.startsWith("HTTP/")) {
      request->m_responseHeaders.clear();
    }
    request->m_responseHeaders += line;
    request->m_nLastActivity = SteadyMs();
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
  list = curl_slist_append(list, "Pragma: no-cache");
  list = curl_slist_append(list, "Cache-Control: no-cache");
  // One line each: a stray CR or LF inside a line must not start a header of its own.
  for (const QString& line :
       info.m_strHeader.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    list = curl_slist_append(list, line.toUtf8().constData());
  }
  return list;
}

void Configure(CURL* easy, const HttpRequestInfo& info, curl_slist* headers, FCHttpRequest* request) {
  const QByteArray url = QUrl(info.m_strUrl, QUrl::TolerantMode).toEncoded();
  curl_easy_setopt(easy, CURLOPT_URL, url.constData());  // copied by libcurl
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(info.m_nMaxRedirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, info.m_strUserAgent.toUtf8().constData());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  if (info.m_nStartOffset != 0) {
    curl_easy_setopt(easy, CURLOPT_RANGE, QByteArray::number(info.m_nStartOffset).append('-').constData());
  }
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(info.m_nTimeout));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(info.m_nConnectTimeout));
  if (!info.m_strProxyHost.isEmpty()) {
    const QString proxy = info.m_strProxyHost + ':' + QString::number(info.m_nProxyPort);
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.toUtf8().constData());
    if (!info.m_strProxyUsername.isEmpty() && !info.m_strProxyPassword.isEmpty()) {
      curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, info.m_strProxyUsername.toUtf8().constData());
      curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, info.m_strProxyPassword.toUtf8().constData());
    }
  }
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, request);
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &HttpTransfer::OnDebug);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, request);
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);  // delivers the sent head to OnDebug
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

FCHttpRequest::FCHttpRequest(int nTaskId, const HttpRequestInfo& info)
    : m_nTaskId(nTaskId), m_info(info), m_nStartTick(NowTick()) {
  InitCurlOnce();
  m_pMulti = curl_multi_init();
}

FCHttpRequest::~FCHttpRequest() {
  Cancel();
  curl_multi_cleanup(m_pMulti);
}

qint64 FCHttpRequest::NowTick() { return SteadyMs(); }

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

void FCHttpRequest::Start(HttpEventSink* sink) {
  m_pSink = sink;
  m_thread = std::thread([this] { Run(); });
}

void FCHttpRequest::Cancel() {
  m_bCancel = true;
  if (m_pMulti != nullptr) {
    curl_multi_wakeup(m_pMulti);
  }
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

// The answer's head is complete once the first body byte arrives (or the transfer ends);
// status and length are taken from it then, and the "after send" event goes out once.
void FCHttpRequest::ReportSend() {
  if (m_bSendReported) {
    return;
  }
  long status = 0;
  curl_off_t length = -1;
  curl_easy_getinfo(m_pEasy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(m_pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // A proxy that refuses to open a tunnel (for HTTPS) answers in its CONNECT reply.
  long connectStatus = 0;
  curl_easy_getinfo(m_pEasy, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
  if (status == 0 && connectStatus >= 300) {
    status = connectStatus;
    length = 0;
  }
  {
    std::lock_guard lock(m_stateLock);
    m_nStatusCode = int(status);
    m_nContentLength = length > 0 ? length : 0;
  }
  m_bSendReported = true;
  if (length > 0) {
    std::lock_guard lock(m_bodyLock);
    m_body.reserve(std::min<qint64>(length, kMaxReserve));
  }
  m_pSink->PostSend(m_nTaskId);
}

void FCHttpRequest::Append(const char* data, size_t size) {
  m_nLastActivity = SteadyMs();
  ReportSend();
  {
    std::lock_guard lock(m_bodyLock);
    m_body.append(data, qsizetype(size));
  }
  m_nReceived.fetch_add(qint64(size), std::memory_order_relaxed);
}

void FCHttpRequest::Run() {
  CURL* easy = curl_easy_init();
  m_pEasy = easy;
  curl_slist* headers = HeaderList(m_info);
  Configure(easy, m_info, headers, this);
  curl_multi_add_handle(m_pMulti, easy);
  CURLcode result = CURLE_OK;
  int running = 1;
  m_nLastActivity = SteadyMs();
  const int pollMs = std::clamp(m_info.m_nStallTimeout / 4, 10, 1000);
  while (running > 0 && !m_bCancel) {
    if (curl_multi_perform(m_pMulti, &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    if (running > 0 && SteadyMs() - m_nLastActivity > m_info.m_nStallTimeout) {
      result = CURLE_OPERATION_TIMEDOUT;  // the server went silent
      break;
    }
    if (running > 0) {
      curl_multi_poll(m_pMulti, nullptr, 0, pollMs, nullptr);
    }
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(m_pMulti, &left)) {
    if (message->msg == CURLMSG_DONE) {
      result = message->data.result;
    }
  }
  if (!m_bCancel) {
    ReportSend();
    std::lock_guard lock(m_stateLock);
    m_bReadOk = result == CURLE_OK && running == 0;
    m_pSink->PostFinish(m_nTaskId);
  }
  curl_multi_remove_handle(m_pMulti, easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
}
