#include "skin/widgets/CLoadingDlg.h"

#include <QPainter>

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/WindowPlacement.h"

namespace {

const QString kPopupTitle = QStringLiteral("Tarvik WARN_DLG");

}  // namespace

CLoadingDlg::CLoadingDlg(QWidget* parent) : CBaseDlg(parent) {
  m_strSkinKey = skinkey::kSectionLoadKeyboard.toString();
  m_strSkinFolder = skinkey::kPopupFolder.toString();
  setWindowFlag(Qt::WindowStaysOnTopHint);
  m_jobTimer.setSingleShot(true);
  m_jobTimer.setInterval(kJobTimerMs);
  connect(&m_jobTimer, &QTimer::timeout, this, &CLoadingDlg::RunJob);
  connect(&m_busWindow, &platform::BusWindow::closeRequested, this, [this] { done(2); });
}

CLoadingDlg::~CLoadingDlg() = default;

void CLoadingDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  setWindowTitle(kPopupTitle);
  // Screen readers find its name under ACCESSIBLE/<skin key>, and its progress as its value.
  setObjectName(m_strSkinKey);
  const QString normal = SkinText(CurrentSkinSet().Skins(), m_strSkinKey, skinkey::kNormal);
  m_bPerResolution = !normal.isEmpty() && CurrentSkinSet().PicturePath(m_strSkinFolder, normal) !=
                                              CurrentSkinSet().PictureFolder(m_strSkinFolder) + normal;
  const QString bar = SkinText(CurrentSkinSet().Skins(), m_strSkinKey, skinkey::kOver);
  if (!bar.isEmpty()) {
    LoadSkinPicture(CurrentSkinSet().PicturePath(m_strSkinFolder, bar), m_bar, nullptr, devicePixelRatioF());
  }
  CentreOnParent(*this);
  // Nothing shows before the job reports its first progress.
  setFixedSize(0, 0);
  m_jobTimer.start();
}

int CLoadingDlg::DoModal() { return exec(); }

int CLoadingDlg::BandTop() const {
  // A picture drawn for one resolution has the band in proportion to its height; a
  // skin's one picture for every resolution has it at the fixed row.
  if (!m_bPerResolution || m_normal.isNull()) {
    return kBandTop;
  }
  return qRound(double(kBandTop) * LogicalSize(m_normal).height() / kPictureHeight);
}

void CLoadingDlg::RunJob() {
  const int result = m_pJob != nullptr ? m_pJob->Run(*this) : 1;
  QTimer::singleShot(2 * kCloseWaitMs, this, [this, result] { done(result != 0 ? 2 : 1); });
}

void CLoadingDlg::SetProgress(int percent) {
  const QSize size = LogicalSize(m_bar.isNull() ? m_normal : m_bar);
  if (this->size() != size) {
    setFixedSize(size);
  }
  if (percent == m_nProgress) {
    return;
  }
  m_nProgress = percent;
  NotifyValueChanged(this, percent);
  // The job runs on the UI thread, so the band is painted now, not later.
  const int top = BandTop();
  repaint(QRect(0, top, width(), qMax(0, height() - top)));
}

void CLoadingDlg::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(0, 0, m_normal);
  const int band = width() * qBound(0, m_nProgress, 100) / 100;
  const int top = BandTop();
  const QRect rect(0, top, band, qMax(0, height() - top));
  if (!m_bar.isNull() && !rect.isEmpty()) {
    DrawPicturePart(painter, m_bar, rect);
  }
}

void CLoadingDlg::showEvent(QShowEvent* event) {
  m_busWindow.SetTitle(kPopupTitle);
  CBaseDlg::showEvent(event);
}

void CLoadingDlg::hideEvent(QHideEvent* event) {
  m_busWindow.SetTitle(QString());
  CBaseDlg::hideEvent(event);
}
