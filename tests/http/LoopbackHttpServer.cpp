#include "tests/http/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Codes not listed get the phrase "Status"; the status line still carries the number.
QByteArray ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 407:
      return "Proxy Authentication Required";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Reads the request head (up to the blank line); empty when the peer closed early.
QByteArray ReadHead(int socket) {
  QByteArray head;
  char buffer[4096];
  // The 64 KiB cap stops the reading when a head never reaches its blank line.
  while (!head.contains("\r\n\r\n") && head.size() < 65536) {
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0) {
      return {};
    }
    head.append(buffer, n);
  }
  // Drops the blank line and anything read past it, so a request body is never kept.
  return head.left(head.indexOf("\r\n\r\n"));
}

QByteArray HeaderValue(const QByteArray& head, const QByteArray& name) {
  // Lines split at '\n' keep their '\r', which trimmed() removes; names compare without case and
  // the first match wins.
  for (const QByteArray& line : head.split('\n')) {
    const int colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) {
      return line.mid(colon + 1).trimmed();
    }
  }
  return {};
}

// The start of "Range: bytes=N-", or -1.
qint64 RangeStart(const QByteArray& head) {
  const QByteArray range = HeaderValue(head, "Range");
  // Only an open range counts: for "bytes=100-", mid(6, 10 - 7) gives "100"; "bytes=10-20" gives
  // -1.
  if (!range.startsWith("bytes=") || !range.endsWith('-')) {
    return -1;
  }
  bool ok = false;
  const qint64 start = range.mid(6, range.size() - 7).toLongLong(&ok);
  return ok ? start : -1;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

bool LoopbackHttpServer::Start() {
  m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0) {
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname reads the chosen port back.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listener, 64) != 0 ||
      ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(m_listener);
    m_listener = -1;
    return false;
  }
  m_port = ntohs(address.sin_port);
  m_acceptThread = std::thread([this] { AcceptLoop(); });
  return true;
}

void LoopbackHttpServer::Stop() {
  if (m_listener < 0) {
    return;
  }
  // The flag is set before the shutdown makes accept fail, so AcceptLoop returns instead of
  // retrying; the listener is closed only after the join.
  m_stopping = true;
  ::shutdown(m_listener, SHUT_RDWR);
  m_acceptThread.join();
  ::close(m_listener);
  m_listener = -1;
  {
    std::lock_guard lock(m_mutex);
    // Shutting client sockets down wakes workers blocked in recv or poll. The joins happen outside
    // the lock, since each Serve takes m_mutex before it ends.
    for (const int socket : m_openSockets) {
      ::shutdown(socket, SHUT_RDWR);
    }
  }
  for (std::thread& worker : m_workers) {
    worker.join();
  }
  m_workers.clear();
}

QString LoopbackHttpServer::Url(const QString& target) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(target);
}

void LoopbackHttpServer::SetReply(const QByteArray& target, const HttpReply& reply) {
  std::lock_guard lock(m_mutex);
  // A worker keeps the shared reply it looked up even when a later SetReply replaces the target's
  // entry.
  m_replies[target] = std::make_shared<const HttpReply>(reply);
}

QList<QByteArray> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

QByteArray LoopbackHttpServer::LastHeader(const QByteArray& name) const {
  const QList<QByteArray> requests = Requests();
  return requests.isEmpty() ? QByteArray() : HeaderValue(requests.last(), name);
}

void LoopbackHttpServer::AcceptLoop() {
  while (!m_stopping) {
    const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      if (m_stopping) {
        return;
      }
      continue;
    }
    // m_workers is appended only here, under the lock; Stop reads it after this thread has ended.
    std::lock_guard lock(m_mutex);
    m_openSockets.push_back(socket);
    m_workers.emplace_back([this, socket] { Serve(socket); });
  }
}

