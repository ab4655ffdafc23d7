#include "skin-data/PicturePainter.h"

#include "skin/SkinKeys.h"

#include "skin-data/SkinPalette.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace skindata {

namespace {

using namespace palette;

// A picture of SIZE at DENSITY pixels per unit; painters on it work in units.
QImage Canvas(QSize size, QColor fill, int density) {
  QImage image(size * density, QImage::Format_RGB32);
  image.setDevicePixelRatio(density);
  image.fill(fill);
  return image;
}

void Prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::NoPen);
}

void FillRound(QPainter& painter, const QRectF& rect, double radius, QColor fill, QColor line = QColor(),
               double lineWidth = 1.0) {
  painter.save();
  if (line.isValid()) {
    painter.setPen(QPen(line, lineWidth));
  } else {
    painter.setPen(Qt::NoPen);
  }
  painter.setBrush(fill);
  const double inset = line.isValid() ? lineWidth / 2 : 0;
  painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
  painter.restore();
}

// The popups' shape: a rectangle with rounded corners of this radius; the message
// popups' dark header band (their title's height). Both at the 960x540 scale.
constexpr double kPopupCornerRadius = 12;
constexpr int kPopupHeaderHeight = 64;

// A mask: black inside a rounded rectangle, white outside, drawn without smoothing.
QImage RoundedMask(QSize size, double radius, int whiteTop = 0) {
  QImage mask(size, QImage::Format_RGB32);
  mask.fill(Qt::white);
  QPainter painter(&mask);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
  if (whiteTop > 0) {
    painter.fillRect(QRect(0, 0, size.width(), whiteTop), Qt::white);
  }
  return mask;
}

QRectF Scaled(const QRect& rect, double scale) { return QRectF(ScaleRect(rect, scale)); }

void DrawCross(QPainter& painter, const QRectF& rect, QColor color, double scale) {
  const QPointF c = rect.center();
  const double d = 5.5 * scale;
  painter.save();
  painter.setPen(QPen(color, 1.8 * scale, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
  painter.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
  painter.restore();
}

void DrawChevron(QPainter& painter, QPointF centre, double size, QColor color, double angle, double width) {
  painter.save();
  painter.translate(centre);
  painter.rotate(angle);
  painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(-size, -size / 2);
  path.lineTo(0, size / 2);
  path.lineTo(size, -size / 2);
  painter.drawPath(path);
  painter.restore();
}

// A mouse seen from above, filling rect: a body narrower at the front, two buttons
// split by the wheel, and a light edge along its left side.
void DrawMouse(QPainter& painter, const QRectF& rect, QColor body, QColor detail) {
  const double w = std::min(rect.width(), rect.height() * 0.62);
  const double h = w / 0.62;
  const double left = rect.center().x() - w / 2;
  const double top = rect.center().y() - h / 2;
  auto at = [&](double x, double y) { return QPointF(left + x * w, top + y * h); };
  QPainterPath shape;
  shape.moveTo(at(0.5, 0));
  shape.cubicTo(at(0.86, 0), at(0.96, 0.2), at(0.98, 0.42));
  shape.cubicTo(at(1.02, 0.78), at(0.84, 1), at(0.5, 1));
  shape.cubicTo(at(0.16, 1), at(-0.02, 0.78), at(0.02, 0.42));
  shape.cubicTo(at(0.04, 0.2), at(0.14, 0), at(0.5, 0));
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(body);
  painter.drawPath(shape);
  painter.setClipPath(shape);
  painter.setBrush(body.lighter(112));
  painter.drawEllipse(QRectF(at(-0.3, 0.1), QSizeF(w * 0.42, h * 0.95)));
  painter.setClipping(false);
  painter.setPen(QPen(detail, std::max(1.0, w * 0.025)));
  painter.drawLine(at(0.5, 0.02), at(0.5, 0.36));
  QPainterPath split;
  split.moveTo(at(0.05, 0.4));
  split.quadTo(at(0.5, 0.46), at(0.95, 0.4));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(split);
  painter.setPen(Qt::NoPen);
  painter.setBrush(detail);
  painter.drawRoundedRect(QRectF(at(0.44, 0.1), QSizeF(w * 0.12, h * 0.15)), w * 0.06, w * 0.06);
  painter.restore();
}

// A keyboard seen from above, filling the width of rect.
void DrawKeyboard(QPainter& painter, const QRectF& rect, QColor body, QColor keys) {
  const double w = std::min(rect.width(), rect.height() * 2.9);
  const double h = w / 2.9;
  const QRectF shape(rect.center().x() - w / 2, rect.center().y() - h / 2, w, h);
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(body);
  painter.drawRoundedRect(shape, h * 0.1, h * 0.1);
  painter.setBrush(keys);
  const int columns = 14;
  const int rows = 5;
  const double pad = h * 0.09;
  const double kw = (w - 2 * pad) / columns;
  const double kh = (h - 2 * pad) / rows;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      double left = shape.left() + pad + column * kw;
      double width = kw;
      if (row == rows - 1 && column >= 4 && column <= 9) {
        if (column != 4) {
          continue;  // the space bar spans six keys
        }
        width = 6 * kw;
      }
      painter.drawRoundedRect(
          QRectF(left + kw * 0.1, shape.top() + pad + row * kh + kh * 0.1, width - kw * 0.2, kh * 0.8),
          kw * 0.12, kw * 0.12);
    }
  }
  painter.restore();
}

