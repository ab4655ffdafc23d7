/*
 * A skinned horizontal slider that paints a background picture, a fill picture cut to the current
 * value, and a thumb picture placed by SliderThumbX from the range and value. A left-button drag
 * emits valuePicked with the value under the cursor but does not move the slider: the shown value
 * changes only through SetValue. ValueAt works from the place given to SetPlace, so that call has
 * to come before a drag. CreateSkinSlider builds one in an owner from a skin entry, cutting both
 * pictures at the entry's place shifted by the pictures' offsets.
 */
#include "skin/widgets/CPngHSliderBar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "skin/SkinLookup.h"
#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/StatePictures.h"

CPngHSliderBar::CPngHSliderBar(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPngHSliderBar::SetValue(int value) {
  // The upper bound is at least the minimum, which keeps clamp's lo <= hi rule. Listeners hear
  // only of a real change.
  value = std::clamp(value, m_range.min, std::max(m_range.min, m_range.max));
  if (value != m_nValue) {
    m_nValue = value;
    update();
    NotifyValueChanged(this, value);
  }
}

void CPngHSliderBar::SetRange(int minimum, int maximum) {
  // An inverted pair collapses to a single value: SetRange(10, 5) gives 10 ... 10, and the value
  // is clamped into it.
  m_range = SliderRange{minimum, std::max(minimum, maximum)};
  m_nValue = std::clamp(m_nValue, m_range.min, m_range.max);
  update();
}

void CPngHSliderBar::SetPictures(const QImage& background, const QImage& fill) {
  m_background = background;
  m_fill = fill;
  update();
}

void CPngHSliderBar::SetThumbImages(const QImage& normal, const QImage& hover, const QImage& disabled) {
  m_thumbNormal = normal;
  m_thumbHover = hover;
  m_thumbDisabled = disabled;
  update();
}

void CPngHSliderBar::SetPlace(const SkinRect& place) {
  m_place = place;
  setGeometry(ToQRect(place));
}

QRect CPngHSliderBar::ThumbRect() const {
  if (m_thumbNormal.isNull()) {
    return {};
  }
  const int x = SliderThumbX(width(), ThumbWidth(), m_range, m_nValue);
  // The thumb hugs either the top edge or the bottom edge of the slider.
  const int y = m_bThumbAtTop ? 0 : height() - m_thumbNormal.height();
  return QRect(QPoint(x, y), m_thumbNormal.size());
}

int CPngHSliderBar::ValueAt(QPointF point) const {
  // The arithmetic works in the owner's coordinates, where the slider spans its place.
  const int x = static_cast<int>(point.x()) + m_place.left;
  return SliderValueAt(x, m_place.left, m_place.left + width(), ThumbWidth(), m_range);
}

void CPngHSliderBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // A disabled slider with its own picture shows only that picture, stretched over the whole
  // widget.
  if (isEnabled() || m_disabled.isNull()) {
    painter.drawImage(0, 0, m_background);
    const int fill = SliderFillWidth(width(), ThumbWidth(), m_range, m_nValue);
    if (fill > 0) {  // an empty source rectangle would mean the whole picture
      // The source in the picture's own pixels: one cut from a high-density window has more.
      const qreal ratio = m_fill.devicePixelRatio();
      // For example, with ratio 2 and fill 50 the source is 100 pixels wide, painted over 50
      // logical pixels.
      painter.drawImage(QRectF(0, 0, fill, m_fill.height() / ratio), m_fill,
                        QRectF(0, 0, fill * ratio, m_fill.height()));
    }
  } else {
    painter.drawImage(rect(), m_disabled);
  }
  if (!m_thumbNormal.isNull()) {
    // Disabled wins over hover, and hover wins over normal; each falls back when its picture is
    // empty.
    const QImage& thumb = !isEnabled() && !m_thumbDisabled.isNull() ? m_thumbDisabled
                          : m_bHover && !m_thumbHover.isNull()      ? m_thumbHover
                                                                    : m_thumbNormal;
    painter.drawImage(ThumbRect().topLeft(), thumb);
  }
}

void CPngHSliderBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  setFocus(Qt::MouseFocusReason);
  // A press only starts the drag; no value is picked until a move or the release.
  m_bDragging = true;
}

void CPngHSliderBar::mouseMoveEvent(QMouseEvent* event) {
  SetHover(ThumbRect().contains(event->position().toPoint()));
  if (m_bDragging) {
    const int value = ValueAt(event->position());
    if (value != m_nValue) {
      // m_nValue stays as it is here, so each move can emit the same value again until the owner
      // calls SetValue.
      emit valuePicked(value, kControlId);
    }
  }
}

void CPngHSliderBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_bDragging) {
    return;
  }
  m_bDragging = false;
  // The release always emits, even when the value is unchanged.
  emit valuePicked(ValueAt(event->position()), kControlId);
}

void CPngHSliderBar::leaveEvent(QEvent* /*event*/) { SetHover(false); }

void CPngHSliderBar::SetHover(bool hover) {
  if (hover != m_bHover) {
    m_bHover = hover;
    update();
  }
}

void CPngHSliderBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // Repaints so the disabled pictures appear or go.
    update();
  }
  QWidget::changeEvent(event);
}

SkinRect CreateSkinSlider(CPngHSliderBar& slider, QWidget* owner, const StatePictures& pictures,
                          QStringView section, QStringView key) {
  // The caller gets the entry without the offsets; only the slider's place is shifted.
  const SkinRect entry = ParseSkinRect(SkinText(pictures.ButtonsDocument(), section, key));
  SkinRect place = entry;
  place.left += pictures.nOffsetX;
  place.right += pictures.nOffsetX;
  place.top += pictures.nOffsetY;
  place.bottom += pictures.nOffsetY;
  slider.SetThumbAtTop(true);
  slider.setParent(owner);
  // Screen readers find its name under its key.
  slider.setObjectName(key.toString());
  slider.SetPlace(place);
  const QRect cut = ToQRect(place);
  // A missing picture leaves that layer empty; the down picture serves as the fill.
  slider.SetPictures(pictures.normal != nullptr ? CutPicture(*pictures.normal, cut) : QImage(),
                     pictures.down != nullptr ? CutPicture(*pictures.down, cut) : QImage());
  slider.SetRange(0, 100);
  slider.show();
  return entry;
}
