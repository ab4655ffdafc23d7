/*
 * Keeps a translucent child layer over its parent window. The constructor hooks the window's
 * events, sizes the layer and shows it on top, and the event filter keeps it sized, shaped and
 * raised afterwards.
 */
#include "skin/widgets/ModalDimmer.h"

#include <QEvent>
#include <QPainter>

ModalDimmer::ModalDimmer(QWidget* window) : QWidget(window) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  window->installEventFilter(this);
  FollowWindow();
  // Raising the layer after sizing it puts it above the window's existing children.
  raise();
  show();
}

void ModalDimmer::FollowWindow() {
  const QWidget* window = parentWidget();
  setGeometry(window->rect());
  if (window->mask().isEmpty()) {
    clearMask();
  } else {
    setMask(window->mask());
  }
}

void ModalDimmer::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, kAlpha));
}

bool ModalDimmer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) {
      FollowWindow();
    } else if (event->type() == QEvent::ChildAdded) {
      // A control created while the popup runs stays under the layer.
      raise();
    }
  }
  return QWidget::eventFilter(watched, event);
}