void DrawGear(QPainter& painter, const QRectF& rect, QColor color) {
  painter.save();
  painter.translate(rect.center());
  const double r = std::min(rect.width(), rect.height()) / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  for (int tooth = 0; tooth < 8; ++tooth) {
    painter.save();
    painter.rotate(tooth * 45.0);
    painter.drawRoundedRect(QRectF(-r * 0.17, -r * 0.98, r * 0.34, r * 0.5), r * 0.06, r * 0.06);
    painter.restore();
  }
  QPainterPath ring;
  ring.addEllipse(QPointF(0, 0), r * 0.7, r * 0.7);
  ring.addEllipse(QPointF(0, 0), r * 0.3, r * 0.3);
  ring.setFillRule(Qt::OddEvenFill);
  painter.drawPath(ring);
  painter.restore();
}

void DrawBag(QPainter& painter, const QRectF& rect, QColor color) {
  const double s = std::min(rect.width(), rect.height());
  const QRectF box(rect.center().x() - s * 0.42, rect.top() + s * 0.32, s * 0.84, s * 0.62);
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(box, s * 0.08, s * 0.08);
  painter.setPen(QPen(color, s * 0.09));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(rect.center().x() - s * 0.2, rect.top() + s * 0.08, s * 0.4, s * 0.5), 0, 180 * 16);
  painter.restore();
}

}  // namespace

PicturePainter::PicturePainter(const FontFaces& faces, int density) : m_faces(faces), m_density(density) {}

void PicturePainter::DrawHeader(QPainter& painter, int width, int height, double scale) const {
  painter.fillRect(QRectF(0, 0, width, height), kHeader);
  painter.fillRect(QRectF(0, height - scale, width, scale), kHeaderLine);
  // The maker's word mark: a red bar, then the product name.
  const double x = 20 * scale;
  FillRound(painter, QRectF(x, height / 2.0 - 9 * scale, 5 * scale, 18 * scale), 1.5 * scale, kAccent);
  QFont font(m_faces.Face(FontRole::Title, Script::Latin).family);
  font.setPixelSize(int(20 * scale));
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5 * scale);
  painter.setFont(font);
  const QRectF text(x + 14 * scale, 0, 300 * scale, height);
  painter.setPen(kWhite);
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("TARVIK"));
  const double offset = painter.fontMetrics().horizontalAdvance(QStringLiteral("TARVIK ")) + 2 * scale;
  painter.setPen(kAccent);
  font.setWeight(QFont::Medium);
  painter.setFont(font);
  painter.drawText(text.adjusted(offset, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("WENLO"));
  painter.setPen(Qt::NoPen);
}

