/*
 * Runs a skinned warning popup whose answer is kOk or kCancel. The constructor points the picture
 * and button sections at the default popup section. OK answers kOk; Cancel, Close and a close
 * request from the bus window answer kCancel. DoModal initialises the dialog, which names it for
 * screen readers and centres it, then returns a queued answer or runs the modal loop. LoadSkin
 * paints the title and message into the normal picture before placing the buttons.
 */
#include "skin/widgets/CWarnDlg.h"

#include <QPainter>
#include <QScreen>

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/widgets/PopupAnswer.h"
#include "skin/widgets/SkinColor.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/SkinText.h"
#include "skin/widgets/WindowPlacement.h"

namespace {

const QString kPopupTitle = QStringLiteral("Tarvik WARN_DLG");

}  // namespace

CWarnDlg::CWarnDlg(QWidget* parent) : CBaseDlg(parent) {
  m_strSkinKey = skinkey::kSectionWarnDlg.toString();
  m_strSkinFolder = skinkey::kPopupFolder.toString();
  m_strButtonSection = m_strSkinKey;
  connect(&m_btnOk, &QAbstractButton::clicked, this, [this] { done(kOk); });
  connect(&m_btnCancel, &QAbstractButton::clicked, this, [this] { done(kCancel); });
  connect(&m_btnClose, &QAbstractButton::clicked, this, [this] { done(kCancel); });
  connect(&m_busWindow, &platform::BusWindow::closeRequested, this, [this] { done(kCancel); });
}

CWarnDlg::~CWarnDlg() = default;

void CWarnDlg::SetSkinKeys(const QString& pictureKey, const QString& buttonKey) {
  m_strSkinKey = pictureKey;
  // An empty BUTTONKEY makes the buttons share the picture section.
  m_strButtonSection = buttonKey.isEmpty() ? pictureKey : buttonKey;
}

QRect CWarnDlg::StatePictureArea() const {
  // The buttons may come from another section than the pictures.
  return ControlArea(m_statePictures.ButtonsDocument(), m_strButtonSection);
}

void CWarnDlg::SetTextSection(const QString& section) { m_strTextSection = section; }

void CWarnDlg::SetExtraText(const QString& text) { m_strExtraText = text; }

QString CWarnDlg::Message() const {
  return SkinText(CurrentSkinSet().Strings(), m_strTextSection, skinkey::kStrWarn) + m_strExtraText;
}

int CWarnDlg::DoModal() {
  InitDialog();
  // InitDialog runs even when a queued answer skips the modal loop, and setResult makes result()
  // agree with the returned value.
  if (const std::optional<int> answer = TakeNextPopupAnswer(Message())) {
    setResult(*answer);
    return *answer;
  }
  return exec();
}

void CWarnDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  setWindowTitle(kPopupTitle);
  // Title and message are only painted into the picture: screen readers hear the title as
  // the popup's name and the message as its description, read out with the buttons.
  // UI tools find the popup by its skin key.
  setObjectName(m_strSkinKey);
  setAccessibleName(SkinText(CurrentSkinSet().Strings(), m_strTextSection, skinkey::kStrTitle));
  setAccessibleDescription(Message());
  // OnSkinReady runs last, after centring, as the hook for subclasses.
  CentreOnParent(*this);
  OnSkinReady();
}

void CWarnDlg::OnSkinReady() {}

void CWarnDlg::DrawTexts() {
  // Without a normal picture there is nothing to paint the texts into.
  if (m_normal.isNull()) {
    return;
  }
  QPainter painter(&m_normal);
  QFont font(QStringLiteral("Noto Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(29);
  font.setWeight(QFont::Normal);
  painter.setFont(font);
  painter.setPen(ColorFromSkin(0xFFFFFF));
  // Title and message use different pens. The message is drawn from Message(), so the extra text
  // appears too.
  DrawSkinText(m_strTextSection, skinkey::kStrTitle, painter, kPopupTextFormat);
  painter.setPen(ColorFromSkin(0x565656));
  DrawSkinTextAt(m_strTextSection, skinkey::kStrWarn, painter, Message(), kPopupTextFormat);
}

void CWarnDlg::LoadSkin() {
  CBaseDlg::LoadSkin();
  // The texts go into the picture after the base class has loaded it and before the buttons are
  // made.
  DrawTexts();
  CreateSkinButton(m_btnOk, m_strButtonSection, skinkey::kButtonOk, m_statePictures, this, true,
                   CBitmapBtn::kAlignCentre, 0);
  CreateSkinButton(m_btnCancel, m_strButtonSection, skinkey::kButtonCancel, m_statePictures, this, true,
                   CBitmapBtn::kAlignCentre, 0);
  CreateSkinButton(m_btnClose, m_strButtonSection, skinkey::kButtonClose, m_statePictures, this, true,
                   CBitmapBtn::kAlignCentre, 0);
  // Only OK and Cancel take these caption colours and the pressed shift; Close keeps its defaults.
  for (CBitmapBtn* button : {&m_btnOk, &m_btnCancel}) {
    button->m_crNormal = kCaptionRed;
    button->m_crOver = 0xFFFFFF;
    button->m_bPressedShift = true;
  }
}

// Escape and other rejections answer kCancel, as Cancel and Close do.
void CWarnDlg::reject() { done(kCancel); }

void CWarnDlg::showEvent(QShowEvent* event) {
  // The bus window carries the popup's title only while the popup is shown, and an empty title
  // once it is hidden.
  m_busWindow.SetTitle(kPopupTitle);
  CBaseDlg::showEvent(event);
}

void CWarnDlg::hideEvent(QHideEvent* event) {
  m_busWindow.SetTitle(QString());
  CBaseDlg::hideEvent(event);
}
