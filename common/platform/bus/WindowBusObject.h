#pragma once

#include <QObject>
#include <QString>

namespace platform {

// The object a title exports on the session bus. Its methods only queue the request
// to this process's window of that title and return at once, so a caller never
// waits for a window to finish closing.
class WindowBusObject : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.tarvik.Window")
  Q_PROPERTY(QString Title READ Title)

 public:
  explicit WindowBusObject(const QString& title) : m_title(title) {}

  QString Title() const { return m_title; }

 public slots:
  Q_SCRIPTABLE void Close();
  Q_SCRIPTABLE void Activate();
  Q_SCRIPTABLE void ActivateWithToken(const QString& activationToken);

 private:
  QString m_title;
};

}  // namespace platform