namespace {

// The pressed look of the button rule: a shadow along the top edge inside the
// button, as if it were pushed into the surface.
void DrawPressShadow(QPainter& painter, const QRectF& r, double radius, double scale) {
  painter.save();
  QPainterPath shape;
  shape.addRoundedRect(r, radius, radius);
  painter.setClipPath(shape);
  QLinearGradient shadow(r.topLeft(), r.topLeft() + QPointF(0, 5 * scale));
  shadow.setColorAt(0, kPressShadow);
  shadow.setColorAt(1, Qt::transparent);
  painter.fillRect(QRectF(r.left(), r.top(), r.width(), 5 * scale), shadow);
  painter.restore();
}

// One button of the rule: SURFACE in the state's colour, an accent ring on hover
// and press (and on the primary action at rest), the press shadow when pressed.
void DrawButton(QPainter& painter, const QRectF& r, double radius, double scale, State state, bool primary,
                QColor surface, QColor line) {
  const bool ring = state == State::Over || state == State::Down || (primary && state == State::Normal);
  if (ring) {
    FillRound(painter, r, radius, surface, kAccent, 2 * scale);
  } else {
    FillRound(painter, r, radius, surface, line, scale);
  }
  if (state == State::Down) {
    DrawPressShadow(painter, r, radius, scale);
  }
}

}  // namespace

void PicturePainter::DrawLook(QPainter& painter, const SkinEntry& entry, State state, double scale,
                              bool bOnDark) const {
  const QRectF r = Scaled(entry.rect, scale);
  const double radius = 6 * scale;
  switch (entry.look) {
    case Look::None:
      return;
    case Look::Pill: {
      // White captions in every state: the surface stays dark.
      const QColor fill = state == State::Over ? kButtonRaised : state == State::Down ? kButtonSunken : kPill;
      DrawButton(painter, r, r.height() / 2, scale, state, entry.primary, fill, kButtonLine);
      return;
    }
    case Look::Minimise:
    case Look::Close: {
      // The close cross turns the accent on hover, the one red fill of a button.
      const bool close = entry.look == Look::Close;
      if (state == State::Over) {
        FillRound(painter, r, radius, close ? kAccent : kButtonRaised);
      } else if (state == State::Down) {
        FillRound(painter, r, radius, close ? kAccentDark : kButtonSunken);
        DrawPressShadow(painter, r, radius, scale);
      }
      const QColor glyph = state == State::Disable ? kDeviceDetail : kWhite;
      if (close) {
        DrawCross(painter, r, glyph, scale);
      } else {
        painter.fillRect(
            QRectF(r.center().x() - 6 * scale, r.center().y() + 3 * scale, 12 * scale, 1.8 * scale), glyph);
      }
      return;
    }
    case Look::Dark:
    case Look::Strip: {
      // White captions in every state: the surface stays dark.
      if (state == State::Disable) {
        FillRound(painter, r, radius, entry.look == Look::Dark && !bOnDark ? kDisabledLight : kDisabledDark);
        return;
      }
      const QColor rest = entry.look == Look::Dark ? kButton : kButtonRaised;
      const QColor fill = state == State::Over   ? kButtonRaised.lighter(112)
                          : state == State::Down ? kButtonSunken
                                                 : rest;
      DrawButton(painter, r, radius, scale, state, entry.primary, fill, kButtonLine);
      return;
    }
    case Look::Outline: {
      // Accent caption at rest on a light button, white caption on hover and press.
      if (state == State::Disable) {
        FillRound(painter, r, radius, kListBack, kCardLine, 2 * scale);
        return;
      }
      const QColor fill = state == State::Over ? kButton : state == State::Down ? kButtonSunken : kWhite;
      DrawButton(painter, r, radius, scale, state, entry.primary, fill, kScrollThumb);
      return;
    }
    case Look::Installer: {
      // White caption at rest on a dark button, accent caption on hover and press.
      if (state == State::Disable) {
        FillRound(painter, r, radius, kDisabledDark);
        return;
      }
      const QColor fill = state == State::Over ? kWhite : state == State::Down ? kLightPressed : kButton;
      DrawButton(painter, r, radius, scale, state, entry.primary, fill, kButtonLine);
      return;
    }
    case Look::Step:
      // Reached steps (pressed look) are light with the accent dot; steps ahead are
      // dark. Which step is current the step's own background shows.
      if (state == State::Down) {
        FillRound(painter, r, r.height() / 2, kCard);
        painter.setBrush(kAccent);
        painter.drawEllipse(QPointF(r.left() + r.height() / 2, r.center().y()), 4 * scale, 4 * scale);
      } else {
        FillRound(painter, r, r.height() / 2, kPanel.lighter(115), kButtonLine, scale);
      }
      return;
    case Look::Field:
      FillRound(painter, r, 4 * scale, kButtonSunken, kButtonLine, scale);
      return;
    case Look::Selector: {
      // White caption in every state: the surface stays dark, the ring shows hover.
      const QColor fill = state == State::Down ? kButtonSunken : kButton;
      DrawButton(painter, r, radius, scale, state, false, fill, kButtonLine);
      DrawChevron(painter, QPointF(r.right() - 18 * scale, r.center().y()), 5 * scale, kWhite, 0,
                  1.8 * scale);
      return;
    }
    case Look::Track: {
      const QColor track = bOnDark ? kButton : kCardLine;
      FillRound(painter, r, r.height() / 2, track);
      if (state == State::Down) {
        QLinearGradient fill(r.topLeft(), r.topRight());
        fill.setColorAt(0, kAccentDark);
        fill.setColorAt(1, kAccent);
        painter.setBrush(fill);
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
      }
      return;
    }
    case Look::Tiles:
      DrawTiles(painter, entry, state, scale);
      return;
  }
}

