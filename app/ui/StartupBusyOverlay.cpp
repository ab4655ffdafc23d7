#include "app/ui/StartupBusyOverlay.h"

#include <QPainter>
#include <QPainterPath>

#include "skin/widgets/CWarnDlg.h"
#include "skin/widgets/SkinColor.h"

namespace {

// The band moves across its track in this many steps, one per frame.
constexpr int kSteps = 48;
constexpr int kFrameMs = 40;
// The window behind the card stays readable but is clearly out of reach.
constexpr int kDimAlpha = 150;
// The card's proportions to the window's size (the window scales with the resolution).
constexpr double kCardWidth = 0.56;
constexpr double kCardHeight = 0.24;

}  // namespace

StartupBusyOverlay::StartupBusyOverlay(const QString& caption, QWidget* window)
    : QWidget(window), m_strCaption(caption) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(window->rect());
  // Inside the window's shape only: outside it a shaped window is see-through.
  if (!window->mask().isEmpty()) {
    setMask(window->mask());
  }
  m_animation.setInterval(kFrameMs);
  connect(&m_animation, &QTimer::timeout, this, [this] {
    m_nPhase = (m_nPhase + 1) % kSteps;
    update(BandRect().adjusted(-1, -1, 1, 1));
  });
  m_animation.start();
}

QRect StartupBusyOverlay::CardRect() const {
  const QSize size(int(width() * kCardWidth), int(height() * kCardHeight));
  return QRect(rect().center() - QPoint(size.width() / 2, size.height() / 2), size);
}

QRect StartupBusyOverlay::BandRect() const {
  const QRect card = CardRect();
  const int margin = card.width() / 10;
  const int thickness = std::max(4, card.height() / 24);
  return QRect(card.left() + margin, card.top() + card.height() * 2 / 3, card.width() - 2 * margin,
               thickness);
}

void StartupBusyOverlay::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor(0, 0, 0, kDimAlpha));

  const QRect card = CardRect();
  const qreal radius = card.height() / 12.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xF7, 0xF7, 0xF7));
  painter.drawRoundedRect(card, radius, radius);

  QFont font(QStringLiteral("Noto Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(12, card.height() / 6));
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(QColor(0x33, 0x33, 0x33));
  const QRect band = BandRect();
  const QRect text(band.left(), card.top(), band.width(), band.top() - card.top());
  painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, m_strCaption);

  // An indeterminate band: a third of the track sweeps across it and wraps around.
  painter.setBrush(QColor(0xDD, 0xDD, 0xDD));
  const qreal round = band.height() / 2.0;
  painter.drawRoundedRect(band, round, round);
  const int length = band.width() / 3;
  const int start = band.left() - length + (band.width() + length) * m_nPhase / (kSteps - 1);
  QPainterPath track;
  track.addRoundedRect(band, round, round);
  painter.setClipPath(track);
  painter.setBrush(ColorFromSkin(CWarnDlg::kCaptionRed));
  painter.drawRoundedRect(QRect(start, band.top(), length, band.height()), round, round);
}
