#pragma once

#include <QImage>
#include <QStringView>
#include <QWidget>

#include "skin/SkinRect.h"
#include "skin/widgets/SliderArithmetic.h"

struct StatePictures;

// A horizontal bar whose filled part shows a value from 0 to 100: the device panel's
// progress bar. It also lets the user pick a value with the mouse and reports it to
// its owner. Background and fill are cut from the owner's normal and down pictures.
// Screen readers hear it as a progress bar with its value.
class CPngHSliderBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kControlId = 1005;
  // The message a picked value is reported with (wParam = value, lParam = kControlId).
  static constexpr quint32 kValuePickedMessage = 0x0470;

  explicit CPngHSliderBar(QWidget* parent = nullptr);

  // The value; the owner sets it to show progress. Kept within the range.
  void SetValue(int value);
  int Value() const { return m_nValue; }
  void SetRange(int minimum, int maximum);
  SliderRange Range() const { return m_range; }

  void SetPictures(const QImage& background, const QImage& fill);
  // Optional: shown over the whole bar while it is disabled.
  void SetDisabledPicture(const QImage& picture) { m_disabled = picture; }
  // Optional thumb images; without them the fill alone shows the value.
  void SetThumbImages(const QImage& normal, const QImage& hover, const QImage& disabled);
  void SetThumbAtTop(bool atTop) { m_bThumbAtTop = atTop; }

  // The slider's place in its owner's client area (left, top, right, bottom).
  const SkinRect& Place() const { return m_place; }
  void SetPlace(const SkinRect& place);

  bool IsDragging() const { return m_bDragging; }
  bool IsHovered() const { return m_bHover; }

 signals:
  // A value picked with the mouse, with the control id, as the owner is told of it.
  void valuePicked(int value, int controlId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int ThumbWidth() const { return m_thumbNormal.width(); }
  QRect ThumbRect() const;
  // The value under the cursor at POINT (in the slider's own coordinates).
  int ValueAt(QPointF point) const;
  void SetHover(bool hover);

  SkinRect m_place;
  SliderRange m_range;
  int m_nValue = 0;
  QImage m_background;
  QImage m_fill;
  QImage m_disabled;
  QImage m_thumbNormal;
  QImage m_thumbHover;
  QImage m_thumbDisabled;
  bool m_bThumbAtTop = false;
  bool m_bHover = false;
  bool m_bDragging = false;
};

// Creates SLIDER under OWNER at the buttons-document entry SECTION/KEY: the entry's
// rectangle (moved by the pictures' offsets) is its place, its background is cut
// from the owner's normal picture and its fill from the owner's down picture there,
// the thumb sits at the top and the range is 0 to 100. Returns the entry's rectangle.
SkinRect CreateSkinSlider(CPngHSliderBar& slider, QWidget* owner, const StatePictures& pictures,
                          QStringView section, QStringView key);