void PicturePainter::DrawTiles(QPainter& painter, const SkinEntry& entry, State state, double scale) const {
  // A row at rest is the list itself, so that a slot without a device, whose row
  // is hidden, looks the same as the list around it. Hover puts a card behind the
  // device picture, the selection outlines that card in the accent and adds a bar at
  // its left. The card ends above the row's bottom band, so the link pictures there
  // always sit on the list's colour, their own background.
  if (state == State::Normal || state == State::Disable) {
    return;
  }
  const QRect list = ScaleRect(entry.rect, scale);
  const int rowHeight = ScaleValue(entry.itemHeight, scale);
  const double outline = TileOutlineWidth(scale);
  for (int row = 0; row < entry.itemNum; ++row) {
    const QRect rowRect(list.left(), list.top() + row * rowHeight, list.width(), rowHeight);
    const QRectF tile = DeviceTileRect(rowRect, scale);
    if (state == State::Over) {
      FillRound(painter, tile, 8 * scale, kWhite, kScrollThumbHover, outline);
    } else {
      FillRound(painter, tile, 8 * scale, kWhite, kAccent, outline);
      const QRectF bar = SelectionBarRect(rowRect, scale);
      FillRound(painter, bar, bar.width() / 2, kAccent);
    }
  }
}

QImage PicturePainter::MainWindow(State state, double scale) const {
  const SkinWindow window = MainWindowLayout();
  const QSize size = ScaleRect(QRect(QPoint(), window.size), scale).size();
  QImage image = Canvas(size, kFrame, m_density);
  QPainter painter(&image);
  Prepare(painter);
  DrawHeader(painter, size.width(), ScaleValue(kMainHeaderHeight, scale), scale);
  const QRectF card = Scaled(QRect(16, 68, 848, 420), scale);
  FillRound(painter, card, 10 * scale, kCard);
  // The empty state: a keyboard and a mouse above the no-device text.
  DrawKeyboard(painter, Scaled(QRect(300, 170, 220, 110), scale), kIllustration, kCard);
  DrawMouse(painter, Scaled(QRect(536, 190, 44, 90), scale), kIllustration, kCard);
  for (const SkinEntry& entry : window.entries) {
    DrawLook(painter, entry, state, scale, true);
  }
  return image;
}

QImage PicturePainter::MainMask(double scale) const {
  const QSize size = ScaleRect(QRect(QPoint(), MainWindowLayout().size), scale).size();
  return RoundedMask(size, 10 * scale);
}

QImage PicturePainter::SettingIcon(State state, QSize size) const {
  // The picture sits on its button, so its background is the button's surface.
  const QColor back = state == State::Over ? kButtonRaised : kPill;
  QImage image = Canvas(size, back, m_density);
  QPainter painter(&image);
  Prepare(painter);
  DrawGear(painter, QRectF(QPointF(), QSizeF(size)), state == State::Disable ? kDeviceDetail : kWhite);
  return image;
}

QImage PicturePainter::StoreIcon(bool hover, QSize size) const {
  QImage image = Canvas(size, hover ? kButtonRaised : kPill, m_density);
  QPainter painter(&image);
  Prepare(painter);
  DrawBag(painter, QRectF(QPointF(), QSizeF(size)), kWhite);
  return image;
}

