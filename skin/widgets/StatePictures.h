#pragma once

#include <QImage>

#include "skin/SkinSet.h"

// A skinned window's full-window pictures, handed to the control factories, which
// cut each control's own pictures out of them. The pictures belong to the window;
// a control keeps copies.
struct StatePictures {
  const QImage* pNormal = nullptr;
  // When set, a control created from this record takes its shape from it.
  const QImage* pMask = nullptr;
  const QImage* pOver = nullptr;
  const QImage* pDown = nullptr;
  const QImage* pDisable = nullptr;
  // True: each control's pictures come from the top-left corner of the pictures
  // instead of from the control's own rectangle.
  bool bPerControl = false;
  // When set, control entries are read from this document instead of the current
  // skin set's buttons document.
  XmlTree* pButtons = nullptr;
  // Added to every control rectangle read from the buttons document.
  qint32 nOffsetX = 0;
  qint32 nOffsetY = 0;

  // The document control entries are read from.
  XmlTree& ButtonsDocument() const { return pButtons != nullptr ? *pButtons : CurrentSkinSet().Buttons(); }
};
