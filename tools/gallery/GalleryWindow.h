#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "tools/gallery/GalleryButton.h"

// The state every button of a gallery window is shown in.
enum class ButtonState { Normal, Hover, Pressed, Disabled, Toggled };

// A skinned window of the default skin (the main window or the device panel) with the
// captioned buttons of its skin section, all in one state.
class GalleryWindow : public CBaseDlg {
  Q_OBJECT

 public:
  GalleryWindow(const QString& section, const QString& resolutionFolder, ButtonState state,
                QWidget* parent = nullptr);
  ~GalleryWindow() override;

  GalleryButton* Button(const QString& key) const;
  CPngHSliderBar* Slider() const { return m_slider.get(); }

 protected:
  void LoadSkin() override;

 private:
  void ApplyState(GalleryButton& button) const;

  ButtonState m_state;
  std::vector<std::pair<QString, std::unique_ptr<GalleryButton>>> m_buttons;
  std::unique_ptr<CPngHSliderBar> m_slider;
};
