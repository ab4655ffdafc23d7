#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One canned answer of the loopback server.
struct HttpReply {
  int status = 200;
  QList<QByteArray> headers;  // extra header lines without CR LF ("Location: /x")
  QByteArray body;
  bool sendContentLength = true;
  qint64 announcedLength = -1;      // when >= 0, the Content-Length sent instead of the body size
  qint64 cutAfter = -1;             // when >= 0, the connection closes after this many body bytes
  qint64 stallAfter = -1;           // when >= 0, the server goes silent after this many body bytes
                                    // (0 stalls after the headers); see stallBeforeHeaders
  bool stallBeforeHeaders = false;  // accept and read the request, then never answer
  bool honourRange = false;         // answer "Range: bytes=N-" with 206 and the tail
  QByteArray raw{};                 // when set, sent as the whole answer instead of the above
  int dripEveryMs = 0;              // when > 0, the body (or raw) goes one byte at a time with this pause
  bool endless = false;             // the body is sent again and again until the client leaves
};

// An HTTP/1.1 server on 127.0.0.1 with a free port, for tests and benchmarks. Each
// connection is served on its own thread and closed after one answer. Unknown targets get
// 404. Also serves as a forward proxy: a request line with an absolute URL is matched
// against that URL.
class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  bool Start();
  void Stop();
  quint16 Port() const { return m_port; }
  // "http://127.0.0.1:PORT" + target.
  QString Url(const QString& target) const;

  // The answer for a request target ("/file" or, for proxy requests, "http://host/file").
  void SetReply(const QByteArray& target, const HttpReply& reply);
  // The request heads received so far (request line and header lines, CR LF separated).
  QList<QByteArray> Requests() const;
  // The value of header NAME in the last request, or an empty array.
  QByteArray LastHeader(const QByteArray& name) const;

 private:
  void AcceptLoop();
  void Serve(int socket);
  bool SendAll(int socket, const char* data, qint64 size);
  void StallUntilClosed(int socket);
  void SendBody(int socket, const HttpReply& answer, const char* data, qint64 size);

  int m_listener = -1;
  quint16 m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_acceptThread;
  mutable std::mutex m_mutex;
  std::vector<std::thread> m_workers;
  std::vector<int> m_openSockets;
  QMap<QByteArray, std::shared_ptr<const HttpReply>> m_replies;
  QList<QByteArray> m_requests;
};