QImage PicturePainter::Menu(double scale) const {
  const SkinWindow menu = MenuLayout();
  const SkinWindow main = MainWindowLayout();
  const SkinEntry* list = main.Find(skinkey::kListSubMode);
  const QSize size = ScaleRect(QRect(QPoint(), menu.size), scale).size();
  QImage image = Canvas(size, kWhite, m_density);
  QPainter painter(&image);
  Prepare(painter);
  const int rowHeight = ScaleValue(list->itemHeight, scale);
  for (int row = 1; row < list->itemNum; ++row) {
    painter.fillRect(QRectF(12 * scale, 1 + row * rowHeight, size.width() - 24 * scale, 1),
                     QColor(0xee, 0xf0, 0xf3));
  }
  painter.setPen(kCardLine);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
  painter.fillRect(QRectF(1, 1, 3 * scale, size.height() - 2), kAccent);
  return image;
}

void PicturePainter::DrawPanelBackground(QPainter& painter, double scale) const {
  const SkinWindow panel = DevicePanelLayout();
  FillRound(painter, Scaled(panel.Find(skinkey::kListLedMode)->rect, scale), 10 * scale, kListBack);
  FillRound(painter, Scaled(QRect(320, 68, 544, 420), scale), 10 * scale, kCard);
  const QRectF stage = Scaled(panel.Find(skinkey::kPicBigDevRect)->rect, scale);
  QRadialGradient glow(stage.center(), stage.width() / 2);
  glow.setColorAt(0, kWhite);
  glow.setColorAt(1, kCard);
  painter.setBrush(glow);
  painter.drawRoundedRect(stage, 8 * scale, 8 * scale);
  FillRound(painter, Scaled(QRect(328, 408, 528, 36), scale), 8 * scale, kStatusStrip);
}

QImage PicturePainter::Panel(State state, double scale) const {
  const SkinWindow panel = DevicePanelLayout();
  const QSize size = ScaleRect(QRect(QPoint(), panel.size), scale).size();
  QImage image = Canvas(size, kFrame, m_density);
  QPainter painter(&image);
  Prepare(painter);
  DrawHeader(painter, size.width(), ScaleValue(kMainHeaderHeight, scale), scale);
  DrawPanelBackground(painter, scale);
  for (const SkinEntry& entry : panel.entries) {
    DrawLook(painter, entry, state, scale, false);
  }
  return image;
}

QImage PicturePainter::PanelBack(double scale) const {
  const SkinWindow panel = DevicePanelLayout();
  const QSize size = ScaleRect(QRect(QPoint(), panel.size), scale).size();
  QImage image = Canvas(size, kFrame, m_density);
  QPainter painter(&image);
  Prepare(painter);
  DrawHeader(painter, size.width(), ScaleValue(kMainHeaderHeight, scale), scale);
  DrawPanelBackground(painter, scale);
  DrawLook(painter, *panel.Find(skinkey::kSliderProgress), State::Normal, scale, false);
  return image;
}

QImage PicturePainter::PanelMask(double scale) const {
  // The panel lies over the whole main window but leaves its header to the main
  // window's own buttons.
  const QSize size = ScaleRect(QRect(QPoint(), DevicePanelLayout().size), scale).size();
  return RoundedMask(size, 10 * scale, ScaleValue(kMainHeaderHeight, scale));
}

QImage PicturePainter::LinkMarker(State state, QSize size) const {
  // Drawn on the list's colour, which every state of a row keeps behind it.
  QImage image = Canvas(size, kListBack, m_density);
  QPainter painter(&image);
  Prepare(painter);
  const QRectF track(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
  const double inset = std::max(2.0, size.height() / 8.0);
  const double knob = size.height() - 2 * inset;
  if (state == State::Over) {
    FillRound(painter, track, track.height() / 2, kAccent);
    painter.setBrush(kWhite);
    painter.drawEllipse(QRectF(size.width() - inset - knob, inset, knob, knob));
  } else if (state == State::Normal) {
    FillRound(painter, track, track.height() / 2, kToggleOff);
    painter.setBrush(kWhite);
    painter.drawEllipse(QRectF(inset, inset, knob, knob));
  } else {
    // Unknown: a hollow track with the knob in the middle.
    FillRound(painter, track, track.height() / 2, kListBack, kToggleOff, 1.5);
    painter.setBrush(kWhite);
    painter.setPen(QPen(kToggleOff, 1.5));
    painter.drawEllipse(QRectF((size.width() - knob) / 2, inset, knob, knob));
  }
  return image;
}

void PicturePainter::DrawWarnBackground(QPainter& painter, QSize size, int headerHeight,
                                        double cornerRadius) const {
  painter.fillRect(QRect(QPoint(), size), kCard);
  painter.fillRect(QRect(0, 0, size.width(), headerHeight), kHeader);
  painter.fillRect(QRect(0, headerHeight, size.width(), 3), kAccent);
  // A dark rim along the shaped edge, so a light card opened over the light panel of
  // the main window stands apart from it.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kHeader, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  const double rimRadius = std::max(0.0, cornerRadius - 1);
  painter.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3, size.height() - 3), rimRadius, rimRadius);
  painter.restore();
}

