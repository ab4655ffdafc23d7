/*
 * Paints a scroll bar from tiles of a picture strip and turns mouse and wheel input into scroll
 * requests for the parent, packed as the platform packs them. The bar keeps the scroll state in
 * m_range, set by SetScrollInfo. It mirrors that state into the QScrollBar range with signals
 * blocked, so only a value set from outside reaches OnValueSetFromOutside. On a vertical bar a
 * press either starts a thumb drag or presses a part. A drag sends tracking requests as it moves
 * and a thumb position at release; a pressed part's request is sent again by the repeat timer.
 * Geometry is worked out afresh from the length, tile size and range, and serves both hit tests
 * and painting.
 */
#include "skin/widgets/CSkinScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "skin/widgets/ScrollBarStrip.h"
#include "skin/widgets/TileSpans.h"

CSkinScrollBar::CSkinScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  // The bar takes no focus and ignores key presses further down, so keys go to the parent. Mouse
  // tracking lets moves without a button update the hovered part.
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  // Qt does not clear the background before paintEvent, because the bar paints itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setContextMenuPolicy(Qt::NoContextMenu);
  // A precise timer keeps the first delay and the repeats close to their periods.
  m_repeatTimer.setTimerType(Qt::PreciseTimer);
  connect(&m_repeatTimer, &QTimer::timeout, this, &CSkinScrollBar::OnRepeatTimer);
  // The bar keeps the slider's value in step with its own state with signals blocked,
  // so a change heard here was set from outside, by a screen reader: the list follows
  // it as it follows the thumb.
  connect(this, &QAbstractSlider::valueChanged, this, &CSkinScrollBar::OnValueSetFromOutside);
}

void CSkinScrollBar::OnValueSetFromOutside(int value) {
  // The bar's own position needs nothing, and during a drag the thumb decides the position.
  if (value == m_range.pos || m_bDragging) {
    return;
  }
  // SetScrollPos clamps the value into the range first, so the request carries the clamped
  // position, which can differ from VALUE.
  SetScrollPos(value);
  SendRequest(kScrollThumbPosition, m_range.pos);
}

void CSkinScrollBar::SetStripBitmap(const QImage& strip) {
  m_strip = strip;
  // Integer division: when the strip's sides do not divide by the column and row counts, the
  // remainder is left unused.
  m_tileSize = QSize(strip.width() / ScrollBarStrip::kColumns, strip.height() / ScrollBarStrip::kRows);
  if (IsVertical()) {
    setGeometry(x(), y(), m_tileSize.width(), height());
  } else {
    setGeometry(x(), y(), width(), m_tileSize.height());
  }
  update();
}

void CSkinScrollBar::LoadStrip(int resourceId, ScrollBarTone tone) {
  SetStripBitmap(ScrollBarStrip::Load(resourceId, tone));
}

void CSkinScrollBar::SetScrollInfo(int minimum, int maximum, int page, int position, bool redraw) {
  m_range.min = minimum;
  // A maximum below the minimum collapses to the minimum, a negative page counts as 0, and the
  // position is clamped to the last one the page allows. trackPos is not touched, so a drag in
  // progress keeps its tracking position.
  m_range.max = std::max(minimum, maximum);
  m_range.page = std::max(0, page);
  m_range.pos = std::clamp(position, m_range.min, ScrollMaxPosition(m_range));
  SyncSlider();
  if (redraw) {
    update();
  }
}

void CSkinScrollBar::SetScrollPos(int position, bool redraw) {
  SetScrollInfo(m_range.min, m_range.max, m_range.page, position, redraw);
}

void CSkinScrollBar::SyncSlider() {
  // Signals are blocked so that the setValue below is not heard as a change from outside. The
  // slider's page step is at least 1, even when the page is 0.
  const QSignalBlocker blocker(this);
  setRange(m_range.min, ScrollMaxPosition(m_range));
  setPageStep(std::max(1, m_range.page));
  setValue(m_range.pos);
}

int CSkinScrollBar::Length() const { return IsVertical() ? height() : width(); }

ScrollBarGeometry CSkinScrollBar::Geometry() const {
  const int tile = IsVertical() ? m_tileSize.height() : m_tileSize.width();
  return ComputeScrollBarGeometry(Length(), tile, m_range);
}