bool LoopbackHttpServer::SendAll(int socket, const char* data, qint64 size) {
  while (size > 0 && !m_stopping) {
    // Chunks of at most 1 MiB; MSG_NOSIGNAL turns a closed peer into a failed send rather than
    // SIGPIPE.
    const ssize_t n = ::send(socket, data, size_t(std::min<qint64>(size, 1 << 20)), MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    data += n;
    size -= n;
  }
  return size == 0;
}

// Waits, silent, until the client gives up or the server stops.
void LoopbackHttpServer::StallUntilClosed(int socket) {
  char buffer[256];
  while (!m_stopping) {
    pollfd fd{socket, POLLIN, 0};
    // The 50 ms poll lets m_stopping be seen; whatever the client sends is read and dropped until
    // recv reports a close.
    if (::poll(&fd, 1, 50) > 0 && ::recv(socket, buffer, sizeof buffer, 0) <= 0) {
      return;
    }
  }
}

void LoopbackHttpServer::SendBody(int socket, const HttpReply& answer, const char* data, qint64 size) {
  if (answer.endless) {
    // Repeats the same bytes until a send fails; an empty body returns at once.
    while (!answer.body.isEmpty() && SendAll(socket, data, size)) {
    }
    return;
  }
  if (answer.dripEveryMs > 0) {
    // The pause is the server's pace, the fault under test: a client that waits for it
    // must give up by itself.
    for (qint64 i = 0; i < size && !m_stopping; ++i) {
      pollfd fd{socket, POLLIN, 0};
      // The poll is the pause between bytes, and also notices a client that closed meanwhile.
      if (::poll(&fd, 1, answer.dripEveryMs) > 0) {
        char byte;
        if (::recv(socket, &byte, 1, 0) <= 0) return;  // the client went away
      }
      if (!SendAll(socket, data + i, 1)) return;
    }
    return;
  }
  if (SendAll(socket, data, size) && answer.stallAfter >= 0) {
    StallUntilClosed(socket);
  }
}

void LoopbackHttpServer::Serve(int socket) {
  const QByteArray head = ReadHead(socket);
  std::shared_ptr<const HttpReply> reply;
  if (!head.isEmpty()) {
    // The target is the request line's second word: "GET /a?b HTTP/1.1" gives "/a?b".
    const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
    std::lock_guard lock(m_mutex);
    m_requests.append(head);
    reply = m_replies.value(target);
  }
  if (!head.isEmpty()) {
    HttpReply answer = reply ? *reply : HttpReply{404, {}, "no such target", true, -1, -1, -1, false, false, {}, 0, false};
    qint64 offset = 0;
    const qint64 rangeStart = RangeStart(head);
    // Example: a body of 10 bytes and "bytes=4-" give 206, "Content-Range: bytes 4-9/10" and the
    // last 6 bytes.
    if (answer.honourRange && answer.status == 200 && rangeStart >= 0 && rangeStart <= answer.body.size()) {
      offset = rangeStart;
      answer.status = 206;
      answer.headers.append("Content-Range: bytes " + QByteArray::number(offset) + "-" +
                            QByteArray::number(answer.body.size() - 1) + "/" +
                            QByteArray::number(answer.body.size()));
    }
    const qint64 size = answer.body.size() - offset;
    if (answer.stallBeforeHeaders) {
      StallUntilClosed(socket);
    } else if (!answer.raw.isEmpty()) {
      SendBody(socket, answer, answer.raw.constData(), answer.raw.size());
    } else {
      QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + ReasonPhrase(answer.status) +
                       "\r\nConnection: close\r\n";
      if (answer.sendContentLength) {
        // announcedLength lets the announced length differ from the bytes sent.
        out += "Content-Length: " +
               QByteArray::number(answer.announcedLength >= 0 ? answer.announcedLength : size) + "\r\n";
      }
      for (const QByteArray& line : answer.headers) {
        out += line + "\r\n";
      }
      out += "\r\n";
      qint64 toSend = size;
      // Both limits apply: a 1000-byte body with cutAfter 300 sends 300 bytes and closes.
      if (answer.cutAfter >= 0) toSend = std::min(toSend, answer.cutAfter);
      if (answer.stallAfter >= 0) toSend = std::min(toSend, answer.stallAfter);
      if (SendAll(socket, out.constData(), out.size())) {
        SendBody(socket, answer, answer.body.constData() + offset, toSend);
      }
    }
  }
  // The socket leaves the list before it is closed, so Stop never shuts down a descriptor number
  // already reused.
  std::lock_guard lock(m_mutex);
  m_openSockets.erase(std::find(m_openSockets.begin(), m_openSockets.end(), socket));
  ::shutdown(socket, SHUT_WR);
  ::close(socket);
}