QImage PicturePainter::WarnPopup(State state, bool bWithCancel, double scale) const {
  const SkinWindow window = WarnPopupLayout(bWithCancel);
  const QSize size = ScaleRect(QRect(QPoint(), window.size), scale).size();
  QImage image = Canvas(size, kCard, m_density);
  QPainter painter(&image);
  Prepare(painter);
  DrawWarnBackground(painter, size, ScaleValue(kPopupHeaderHeight, scale), kPopupCornerRadius * scale);
  for (const SkinEntry& entry : window.entries) {
    DrawLook(painter, entry, state, scale, false);
  }
  return image;
}

QImage PicturePainter::PopupMask(QSize size, double scale) const {
  return RoundedMask(ScaleRect(QRect(QPoint(), size), scale).size(), kPopupCornerRadius * scale);
}

QImage PicturePainter::LoadingPopup(bool bBar, double scale) const {
  const QSize base = LoadingPopupLayout().size;
  const QSize size = ScaleRect(QRect(QPoint(), base), scale).size();
  // The busy popup finds its band in proportion to the picture's height; the same
  // rounding here puts the band's first row exactly there.
  const int barTop = int(std::lround(double(kLoadingBarTop) * size.height() / base.height()));
  QImage image = Canvas(size, kFrame, m_density);
  QPainter painter(&image);
  Prepare(painter);
  painter.save();
  painter.setClipRect(QRect(0, 0, size.width(), barTop));
  painter.scale(scale, scale);
  QRadialGradient glow(QPointF(base.width() / 2.0, 250), 230);
  glow.setColorAt(0, QColor(0x2d, 0x32, 0x3b));
  glow.setColorAt(1, kFrame);
  painter.setBrush(glow);
  painter.drawRect(QRect(QPoint(), base));
  // A ring around the devices with a red arc: work in progress.
  const QRectF ring(base.width() / 2.0 - 190, 50, 380, 380);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0x2a, 0x2e, 0x36), 6));
  painter.drawEllipse(ring);
  painter.setPen(QPen(kAccent, 6, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(ring, 60 * 16, 70 * 16);
  painter.setPen(Qt::NoPen);
  DrawKeyboard(painter, QRectF(70, 180, 250, 120), QColor(0x3a, 0x40, 0x4a), QColor(0x55, 0x5c, 0x68));
  DrawMouse(painter, QRectF(338, 190, 64, 104), QColor(0x3a, 0x40, 0x4a), QColor(0x55, 0x5c, 0x68));
  // Three dots: the device data is on its way.
  for (int dot = 0; dot < 3; ++dot) {
    painter.setBrush(dot == 1 ? kAccent : QColor(0x55, 0x5c, 0x68));
    painter.drawEllipse(QPointF(base.width() / 2.0 - 24 + dot * 24, 490), 6, 6);
  }
  painter.restore();
  const QRect band(0, barTop, size.width(), size.height() - barTop);
  painter.fillRect(band, kButton);
  if (bBar) {
    QLinearGradient fill(band.topLeft(), band.topRight());
    fill.setColorAt(0, kAccentDark);
    fill.setColorAt(1, kAccent);
    painter.fillRect(band, fill);
    painter.fillRect(QRect(0, barTop, size.width(), ScaleValue(2, scale)), kAccent.lighter(130));
  }
  return image;
}

QImage PicturePainter::Device(bool bKeyboard, QSize size, QColor accent) const {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Prepare(painter);
  const double pad = size.height() * 0.04;
  const QRectF area = QRectF(QPointF(), QSizeF(size)).adjusted(pad, pad, -pad, -pad);
  if (bKeyboard) {
    DrawKeyboard(painter, area, kDevice, accent);
  } else {
    DrawMouse(painter, area, kDevice, accent);
  }
  return image;
}

QImage PicturePainter::SetupStep(const SkinWindow& step, State state, double scale) const {
  const QSize size = ScaleRect(QRect(QPoint(), step.size), scale).size();
  QImage image = Canvas(size, kFrame, m_density);
  QPainter painter(&image);
  Prepare(painter);
  DrawHeader(painter, size.width(), ScaleValue(52, scale), scale);
  FillRound(painter, Scaled(kSetupCard, scale), 10 * scale, kPanel);
  painter.fillRect(QRectF(0, ScaleValue(376, scale), size.width(), scale), kHeaderLine);
  // The current step: an accent ring around its indicator, outside the indicator's
  // own rectangle, so that it belongs to this step's background and not to the
  // indicator, which looks the same on every step it has reached.
  const QStringList sections{skinkey::kSectionMain.toString(), skinkey::kSectionFolder.toString(),
                             skinkey::kSectionInstall.toString(), skinkey::kSectionFinish.toString()};
  const int current = int(sections.indexOf(step.section));
  if (current >= 0) {
    const QList<SkinWindow> steps = SetupStepLayouts();  // Find points into this list
    const SkinEntry* indicator =
        steps.front().Find(skinkey::kStepPrefix.toString() + QString::number(current + 1));
    const QRectF ring = Scaled(indicator->rect, scale).adjusted(-4 * scale, -4 * scale, 4 * scale, 4 * scale);
    painter.save();
    painter.setPen(QPen(kAccent, 2 * scale));
    painter.setBrush(Qt::NoBrush);
    // A corner radius small enough that the ring stays outside the indicator's
    // rectangle at its corners too.
    painter.drawRoundedRect(ring.adjusted(scale, scale, -scale, -scale), 6 * scale, 6 * scale);
    painter.restore();
  }
  // Pictures of the steps without controls of their own, clear of the texts.
  const QColor muted(0x3a, 0x40, 0x4a);
  if (step.section == skinkey::kSectionInstall) {
    DrawKeyboard(painter, Scaled(QRect(268, 214, 150, 52), scale), muted, kPanel);
    DrawMouse(painter, Scaled(QRect(428, 214, 30, 52), scale), muted, kPanel);
  } else if (step.section == skinkey::kSectionFinish) {
    const QPointF centre(ScaleValue(360, scale), ScaleValue(280, scale));
    painter.setBrush(kAccent);
    painter.drawEllipse(centre, 40 * scale, 40 * scale);
    QPainterPath tick;
    tick.moveTo(centre + QPointF(-17 * scale, 1 * scale));
    tick.lineTo(centre + QPointF(-5 * scale, 13 * scale));
    tick.lineTo(centre + QPointF(18 * scale, -12 * scale));
    painter.setPen(QPen(kWhite, 7 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.setPen(Qt::NoPen);
  }
  for (const SkinEntry& entry : step.entries) {
    DrawLook(painter, entry, state, scale, true);
  }
  return image;
}

QImage PicturePainter::LanguageList(double scale, bool bCurrent) const {
  // One picture for the list's background and its items' states: a dark surface with
  // a line between the rows. The list keeps the top and bottom row bands and repeats
  // the middle when it stretches the picture, so every row looks the same. The row
  // of the current language is cut from the second picture: a lighter surface with
  // an accent bar at its left edge.
  const QSize size = LanguageListSize(scale);
  QImage image = Canvas(size, bCurrent ? kLanguageList.lighter(135) : kLanguageList, m_density);
  QPainter painter(&image);
  if (bCurrent) {
    painter.fillRect(QRectF(1, 1, ScaleValue(4, scale), size.height() - 2), kAccent);
  }
  for (int row = 1; row < kLanguageListRows; ++row) {
    painter.fillRect(QRectF(ScaleValue(12, scale), 1 + row * (size.height() - 2) / kLanguageListRows,
                            size.width() - 2 * ScaleValue(12, scale), 1),
                     kLanguageListLine);
  }
  painter.setPen(kLanguageListLine);
  painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
  return image;
}

QImage PicturePainter::UninstallPage(int resourceId) const {
  const SkinWindow window = UninstallLayout();
  QImage image = Canvas(window.size, kCard, m_density);
  QPainter painter(&image);
  Prepare(painter);
  DrawWarnBackground(painter, window.size, 72, 0);  // the uninstaller has no mask
  const State state = resourceId == 132 ? State::Over : State::Normal;
  if (resourceId == 132 || resourceId == 133) {
    for (const SkinEntry& entry : window.entries) {
      DrawLook(painter, entry, state, 1.0, false);
    }
  } else {
    // The closing page keeps only the close cross; its OK button is cut from 133.
    DrawLook(painter, *window.Find(u"CLOSE"), State::Normal, 1.0, false);
  }
  return image.convertToFormat(QImage::Format_RGB888);
}

namespace {

// The icon's shapes on a 32-unit square, drawn in this order.
struct IconShape {
  QRectF rect;
  double radius;
  QColor fill;
};

QList<IconShape> ProductIconShapes() {
  return {{QRectF(1, 1, 30, 30), 7, kHeader},
          {QRectF(7, 7, 18, 4.5), 1.5, kAccent},
          {QRectF(13.75, 7, 4.5, 18), 1.5, kAccent}};
}

}  // namespace

QImage PicturePainter::ProductIcon(int size) const {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Prepare(painter);
  const double u = size / 32.0;
  for (const IconShape& shape : ProductIconShapes()) {
    const QRectF& r = shape.rect;
    FillRound(painter, QRectF(r.x() * u, r.y() * u, r.width() * u, r.height() * u), shape.radius * u,
              shape.fill);
  }
  return image;
}

QByteArray PicturePainter::ProductIconSvg() {
  QString svg = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 32 32\">\n");
  for (const IconShape& shape : ProductIconShapes()) {
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n")
               .arg(shape.rect.x())
               .arg(shape.rect.y())
               .arg(shape.rect.width())
               .arg(shape.rect.height())
               .arg(shape.radius)
               .arg(shape.fill.name());
  }
  svg += QStringLiteral("</svg>\n");
  return svg.toUtf8();
}

namespace {

// The colours of a scroll-bar strip in one tone; pressed parts are the accent in both.
struct StripColors {
  QColor track;
  QColor arrowHoverBack;
  QColor arrow;
  QColor thumb;
  QColor thumbHover;
};

StripColors StripColorsOf(PicturePainter::StripTone tone) {
  if (tone == PicturePainter::StripTone::kDark) {
    return {kScrollTrackDark, kScrollArrowBackDarkHover, kScrollArrowDark, kScrollThumbDark,
            kScrollThumbDarkHover};
  }
  return {kScrollTrack, kCardLine, kScrollArrow, kScrollThumb, kScrollThumbHover};
}

}  // namespace

QImage PicturePainter::ScrollStrip(int tile, StripTone tone) const {
  const StripColors colors = StripColorsOf(tone);
  QImage image = Canvas(QSize(9 * tile, 3 * tile), colors.track, m_density);
  QPainter painter(&image);
  Prepare(painter);
  const double unit = tile / 13.0;
  for (int row = 0; row < 3; ++row) {
    const QColor arrowBack = row == 0 ? colors.track : row == 1 ? colors.arrowHoverBack : kAccent;
    const QColor arrow = row == 2 ? kWhite : colors.arrow;
    const QColor thumb = row == 0 ? colors.thumb : row == 1 ? colors.thumbHover : kAccent;
    // Arrows: up, down, left, right; the chevron points the way the list moves.
    const int arrowColumns[] = {0, 1, 4, 5};
    const double angles[] = {180, 0, 90, -90};
    for (int n = 0; n < 4; ++n) {
      const QRectF cell(arrowColumns[n] * tile, row * tile, tile, tile);
      painter.fillRect(cell, arrowBack);
      DrawChevron(painter, cell.center(), 3 * unit, arrow, angles[n], 1.4 * unit);
    }
    // Thumbs: solid along the bar so that any length can be made by repeating the
    // middle; only the two end pixels on each side are rounded.
    const QRectF vertical(2 * tile + 3 * unit, row * tile, tile - 6 * unit, tile);
    const QRectF horizontal(6 * tile, row * tile + 3 * unit, tile, tile - 6 * unit);
    painter.setBrush(thumb);
    painter.drawRoundedRect(vertical, 2, 2);
    painter.drawRoundedRect(horizontal, 2, 2);
  }
  return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace skindata
