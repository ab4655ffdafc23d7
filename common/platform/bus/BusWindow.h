#pragma once

#include <QObject>
#include <QString>

namespace platform {

// A top-level window as other programs see it: it can be found by its title, asked
// to close and asked to come forward. The UI layer connects closeRequested to
// QWidget::close and activateRequested to showNormal/raise/activateWindow, handing
// on the XDG activation token that came with the request (empty when none did).
//
// While it has a non-empty title the window is listed in this process's directory
// and, when a session bus is reachable, owns the bus name derived from its title.
// Requests arrive queued, like posted window messages: never inside the caller.
class BusWindow : public QObject {
  Q_OBJECT

 public:
  explicit BusWindow(const QString& title = QString(), QObject* parent = nullptr);
  ~BusWindow() override;
  BusWindow(const BusWindow&) = delete;
  BusWindow& operator=(const BusWindow&) = delete;

  QString Title() const { return m_title; }
  // Moves the window to a new title; an empty title takes it out of the directory.
  void SetTitle(const QString& title);

 signals:
  void closeRequested();
  void activateRequested(const QString& activationToken);

 private:
  QString m_title;
};

}  // namespace platform
