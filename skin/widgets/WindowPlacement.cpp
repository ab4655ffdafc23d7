#include "skin/widgets/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

void CentreOnParent(QWidget& window) {
  QRect area;
  if (QWidget* parent = window.parentWidget(); parent != nullptr) {
    area = parent->window()->geometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
    area = screen->geometry();
  }
  if (area.isValid()) {
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
  }
}

void BringForward(QWidget& window, const QString& activationToken) {
  window.showNormal();
  window.raise();
  if (!activationToken.isEmpty()) {
    // Qt's Wayland shell hands the variable's token to the compositor with the next
    // activation request and then clears it; X11 does not need it.
    qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
  }
  window.activateWindow();
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    // The fallback of compositors without the activation protocol, or that refuse
    // the token; an active window ignores it.
    QApplication::alert(&window);
  }
}
