/*
 * Draws one row of a list, or one device tile, on top of the image button. paintEvent takes a look
 * from ChooseListLook for the button's current state and draws the row picture into an off-screen
 * image made at the screen's pixel density. It then hands over to DrawRow (icon and caption) or,
 * when m_nRichMode is non-zero, to DrawTile (the owner record's picture, second text, marker and
 * caption). The setters store their values and ask for a repaint. Wheel turns become
 * scrollRequested signals, one per notch. In rich mode a left press on the marker area first emits
 * the command with the right-button code.
 */
#include "skin/widgets/CBitmapListBtn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "skin/widgets/ListIcons.h"
#include "skin/widgets/ScrollBarGeometry.h"
#include "skin/widgets/SkinColor.h"
#include "skin/widgets/SkinPictures.h"

namespace {

// The device picture's area in a tile: 10 px in from the top left, 20 px in from the
// right and 30 px up from the bottom, where the caption band is.
constexpr int kTileMargin = 10;
constexpr int kTileCaptionBand = 30;

}  // namespace

// In toggle mode disabled is tested first, so a disabled row never shows as checked. Checked then
// wins over hover and pressed.
CBitmapListBtn::Look CBitmapListBtn::ChooseListLook(const State& s) {
  if (s.toggleMode) {
    if (s.disabled) return {Picture::Disable, Colour::Disabled};
    if (s.checked) return {Picture::Down, Colour::Down};
    if (s.hover) return {Picture::Over, Colour::Over};
    if (s.pressed) return {Picture::Down, Colour::Down};
    return {Picture::Normal, Colour::Normal};
  }
  // In normal mode disabled is tested last, so a disabled row that is checked, pressed or hovered
  // still draws that look. A checked row pairs the Down picture with the Over colour.
  if (s.checked) return {Picture::Down, Colour::Over};
  if (s.pressed) return {Picture::Down, Colour::Down};
  if (s.hover) return {Picture::Over, Colour::Over};
  if (s.disabled) return {Picture::Disable, Colour::Disabled};
  return {Picture::Normal, Colour::Normal};
}

CBitmapListBtn::CBitmapListBtn(QWidget* parent) : CBitmapBtn(parent) {}

// Only the number is tracked here, and a new number repaints. The text and the indent go to the
// image button with the indent always counted from the left.
void CBitmapListBtn::SetCaption(const QString& text, int indent, int number) {
  if (number != m_nNumber) {
    m_nNumber = number;
    update();
  }
  CBitmapBtn::SetCaption(text, indent, true);
}

// The row repaints only when the resource or the position changed. DrawRow treats resource 0 as no
// icon.
void CBitmapListBtn::SetIcon(int resourceId, int x, int y) {
  if (resourceId != m_nIcon || x != m_nIconX || y != m_nIconY) {
    m_nIcon = resourceId;
    m_nIconX = x;
    m_nIconY = y;
    update();
  }
}

// From here on, DrawRow and DrawTile draw the caption in RECT and ignore the icon shift and the
// indent. Nothing in this file turns m_bCustomRect off again.
void CBitmapListBtn::SetCustomCaptionRect(const QRect& rect) {
  m_bCustomRect = true;
  m_rcCaption = rect;
  update();
}

void CBitmapListBtn::SetSecondText(const QString& text, const QRect& rect, int fontHeight) {
  m_strSecondText = text;
  m_rcSecondText = rect;
  m_nSecondFontHeight = fontHeight;
  update();
}

void CBitmapListBtn::SetMarker(const QImage& normal, const QImage& active, const QImage& inactive,
                               const QRect& cut, QPoint position) {
  // The order is fixed: index 0 is for active and flagged records, 1 for active ones and 2 for
  // inactive ones. DrawTile picks by that order.
  m_markers = {CutPicture(normal, cut), CutPicture(active, cut), CutPicture(inactive, cut)};
  m_ptMarker = position;
  update();
}

