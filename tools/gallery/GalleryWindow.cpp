/*
 * Builds one gallery window from a skin section and shows every captioned button of that section
 * in a single ButtonState. The constructor only stores the section and resolution folder in the
 * base dialog's skin fields, which LoadSkin reads afterwards. LoadSkin lets the base dialog load
 * first, then creates a GalleryButton for each key the skin places and applies the state to it. It
 * adds a progress slider at 60 when the section names one. Button finds a created button by its
 * key.
 */
#include "tools/gallery/GalleryWindow.h"

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"

namespace {

// The buttons of each window section with a caption; the two download buttons share
// one place, so only one of them is shown.
const std::vector<QStringView>& ButtonKeys(const QString& section) {
  using namespace skinkey;
  // Only kSectionMain selects this list; every other section, the device panel included, gets the
  // panel list below.
  static const std::vector<QStringView> main{kButtonStore, kButtonSetting, kButtonMin, kButtonClose};
  static const std::vector<QStringView> panel{kButtonInstall,   kButtonStart,          kButtonUpdate,
                                              kButtonUninstall, kButtonFwUpdate,       kButtonDownloadAgain,
                                              kButtonAbort,     kButtonDownloadProcess};
  return section == kSectionMain ? main : panel;
}

}  // namespace

GalleryWindow::GalleryWindow(const QString& section, const QString& resolutionFolder, ButtonState state,
                             QWidget* parent)
    : CBaseDlg(parent), m_state(state) {
  // Both fields must be set before LoadSkin runs, since the skin lookups there use m_strSkinKey as
  // the section.
  m_strSkinKey = section;
  m_strSkinFolder = resolutionFolder;
  setWindowTitle(QStringLiteral("Tarvik gallery ") + section);
}

GalleryWindow::~GalleryWindow() = default;

// This is a linear search over the created buttons. A key whose place was empty, or that is not in
// the section's list, gives nullptr.
GalleryButton* GalleryWindow::Button(const QString& key) const {
  for (const auto& [buttonKey, button] : m_buttons) {
    if (buttonKey == key) {
      return button.get();
    }
  }
  return nullptr;
}

void GalleryWindow::LoadSkin() {
  CBaseDlg::LoadSkin();
  // The buttons cut their pictures now: the state pictures are released after this.
  for (QStringView key : ButtonKeys(m_strSkinKey)) {
    auto button = std::make_unique<GalleryButton>();
    const SkinRect place = CreateSkinButton(*button, m_strSkinKey, key, m_statePictures, this, true,
                                            CBitmapBtn::kAlignCentre, 0);
    // A place with no width drops the button: it is destroyed at the end of this iteration and
    // never reaches m_buttons.
    if (place.right <= place.left) {
      continue;
    }
    ApplyState(*button);
    m_buttons.emplace_back(key.toString(), std::move(button));
  }
  // The slider exists only when the buttons document has text for the section's progress slider;
  // otherwise Slider() stays nullptr.
  if (!SkinText(m_statePictures.ButtonsDocument(), m_strSkinKey, skinkey::kSliderProgress).isEmpty()) {
    m_slider = std::make_unique<CPngHSliderBar>();
    CreateSkinSlider(*m_slider, this, m_statePictures, m_strSkinKey, skinkey::kSliderProgress);
    m_slider->SetValue(60);
    // The slider follows the buttons' state only for Disabled; it stays enabled in every other
    // state.
    m_slider->setEnabled(m_state != ButtonState::Disabled);
  }
}

void GalleryWindow::ApplyState(GalleryButton& button) const {
  switch (m_state) {
    case ButtonState::Normal:
      break;
    case ButtonState::Hover:
      button.ShowHover();
      break;
    case ButtonState::Pressed:
      button.setDown(true);
      break;
    case ButtonState::Disabled:
      button.setEnabled(false);
      break;
    case ButtonState::Toggled:
      // Toggled sets the toggle field directly and also calls SetChecked(1).
      button.m_nToggle = 1;
      button.SetChecked(1);
      break;
  }
}
