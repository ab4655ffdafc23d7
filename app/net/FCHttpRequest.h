#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "app/net/DownloadFailure.h"
#include "app/net/HttpBodySink.h"
#include "app/net/HttpRequestInfo.h"

typedef void CURL;
typedef void CURLM;

// What a running request tells the kit that started it.
enum class HttpEvent {
  Send,    // the answer's head arrived, or no connection could be made
  Finish,  // the transfer ended
};
// Called on the request's worker thread with the request's id; it hands the event on to
// the kit's own thread.
using HttpEventPoster = std::function<void(int nTaskId, HttpEvent event)>;

// One request of the HTTP kit. Its worker thread connects and reads; the getters may be
// called from the thread that owns the kit at any time.
class FCHttpRequest {
 public:
  // With a SINK the body goes there as it arrives; Body() then stays empty.
  FCHttpRequest(int nTaskId, const HttpRequestInfo& info, HttpBodySink* sink = nullptr);
  ~FCHttpRequest();
  FCHttpRequest(const FCHttpRequest&) = delete;
  FCHttpRequest& operator=(const FCHttpRequest&) = delete;

  int GetTaskId() const { return m_nTaskId; }
  const HttpRequestInfo& GetRequestInfo() const { return m_info; }
  // Milliseconds on a monotonic clock, taken when the request was added.
  qint64 GetStartTick() const { return m_nStartTick; }
  qint64 GetTotalReceiveByte() const { return m_nReceived.load(std::memory_order_relaxed); }

  // The HTTP status code; 0 when no answer came.
  int GetStatusCode() const;
  // The Content-Length of the answer; 0 when the server gave none.
  qint64 GetContentLength() const;
  // True when the transfer ended without a read error.
  bool IsReadOk() const;
  QString GetRequestHeaders() const;
  QString GetResponseHeaders() const;
  // Why the transfer failed, for people ("redirect refused: ..."); empty when it did not, or
  // when nothing more than the status code can be said.
  QString GetFailureReason() const;
  // The class of that failure; None when the transfer did not fail or only its status code
  // tells why (the caller reads the status then).
  DownloadCause GetFailureCause() const;

  // The body received so far; hold BodyLock() while touching it.
  std::mutex& BodyLock() { return m_bodyLock; }
  QByteArray& Body() { return m_body; }

  // Milliseconds on the clock of GetStartTick().
  static qint64 NowTick();

  // Starts the worker thread, which reports through POSTER. Called once, by the kit; the
  // request is cancelled and its worker joined when it is destroyed.
  void Start(HttpEventPoster poster);

 private:
  friend struct HttpTransfer;

  void Cancel();
  void Run();
  size_t TakeBody(const char* data, size_t size);
  void Append(const char* data, size_t size);
  void ReportSend(bool bLastHopSilent = false);
  void OnStatusLine(const QByteArray& line);
  bool TakeLengthHeader(const QByteArray& line);
  void SetFailure(DownloadCause cause, const QString& strReason);
  void ExplainFailure(int nCurlResult, long nRedirects);

  const int m_nTaskId;
  const HttpRequestInfo m_info;
  const qint64 m_nStartTick;
  std::atomic<qint64> m_nReceived{0};
  std::atomic<bool> m_bCancel{false};
  HttpBodySink* const m_pBodySink;
  // Touched by the worker only:
  qint64 m_nLastActivity = 0;  // steady milliseconds of the last received byte
  qint64 m_nWireBytes = 0;     // head and body bytes received, for the minimum speed
  int m_nFinalHeads = 0;       // answers with a status of 200 or more (not "100 Continue")
  int m_nLastHeadStatus = 0;
  bool m_bHeadComplete = false;  // the blank line after the last status line arrived
  qint64 m_nHeadLength = -1;     // the Content-Length of the current answer, -1 before one
  QStringList m_visitedUrls;     // the address of each answer, to tell a redirect loop
  char m_errorText[256] = {};    // libcurl's words for a failure (CURL_ERROR_SIZE)
  CURLM* m_pMulti = nullptr;
  CURL* m_pEasy = nullptr;  // set by the worker before the transfer starts
  HttpEventPoster m_poster;
  std::thread m_thread;

  std::mutex m_bodyLock;  // guards the body
  QByteArray m_body;
  mutable std::mutex m_stateLock;  // guards every field below
  int m_nStatusCode = 0;
  qint64 m_nContentLength = 0;
  bool m_bReadOk = false;
  bool m_bSendReported = false;  // touched by the worker only
  QByteArray m_requestHeaders;
  QByteArray m_responseHeaders;
  QString m_strFailure;
  DownloadCause m_failureCause = DownloadCause::None;
};
