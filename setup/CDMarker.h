#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// The installer's skinned progress bar: the background strip with the fill strip
// drawn over it from the left edge up to the position, and an optional knob at the
// fill's edge. Both strips are cut from full-window pictures at the bar's place.
class CDMarker : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kControlId = 30001;
  static constexpr int kKnobWidth = 10;
  static constexpr int kKnobHeight = 12;

  explicit CDMarker(QWidget* parent = nullptr);

  // Places the bar at RECT of its parent (parent coordinates), range 0..10, position 0.
  void Create(const QRect& rect);
  // Cuts the strips out of the two full-window pictures at the bar's place.
  void SetPictures(const QImage& background, const QImage& fill);
  void SetKnob(const QImage& knob) { m_knob = knob; }
  // The range; callers keep MAXIMUM above MINIMUM (a smaller one is raised to it + 1).
  void SetRange(int minimum, int maximum);
  // A value outside the range shows the minimum. Repaints at once.
  void SetPosition(int value);

  int Minimum() const { return m_nMin; }
  int Maximum() const { return m_nMax; }
  int Position() const { return m_nPos; }
  // The width of the fill for the current position.
  int FillWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int m_nMin = 0;
  int m_nMax = 10;
  int m_nPos = 0;
  QImage m_background;
  QImage m_fill;
  QImage m_knob;
};
