#include "skin/widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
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
