#pragma once

#include <QString>

#include "skin/widgets/CWarnDlg.h"

// The catalog download's failure message: the skin's message popup, with one more line
// under its message that says why the download failed and what to do about it. The
// popup's own message is a single line; the cause goes between it and the OK button.
class DownloadFailurePopup : public CWarnDlg {
  Q_OBJECT

 public:
  explicit DownloadFailurePopup(QWidget* parent = nullptr);

  void SetCauseText(const QString& text) { m_strCause = text; }
  // Where the cause line is drawn, in the popup's coordinates; empty before the skin is
  // loaded.
  QRect CauseRect() const { return m_causeRect; }

  void LoadSkin() override;

 protected:
  // Screen readers hear the cause after the message, as the popup shows it.
  void OnSkinReady() override;

 private:
  QString m_strCause;
  QRect m_causeRect;
};
