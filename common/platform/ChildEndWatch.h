#pragma once

#include <QtGlobal>

namespace platform {

// Tells, without blocking, when a child process has ended: Descriptor() turns readable
// once it has, however quickly that happens, so an event loop can watch it with a
// QSocketNotifier. The child is not reaped; WaitForChild does that afterwards.
// Invalid on kernels without process descriptors (Linux before 5.3).
class ChildEndWatch {
 public:
  explicit ChildEndWatch(qint64 pid);
  ~ChildEndWatch();
  ChildEndWatch(const ChildEndWatch&) = delete;
  ChildEndWatch& operator=(const ChildEndWatch&) = delete;

  bool IsValid() const { return m_fd >= 0; }
  int Descriptor() const { return m_fd; }

 private:
  int m_fd = -1;
};

}  // namespace platform