QSize CSkinScrollBar::sizeHint() const {
  // The hint is four tile widths long and one tile thick; a horizontal bar takes the tile height
  // as its thickness. With no strip loaded, the width counts as 1.
  const int tile = std::max(m_tileSize.width(), 1);
  return IsVertical() ? QSize(tile, 4 * tile) : QSize(4 * tile, m_tileSize.height());
}

int CSkinScrollBar::Along(QPointF point) const {
  // Truncates the coordinate along the bar to whole pixels.
  return static_cast<int>(IsVertical() ? point.y() : point.x());
}

void CSkinScrollBar::SendRequest(int request, int position) {
  // Example: request 5 at position 300 gives (300 << 16) | 5 = 19660805. Requests that carry no
  // position send 0 in the high half.
  const quint32 wParam = (static_cast<quint32>(position) << 16) | static_cast<quint32>(request);
  if (IsVertical()) {
    emit vScrollRequested(wParam);
  } else {
    emit hScrollRequested(wParam);
  }
}

void CSkinScrollBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) {
    return;
  }
  const int along = Along(event->position());
  const ScrollBarGeometry geometry = Geometry();
  const ScrollBarPart part = geometry.HitTest(along, Length());
  // A horizontal bar answers only its arrows: one request per press, with no repeat and no thumb
  // drag.
  if (!IsVertical()) {
    if (part == kScrollPartLineUp || part == kScrollPartLineDown) {
      m_pressedPart = part;
      update();
      SendRequest(part);
    }
    return;
  }
  if (part == kScrollPartThumb) {
    // The drag measures from the press point and the position there. trackPos starts at the
    // current position, so a move sends a request only if it changes the position.
    m_bDragging = true;
    m_nDragStart = along;
    m_nDragStartPos = m_range.pos;
    m_range.trackPos = m_range.pos;
    update();
    return;
  }
  if (part == kScrollPartNone) {
    return;
  }
  // For arrows and track, the part's value is sent as its request, once now and again from the
  // repeat timer.
  m_pressedPart = part;
  m_nCursor = along;
  update();
  m_repeatTimer.start(kRepeatDelayMs);
  SendRequest(part);
}

void CSkinScrollBar::OnRepeatTimer() {
  if (m_pressedPart == kScrollPartNone) {
    StopRepeat();
    return;
  }
  // The first tick comes after kRepeatDelayMs and restarts the timer at the shorter interval for
  // the ticks that follow.
  if (m_repeatTimer.interval() != kRepeatIntervalMs) {
    m_repeatTimer.start(kRepeatIntervalMs);
  }
  // The last cursor point is tested against the geometry as it is now, since earlier requests may
  // have moved the thumb. ScrollRepeatStep then chooses to send, skip this tick or stop.
  const ScrollBarPart cursorPart = Geometry().HitTest(m_nCursor, Length());
  switch (ScrollRepeatStep(m_pressedPart, cursorPart, m_range)) {
    case ScrollRepeat::kSend:
      SendRequest(m_pressedPart);
      break;
    case ScrollRepeat::kSkip:
      break;
    case ScrollRepeat::kStop:
      m_repeatTimer.stop();
      break;
  }
}

void CSkinScrollBar::mouseMoveEvent(QMouseEvent* event) {
  const int along = Along(event->position());
  if (m_bDragging) {
    // The position follows from the start position and the pixel offset since the press. A request
    // goes out only when it differs from the last one sent.
    const int position = ScrollDragPosition(m_range, Geometry(), m_nDragStartPos, along - m_nDragStart);
    if (position != m_range.trackPos) {
      m_range.trackPos = position;
      update();
      SendRequest(kScrollThumbTrack, position);
    }
    return;
  }
  // While a part is held, only the cursor is noted for the repeat timer and the hovered part stays
  // as it was.
  if (m_pressedPart != kScrollPartNone) {
    m_nCursor = along;
    return;
  }
  SetHoveredPart(Geometry().HitTest(along, Length()));
}

void CSkinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    return;
  }
  if (m_bDragging) {
    m_bDragging = false;
    // The final request carries the last tracked position, and trackPos -1 then marks that no drag
    // is tracking. m_range.pos is not changed here.
    const int position = m_range.trackPos;
    SendRequest(kScrollThumbPosition, position);
    m_range.trackPos = -1;
    update();
    return;
  }
  StopRepeat();
}

void CSkinScrollBar::StopRepeat() {
  m_repeatTimer.stop();
  // Repaints only when a part was shown pressed.
  if (m_pressedPart != kScrollPartNone) {
    m_pressedPart = kScrollPartNone;
    update();
  }
}

