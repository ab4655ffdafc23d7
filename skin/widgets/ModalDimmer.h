#pragma once

#include <QWidget>

// A translucent dark layer over a window's client area while a modal popup of that
// window runs, so the window stays in sight but reads as out of reach. It covers the
// window's shape only (a skinned window is transparent outside its mask on Wayland),
// follows the window's size and lets mouse events through to nothing but the window,
// which the modal popup blocks anyway.
class ModalDimmer : public QWidget {
  Q_OBJECT

 public:
  // Black at this opacity (0 ... 255): the window's captions stay legible behind it.
  static constexpr int kAlpha = 110;

  explicit ModalDimmer(QWidget* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowWindow();
};
