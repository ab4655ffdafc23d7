#pragma once

#include <QString>

#include "skin/SkinKeys.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"

// The main window's look for the skin benchmarks: background, shape and its four buttons
// with captions, in the skin folder RESOLUTION.
class SkinnedMain : public CBaseDlg {
 public:
  explicit SkinnedMain(const QString& resolution) { m_strSkinFolder = resolution; }
  void LoadSkin() override {
    CBaseDlg::LoadSkin();
    const QStringView keys[] = {skinkey::kButtonMin, skinkey::kButtonClose, skinkey::kButtonSetting,
                                skinkey::kButtonStore};
    for (int i = 0; i < 4; ++i) {
      CreateSkinButton(m_buttons[i], m_strSkinKey, keys[i], m_statePictures, this, true,
                       CBitmapBtn::kAlignCentre, 0);
    }
  }
  CBitmapBtn m_buttons[4];
};
