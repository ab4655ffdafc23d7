#pragma once

#include <QImage>

#include "skin/SkinSet.h"

// A skinned window's full-window pictures, handed to the control factories, which
// cut each control's own pictures out of them. The pictures belong to the window;
// a control keeps copies.
struct StatePictures {
  const QImage* normal = nullptr;
  // When set, a control created from this record takes its shape from it.
  const QImage* mask = nullptr;
  const QImage* over = nullptr;
  const QImage* down = nullptr;
  const QImage* disable = nullptr;
  // True: each control's pictures come from the top-left corner of the pictures
  // instead of from the control's own rectangle.
  bool perControl = false;
  // When set, control entries are read from this document instead of the current
  // skin set's buttons document.
  XmlTree* buttons = nullptr;
  // Added to every control rectangle read from the buttons document.
  qint32 nOffsetX = 0;
  qint32 nOffsetY = 0;

  // The document control entries are read from.
  XmlTree& ButtonsDocument() const { return buttons != nullptr ? *buttons : CurrentSkinSet().Buttons(); }
};
