#pragma once

#include "skin/widgets/CBitmapBtn.h"

// A skin button whose hover can be switched on without a mouse, so that a screenshot
// shows every state at once.
class GalleryButton : public CBitmapBtn {
 public:
  using CBitmapBtn::CBitmapBtn;

  void ShowHover() {
    m_nHover = 1;
    update();
  }
};