// By default a double click acts as a press; accepting it here means the second click of a double
// click sends no request.
void CSkinScrollBar::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CSkinScrollBar::leaveEvent(QEvent* /*event*/) { SetHoveredPart(kScrollPartNone); }

void CSkinScrollBar::SetHoveredPart(ScrollBarPart part) {
  if (part != m_hoveredPart) {
    m_hoveredPart = part;
    update();
  }
}

void CSkinScrollBar::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // One line per wheel event, whatever its size; a negative delta scrolls down. A horizontal bar
  // takes the wheel event and sends nothing.
  if (IsVertical() && delta != 0) {
    SendRequest(delta < 0 ? kScrollLineDown : kScrollLineUp);
  }
  event->accept();
}

// Ignored so that keys reach the parent.
void CSkinScrollBar::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void CSkinScrollBar::DrawTile(QPainter& painter, int column, int row, int from, int length) const {
  if (length <= 0 || m_strip.isNull()) {
    return;
  }
  // Horizontal tiles sit in the strip after the vertical ones, from column kHorizontal on.
  const int firstColumn = IsVertical() ? 0 : ScrollBarStrip::kHorizontal;
  const QRect tile = ScrollBarStrip::Tile(m_strip.size(), firstColumn + column, row);
  std::vector<CopySpan> spans;
  // ThumbSpans lays the thumb's tile over LENGTH and RepeatFill repeats the track's tile along it.
  // Each span is drawn across the full thickness of the bar.
  if (column == ScrollBarStrip::kThumb) {
    spans = ThumbSpans(IsVertical() ? tile.height() : tile.width(), length);
  } else if (column == ScrollBarStrip::kTrack) {
    spans = RepeatFill(0, IsVertical() ? tile.height() : tile.width(), 0, length);
  } else {
    // Arrows are copied whole, stretched when the bar gives them another size.
    const QRect target = IsVertical() ? QRect(0, from, width(), length) : QRect(from, 0, length, height());
    painter.drawImage(target, m_strip, tile);
    return;
  }
  for (const CopySpan& span : spans) {
    if (IsVertical()) {
      painter.drawImage(QRect(0, from + span.target, width(), span.length), m_strip,
                        QRect(tile.left(), tile.top() + span.source, tile.width(), span.length));
    } else {
      painter.drawImage(QRect(from + span.target, 0, span.length, height()), m_strip,
                        QRect(tile.left() + span.source, tile.top(), span.length, tile.height()));
    }
  }
}

void CSkinScrollBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const ScrollBarGeometry geometry = Geometry();
  const int length = Length();
  // An arrow looks pressed while held, otherwise hovered, otherwise normal.
  const auto arrowRow = [this](ScrollBarPart part) {
    if (m_pressedPart == part) {
      return ScrollBarStrip::kRowPressed;
    }
    return m_hoveredPart == part ? ScrollBarStrip::kRowHover : ScrollBarStrip::kRowNormal;
  };
  DrawTile(painter, ScrollBarStrip::kArrowUp, arrowRow(kScrollPartLineUp), 0, geometry.arrowLength);
  DrawTile(painter, ScrollBarStrip::kArrowDown, arrowRow(kScrollPartLineDown), length - geometry.arrowLength,
           geometry.arrowLength);
  // With no room for a track, only the arrows are drawn.
  if (geometry.trackLength <= 0) {
    return;
  }
  const int trackEnd = geometry.arrowLength + geometry.trackLength;
  const int thumbEnd = geometry.thumbStart + geometry.thumbLength;
  // The track is drawn in two pieces, before and after the thumb, and DrawTile skips a piece of
  // zero or negative length.
  DrawTile(painter, ScrollBarStrip::kTrack, ScrollBarStrip::kRowNormal, geometry.arrowLength,
           geometry.thumbStart - geometry.arrowLength);
  DrawTile(painter, ScrollBarStrip::kTrack, ScrollBarStrip::kRowNormal, thumbEnd, trackEnd - thumbEnd);
  const int thumbRow = m_bDragging                         ? ScrollBarStrip::kRowPressed
                       : m_hoveredPart == kScrollPartThumb ? ScrollBarStrip::kRowHover
                                                           : ScrollBarStrip::kRowNormal;
  DrawTile(painter, ScrollBarStrip::kThumb, thumbRow, geometry.thumbStart, geometry.thumbLength);
}
