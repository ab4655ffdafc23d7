#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

// Lies over the whole main window while the start checks the catalog online: dims the
// window and shows a card with CAPTION and a moving band, so that a slow or silent server
// shows as work under way rather than as nothing on screen. It takes no input itself (the
// start's input gate refuses it).
class StartupBusyOverlay : public QWidget {
  Q_OBJECT

 public:
  StartupBusyOverlay(const QString& caption, QWidget* window);

  const QString& Caption() const { return m_strCaption; }
  // The card in the overlay's coordinates.
  QRect CardRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect BandRect() const;

  QString m_strCaption;
  QTimer m_animation;
  int m_nPhase = 0;  // the band's step, 0 ... kSteps - 1
};
