#pragma once

#include <QString>

#include "skin/widgets/CBitmapBtn.h"

// The installer's destination field: the chosen folder, left-aligned with inner
// padding, shortened in the middle when it is too long, so that its end (the
// product's own folders, the part people check) stays visible. The full path is in
// the tooltip.
class CPathField : public CBitmapBtn {
  Q_OBJECT

 public:
  using CBitmapBtn::CBitmapBtn;

  // The room kept free between the field's border and the text, left and right.
  int Padding() const;
  // The caption as the field draws it.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
