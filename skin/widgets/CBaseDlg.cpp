#include "skin/widgets/CBaseDlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <future>
#include <utility>
#include <vector>

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/widgets/ModalDimmer.h"
#include "skin/widgets/PopupAnswer.h"
#include "skin/widgets/SkinPictures.h"

namespace {

bool IsSwallowedKey(int key) {
  return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F1;
}

}  // namespace

CBaseDlg::CBaseDlg(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint),
      m_strSkinKey(skinkey::kSectionMain.toString()) {
  // The skin picture covers every pixel: nothing needs clearing before a paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setWindowIcon(QApplication::windowIcon());
  // Keys aimed at the controls pass here first, so Escape and Enter never reach
  // the dialog's own handling through a control.
  qApp->installEventFilter(this);
}

CBaseDlg::~CBaseDlg() {
  qApp->removeEventFilter(this);
  delete m_pDimmer;
}

bool CBaseDlg::CreateChild(QWidget* parent, int templateId) {
  m_nTemplateId = templateId;
  setParent(parent, Qt::Widget);
  InitDialog();
  move(0, 0);
  show();
  return true;
}

void CBaseDlg::InitDialog() {
  if (m_bInitialised) {
    return;
  }
  m_bInitialised = true;
  OnInitDialog();
}

void CBaseDlg::OnInitDialog() {
  LoadSkin();
  ReleaseStatePictures();
}

void CBaseDlg::setVisible(bool visible) {
  if (visible) {
    InitDialog();
    if (isModal() && m_pDimmer == nullptr && parentWidget() != nullptr && isWindow()) {
      m_pDimmer = new ModalDimmer(parentWidget()->window());
    }
  }
  QDialog::setVisible(visible);
  if (!visible) {
    delete m_pDimmer;
  }
}

bool CBaseDlg::LoadPicture(QStringView key, QImage& picture, QSize* size, qreal devicePixelRatio) {
  const QString name = SkinText(CurrentSkinSet().Skins(), m_strSkinKey, key);
  if (name.isEmpty()) {
    return false;
  }
  return LoadSkinPicture(CurrentSkinSet().PicturePath(m_strSkinFolder, name), picture, size,
                         devicePixelRatio);
}

void CBaseDlg::ApplyMask() {
  if (SkinText(CurrentSkinSet().Skins(), m_strSkinKey, skinkey::kMask).isEmpty()) {
    return;
  }
  QImage mask;
  LoadPicture(skinkey::kMask, mask);
  const QRegion region = RegionFromMask(mask);
  if (region.isEmpty()) {
    ShowSkinMessage(this, QStringLiteral("error"));
    return;
  }
  ShapeWindow(*this, region);
}

void CBaseDlg::LoadSkin() {
  // First, since a broken mask opens a message box whose event loop must not meet
  // pictures still being written.
  ApplyMask();
  // The pictures of a high-density screen where the skin has them; the shape and every
  // rectangle stay those of the plain pictures.
  const qreal density = devicePixelRatioF();
  // Controls are cut from the hover, pressed and disabled pictures only where they lie,
  // so only that part of them is decoded: for most windows a band at the top, a fraction
  // of a window-sized picture (four times the pixels on a high-density screen).
  const QRect controls = StatePictureArea();
  // They decode on other threads while this one decodes the normal picture. Their paths
  // are looked up here, since the skin documents are this thread's.
  std::vector<std::future<void>> stateDecodes;
  for (const auto& [key, picture] : {std::pair<QStringView, QImage*>{skinkey::kOver, &m_over},
                                     {skinkey::kDown, &m_down},
                                     {skinkey::kDisable, &m_disable}}) {
    const QString name = SkinText(CurrentSkinSet().Skins(), m_strSkinKey, key);
    if (name.isEmpty() || controls.isEmpty()) {
      continue;
    }
    stateDecodes.push_back(std::async(
        std::launch::async, [path = CurrentSkinSet().PicturePath(m_strSkinFolder, name), picture, controls,
                             density] { LoadSkinPicturePart(path, controls, *picture, density); }));
  }
  QSize size;
  if (LoadPicture(skinkey::kNormal, m_normal, &size, density)) {
    move(0, 0);
    setFixedSize(size);
    update();
  }
  for (auto& decoding : stateDecodes) {
    decoding.wait();
  }
  m_statePictures.normal = &m_normal;
  m_statePictures.over = &m_over;
  m_statePictures.down = &m_down;
  m_statePictures.disable = &m_disable;
}

QRect CBaseDlg::StatePictureArea() const {
  // Reaching from the corner, the area also holds every control's pictures where each
  // control has its own at the top-left corner.
  const QRect area = ControlArea(m_statePictures.ButtonsDocument(), m_strSkinKey);
  if (area.isEmpty()) {
    return {};
  }
  return QRect(QPoint(0, 0), area.bottomRight() + QPoint(m_statePictures.nOffsetX, m_statePictures.nOffsetY));
}

void CBaseDlg::ReleaseStatePictures() {
  m_over = QImage();
  m_down = QImage();
  m_disable = QImage();
}

void CBaseDlg::PaintOverlay(QPainter& /*painter*/) {}

void CBaseDlg::paintEvent(QPaintEvent* /*event*/) {
  // Qt paints into the window's back buffer and shows it in one block, so drawing
  // straight onto the widget does not flicker.
  QPainter painter(this);
  PaintShaped(painter, *this, m_normal);
  PaintOverlay(painter);
}

QWidget* CBaseDlg::DragTarget() {
  if (m_nTemplateId == kOwnTemplateId || parentWidget() == nullptr) {
    return window();
  }
  return parentWidget()->window();
}

void CBaseDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QWidget* target = DragTarget();
    // The window manager moves the window when it can; otherwise we follow the
    // mouse ourselves.
    QWindow* handle = target->windowHandle();
    m_bManualDrag = handle == nullptr || !handle->startSystemMove();
    m_ptDragOffset = event->globalPosition().toPoint() - target->pos();
  }
  QDialog::mousePressEvent(event);
}

void CBaseDlg::mouseMoveEvent(QMouseEvent* event) {
  if (m_bManualDrag && (event->buttons() & Qt::LeftButton)) {
    DragTarget()->move(event->globalPosition().toPoint() - m_ptDragOffset);
  }
  QDialog::mouseMoveEvent(event);
}

void CBaseDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_bManualDrag = false;
  }
  QDialog::mouseReleaseEvent(event);
}

void CBaseDlg::keyPressEvent(QKeyEvent* event) {
  if (IsSwallowedKey(event->key())) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool CBaseDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && (widget == this || isAncestorOf(widget)) &&
        IsSwallowedKey(static_cast<QKeyEvent*>(event)->key())) {
      event->accept();
      return event->type() == QEvent::KeyPress;
    }
  }
  return QDialog::eventFilter(watched, event);
}
