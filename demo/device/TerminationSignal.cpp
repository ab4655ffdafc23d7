/*
 * Routes SIGTERM and SIGINT through a non-blocking socket pair. The handler writes the signal
 * number as one byte; a QSocketNotifier on the read end calls OnReadable on the event loop, which
 * emits received once per byte. If the pair or either handler cannot be set up, m_notifier stays
 * null, which IsInstalled reports.
 */
#include "demo/device/TerminationSignal.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace {

// The handler may only write to a descriptor; the event loop reads the other end.
int g_pipe[2] = {-1, -1};

void OnSignal(int signalNumber) {
  // errno is restored so that the interrupted code never sees a value changed by the handler's
  // write.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
    return;
  }
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0) {
    return;
  }
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::OnReadable);
}

TerminationSignal::~TerminationSignal() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  for (int& fd : g_pipe) {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
}

void TerminationSignal::OnReadable() {
  unsigned char byte = 0;
  // The read end is non-blocking, so this drains every queued byte and stops when none is left;
  // signals that arrive together each emit once.
  while (::read(g_pipe[0], &byte, 1) == 1) {
    emit received(byte);
  }
}
