#include "common/platform/ChildEndWatch.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

// Called through syscall(): glibc 2.36 declares pidfd_open without C linkage for C++.
ChildEndWatch::ChildEndWatch(qint64 pid)
    : m_fd(pid > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)) : -1) {}

ChildEndWatch::~ChildEndWatch() {
  if (m_fd >= 0) {
    ::close(m_fd);
  }
}

}  // namespace platform
