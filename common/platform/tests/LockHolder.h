#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A second process that holds locks on files and folders for as long as this object
// lives, the way any program of the user (or, for a test run as root, of another user)
// could: each path is opened read-only (created with mode 0600 when missing) and gets an
// exclusive flock and, on a regular file, a shared record lock.
class LockHolder {
 public:
  enum class As { ThisUser, OtherUser };

  explicit LockHolder(const QStringList& paths, As who = As::ThisUser);
  // Lets the process end and waits for it.
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // The process is running and has reported on every path.
  bool Ready() const { return m_ready; }
  // The process holds an flock on PATH.
  bool Holds(const QString& path) const { return m_held.contains(path); }
  // What the process reported, for failure messages.
  QString Report() const { return m_report; }

 private:
  QProcess m_process;
  bool m_ready = false;
  QStringList m_held;
  QString m_report;
};