void CBitmapListBtn::paintEvent(QPaintEvent* /*event*/) {
  const Look look = ChooseListLook(CurrentState());
  // Drawn into a picture of the row first, then copied in one piece. The picture has
  // the screen's pixels, so high-density row pictures and the caption stay sharp.
  const qreal ratio = devicePixelRatioF();
  // The image is sized in device pixels: a 200 x 24 row at ratio 1.5 gives a 300 x 36 image that
  // paints at 200 x 24.
  QImage row(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  row.setDevicePixelRatio(ratio);
  row.fill(Qt::transparent);
  {
    QPainter painter(&row);
    // With m_bDrawPicture off, only the icon and the text are drawn, over a transparent
    // background.
    if (m_bDrawPicture) {
      painter.drawImage(0, 0, PictureOf(look.picture));
    }
    if (m_nRichMode != 0) {
      DrawTile(painter, CaptionColour(look.colour));
    } else {
      DrawRow(painter, CaptionColour(look.colour));
    }
  }
  QPainter(this).drawImage(0, 0, row);
}

// The icon is drawn at its own position. Only an icon at x 0 pushes the caption's left edge right
// by the icon's width, so the sub-item arrow set at the right edge does not move the caption. The
// icon is drawn even when the caption is empty.
void CBitmapListBtn::DrawRow(QPainter& painter, const QColor& colour) {
  QRect rect = this->rect();
  if (m_nIcon != 0) {
    const QImage icon = ListIconPicture(m_nIcon);
    painter.drawImage(m_nIconX, m_nIconY, icon);
    if (m_nIconX == 0) {
      rect.setLeft(rect.left() + icon.width());
    }
  }
  if (m_strCaption.isEmpty()) {
    return;
  }
  rect.setLeft(rect.left() + m_nIndent);
  DrawCaption(painter, m_bCustomRect ? m_rcCaption : rect, CaptionFont(m_nCharWidth), colour);
}

void CBitmapListBtn::DrawTile(QPainter& painter, const QColor& colour) {
  // Without a reader, or without user data, the record is empty. The tile then draws no picture
  // and treats the record as inactive, which gives the disabled text colour and marker 2.
  const TileRecord record = m_tileReader && m_pUserData != nullptr ? m_tileReader(m_pUserData) : TileRecord{};
  if (!record.picture.isNull()) {
    const QRect area(kTileMargin, kTileMargin, width() - 3 * kTileMargin, height() - 4 * kTileMargin);
    // The picture is only ever scaled down. Example: 180 x 60 into a 90 x 60 area gives a ratio of
    // 2, so it shows at 90 x 30, centred in the area. A smaller picture keeps its own size.
    const double ratio = std::max(static_cast<double>(record.picture.width()) / area.width(),
                                  static_cast<double>(record.picture.height()) / area.height());
    QSize shown = record.picture.size();
    if (ratio > 1.0) {
      shown = QSize(static_cast<int>(record.picture.width() / ratio),
                    static_cast<int>(record.picture.height() / ratio));
    }
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, record.picture);
  }
  if (!m_strSecondText.isEmpty()) {
    QFont font = CaptionFont(m_nCharWidth);
    font.setPixelSize(std::max(1, m_nSecondFontHeight));
    // Active and flagged records use the over colour, inactive ones the disabled colour, and other
    // active ones the normal colour.
    const quint32 value = record.active && record.flagged ? m_crOver
                          : !record.active                ? m_crDisabled
                                                          : m_crNormal;
    painter.setFont(font);
    painter.setPen(ColorFromSkin(value));
    const QString shown =
        QFontMetrics(font).elidedText(m_strSecondText, Qt::ElideRight, m_rcSecondText.width());
    painter.drawText(m_rcSecondText, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  const QImage& marker = m_markers[record.active && record.flagged ? 0 : record.active ? 1 : 2];
  if (!marker.isNull()) {
    // The marker uses only the x of m_ptMarker. It is centred vertically on the second text
    // rectangle.
    painter.drawImage(m_ptMarker.x(), m_rcSecondText.top() + (m_rcSecondText.height() - marker.height()) / 2,
                      marker);
  }
  if (m_strCaption.isEmpty()) {
    return;
  }
  QRect rect = this->rect();
  // The caption starts at the indent. With a picture it moves 10 px further left and down into the
  // bottom band: an indent of 12 gives a left edge of 2, and the top goes to height - 30.
  rect.setLeft(m_nIndent);
  if (!record.picture.isNull()) {
    rect.setLeft(rect.left() - kTileMargin);
    rect.setTop(height() - kTileCaptionBand);
  }
  DrawCaption(painter, m_bCustomRect ? m_rcCaption : rect, CaptionFont(m_nCharWidth), colour);
}

QRect CBitmapListBtn::MarkerHitRect() const {
  const QImage& marker = m_markers[0];
  // The hit area is the first marker's size placed at m_ptMarker, joined with the second text
  // rectangle.
  return QRect(m_ptMarker, marker.size()).united(m_rcSecondText);
}

void CBitmapListBtn::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta != 0) {
    // One line per notch; a high-resolution wheel's smaller steps count as one.
    const int notches = std::max(1, std::abs(delta) / 120);
    for (int i = 0; i < notches; ++i) {
      emit scrollRequested(delta < 0 ? kScrollLineDown : kScrollLineUp);
    }
  }
  // The event is accepted even at zero delta, so the wheel never reaches the parent widget.
  event->accept();
}

void CBitmapListBtn::mousePressEvent(QMouseEvent* event) {
  if (m_nRichMode != 0 && event->button() == Qt::LeftButton &&
      MarkerHitRect().contains(event->position().toPoint())) {
    // The marker report comes first. The same press then still goes to the image button's own
    // press handling.
    emit command((kRightButtonCode << 16) | m_nId);
  }
  CBitmapBtn::mousePressEvent(event);
}

void CBitmapListBtn::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // doubleClicked is emitted before the image button handles the double click.
    emit doubleClicked();
  }
  CBitmapBtn::mouseDoubleClickEvent(event);
}
