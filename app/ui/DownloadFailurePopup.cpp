#include "app/ui/DownloadFailurePopup.h"

#include <QPainter>

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "skin/SkinSet.h"
#include "skin/widgets/SkinColor.h"

namespace {

// The cause is a little smaller than the message, so that the message stays the lead.
constexpr double kCauseScale = 0.88;

}  // namespace

DownloadFailurePopup::DownloadFailurePopup(QWidget* parent) : CWarnDlg(parent) {
  SetSkinKeys(skinkey::kSectionWarnDlgOk.toString(), skinkey::kSectionWarnDlgOk.toString());
  SetTextSection(skinkey::kSectionDownloadErrorDlg.toString());
}

void DownloadFailurePopup::LoadSkin() {
  CWarnDlg::LoadSkin();
  XmlTree& buttons = CurrentSkinSet().Buttons();
  const QStringView section = skinkey::kSectionDownloadErrorDlg;
  const SkinRect warn = ParseSkinRect(SkinText(buttons, section, skinkey::kStrWarn));
  if (m_strCause.isEmpty() || m_normal.isNull() || warn.right <= warn.left) {
    return;
  }
  bool ok = false;
  const int messageSize = SkinAttribute(buttons, section, skinkey::kStrWarn, skinkey::kAttrSize).toInt(&ok);
  QFont font(SkinAttribute(buttons, section, skinkey::kStrWarn, skinkey::kAttrFont));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(10, int((ok ? messageSize : 17) * kCauseScale)));
  // The message is one line centred in its rectangle: the cause starts under that line
  // and ends above the OK button.
  const int messageBottom = (warn.top + warn.bottom) / 2 + QFontMetrics(font).height() * 11 / 12;
  const int bottom = m_btnOk.geometry().isValid() && m_btnOk.geometry().top() > messageBottom
                         ? m_btnOk.geometry().top() - 4
                         : warn.bottom;
  m_causeRect = QRect(QPoint(warn.left, messageBottom), QPoint(warn.right - 1, bottom - 1));

  QPainter painter(&m_normal);
  painter.setFont(font);
  const QString colour = SkinAttribute(buttons, section, skinkey::kStrWarn, skinkey::kAttrColor);
  painter.setPen(colour.isEmpty() ? QColor(0x56, 0x56, 0x56) : ColorFromSkin(colour.toUInt()));
  // Two lines at most; what does not fit ends in an ellipsis rather than under the button.
  const QFontMetrics metrics(font);
  QString shown = m_strCause;
  if (metrics.boundingRect(m_causeRect, Qt::TextWordWrap, shown).height() > m_causeRect.height()) {
    shown =
        metrics.elidedText(shown, Qt::ElideRight, m_causeRect.width() * 2 - metrics.averageCharWidth() * 4);
  }
  painter.drawText(m_causeRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
}

void DownloadFailurePopup::OnSkinReady() {
  if (!m_strCause.isEmpty()) {
    setAccessibleDescription(accessibleDescription() + u'\n' + m_strCause);
  }
}
