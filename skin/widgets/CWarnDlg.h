#pragma once

#include <QString>

#include "common/platform/bus/BusWindow.h"
#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"

// The skinned message popup: title, message and the OK, Cancel and Close buttons all
// come from the skin (pictures in "PopDlg"). DoModal gives 1 for OK and 2 for
// Cancel or Close. While open it is listed in the window directory as
// "Tarvik WARN_DLG", so that the main window can find and close it. A test sets the
// answer ahead (SetNextPopupAnswer) and the popup then returns it without a modal
// loop. Screen readers hear its title as its name and its message as its description;
// Tab walks OK, Cancel and Close and Space presses one.
class CWarnDlg : public CBaseDlg {
  Q_OBJECT

 public:
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;
  // OK and Cancel captions: the skin's accent red (0x00BBGGRR), which keeps 4.5:1
  // against the popup's light surface where pure red does not.
  static constexpr quint32 kCaptionRed = 0x1E14C8;

  explicit CWarnDlg(QWidget* parent = nullptr);
  ~CWarnDlg() override;

  // The picture section; the buttons' section is BUTTONKEY, or PICTUREKEY when it
  // is empty.
  void SetSkinKeys(const QString& pictureKey, const QString& buttonKey);
  // The section of the title (STR_TITLE) and the message (STR_WARN).
  void SetTextSection(const QString& section);
  // Appended to the message.
  void SetExtraText(const QString& text);
  // The message as the popup shows it: the text section's STR_WARN and the extra text.
  QString Message() const;

  // Runs the popup modally; 1 (OK) or 2 (Cancel, Close, or closed from outside).
  int DoModal();

  void LoadSkin() override;
  // Called at the end of the initialisation; empty.
  virtual void OnSkinReady();

  void reject() override;

  CBitmapBtn m_btnOk;
  CBitmapBtn m_btnCancel;
  CBitmapBtn m_btnClose;

 protected:
  QRect StatePictureArea() const override;
  void OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void DrawTexts();

  QString m_strButtonSection;
  QString m_strTextSection;
  QString m_strExtraText;
  platform::BusWindow m_busWindow;
};
