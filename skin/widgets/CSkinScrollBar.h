#pragma once

#include <QImage>
#include <QScrollBar>
#include <QTimer>

#include "skin/widgets/ScrollBarGeometry.h"
#include "skin/widgets/ScrollBarStrip.h"

// A scroll bar painted from a strip of nine picture tiles (ScrollBarStrip). It keeps
// its own scroll state and drives its parent with scroll requests: a press on an
// arrow or the track sends the part's request at once, again after 500 ms and then
// every 100 ms while held; dragging the thumb sends thumb tracking and, at the
// release, the thumb position. A horizontal bar sends only its arrows, once per press.
// A value a screen reader sets is sent as the thumb position.
class CSkinScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  static constexpr int kRepeatDelayMs = 500;
  static constexpr int kRepeatIntervalMs = 100;

  explicit CSkinScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Takes the strip, works out the tile size and makes the bar one tile thick,
  // keeping its place and length.
  void SetStripBitmap(const QImage& strip);
  // The same with the program's strip RESOURCEID in TONE (ScrollBarStrip::Load).
  void LoadStrip(int resourceId, ScrollBarTone tone = ScrollBarTone::kLight);
  QSize TileSize() const { return m_tileSize; }

  // The scroll state the bar answers from its own fields. Setting it keeps a drag's
  // tracking position.
  void SetScrollInfo(int minimum, int maximum, int page, int position, bool redraw = true);
  void SetScrollPos(int position, bool redraw = true);
  const ScrollRange& ScrollInfo() const { return m_range; }

  // The length along the bar and where its parts are now.
  int Length() const;
  ScrollBarGeometry Geometry() const;
  ScrollBarPart PressedPart() const { return m_pressedPart; }
  ScrollBarPart HoveredPart() const { return m_hoveredPart; }
  bool IsDragging() const { return m_bDragging; }
  // The period of the running repeat timer, 0 when none runs.
  int RepeatPeriod() const { return m_repeatTimer.isActive() ? m_repeatTimer.interval() : 0; }

  QSize sizeHint() const override;

 public slots:
  // One tick of the repeat timer; tests call it instead of waiting.
  void OnRepeatTimer();

 signals:
  // wParam as the platform packs it: the request in the low 16 bits, the thumb's
  // position in the high 16 bits for thumb tracking and thumb position.
  void vScrollRequested(quint32 wParam);
  void hScrollRequested(quint32 wParam);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool IsVertical() const { return orientation() == Qt::Vertical; }
  int Along(QPointF point) const;
  void SendRequest(int request, int position = 0);
  void SetHoveredPart(ScrollBarPart part);
  void StopRepeat();
  // Keeps the platform slider's own range in step, for accessibility.
  void SyncSlider();
  // A value given to the bar as a slider (by a screen reader) scrolls like the thumb.
  void OnValueSetFromOutside(int value);
  void DrawTile(class QPainter& painter, int column, int row, int from, int length) const;

  QImage m_strip;
  QSize m_tileSize;
  ScrollRange m_range;
  ScrollBarPart m_pressedPart = kScrollPartNone;
  ScrollBarPart m_hoveredPart = kScrollPartNone;
  bool m_bDragging = false;
  int m_nDragStart = 0;
  int m_nDragStartPos = 0;
  int m_nCursor = -1;  // along the bar, last seen while a part is pressed
  QTimer m_repeatTimer;
};
