/*
 * Implements the skinned image button, a QAbstractButton that paints one of four pictures cut from
 * its window's state pictures, with an optional caption over it. CurrentState gathers the button's
 * state, ChooseLook maps it to a picture and a caption colour, and paintEvent draws them; event
 * then draws the focus ring over the result. Every action reaches the owner through the command
 * signal: the button's id on a click, kToggleCommand when a toggle flips, kRepeatCommand while
 * auto-repeat runs, and the id with a button code in the high 16 bits for right and middle
 * presses. CreateSkinButton places a button from its entry in the buttons document and sets its
 * pictures, mask, caption and font from the skin.
 */
#include "skin/widgets/CBitmapBtn.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "skin/SkinKeys.h"
#include "skin/SkinLookup.h"
#include "skin/widgets/AccessibleControls.h"
#include "skin/widgets/FocusRing.h"
#include "skin/widgets/PopupAnswer.h"
#include "skin/widgets/SkinColor.h"
#include "skin/widgets/SkinPictures.h"

// The order of the tests decides the look. In toggle mode disabled comes first, and a checked
// toggle shows the down picture with the hover colour. Outside toggle mode, pressed or checked
// comes before hover, and disabled is tested last, so a hovered disabled button still shows the
// over picture.
CBitmapBtn::Look CBitmapBtn::ChooseLook(const State& s) {
  if (s.toggleMode) {
    if (s.disabled) return {Picture::Disable, Colour::Disabled};
    if (s.checked) return {Picture::Down, Colour::Over};
    if (s.hover) return {Picture::Over, Colour::Over};
    if (s.pressed) return {Picture::Down, Colour::Down};
    return {Picture::Normal, Colour::Normal};
  }
  if (s.checked || s.pressed) return {Picture::Down, Colour::Over};
  if (s.hover) return {Picture::Over, Colour::Over};
  if (s.disabled) return {Picture::Disable, Colour::Disabled};
  return {Picture::Normal, Colour::Normal};
}

namespace {

// Only Space and Select press the button; Return and Enter are left to the owner.
bool IsPressKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Select; }

}  // namespace

CBitmapBtn::CBitmapBtn(QWidget* parent) : QAbstractButton(parent) {
  // The keyboard reaches the button, the mouse does not move the focus to it.
  setFocusPolicy(Qt::TabFocus);
  KeyboardIsInUse();  // starts watching the keyboard before the first focus change
  // Every program of the suite makes buttons: the first one makes the skinned
  // controls known to screen readers.
  InstallSkinAccessibility();
  setMouseTracking(true);
  m_repeatTimer.setInterval(m_nRepeatInterval);
  // While the left button stays held, each interval emits kRepeatCommand. Both a left release and
  // disabling the button stop the timer.
  connect(&m_repeatTimer, &QTimer::timeout, this, [this] { emit command(kRepeatCommand); });
  // Toggles do not emit this on their own presses: the mouse release, the key release and Activate
  // all route them through FlipToggle, which emits kToggleCommand instead.
  connect(this, &QAbstractButton::clicked, this, [this] { emit command(m_nId); });
  // Programs that load no strings document still get the button font from the
  // program folder's strings.xml.
  SkinSet& skin = CurrentSkinSet();
  skin.LoadButtonStringsFallback();
  const QString face = SkinText(skin.Strings(), skinkey::kSectionGlobal, skinkey::kFont);
  if (!face.isEmpty()) {
    m_strFontFace = face;
  }
  const QString size = SkinText(skin.Strings(), skinkey::kSectionGlobal, skinkey::kFontSize);
  if (!size.isEmpty()) {
    // A size that is not a number gives 0, and CaptionFont raises that to 1 pixel.
    m_nFontHeight = size.toInt();
  }
}

CBitmapBtn::~CBitmapBtn() = default;

void CBitmapBtn::SetCaption(const QString& text, int indent, bool indentFromLeft) {
  // An unchanged caption, indent and side return here, so neither the accessible name nor the
  // paint is redone.
  if (text == m_strCaption && indent == m_nIndent && indentFromLeft == m_bIndentFromLeft) {
    return;
  }
  m_strCaption = text;
  m_nIndent = indent;
  m_bIndentFromLeft = indentFromLeft;
  UpdateAccessibleName();
  update();
}

void CBitmapBtn::SetFontFace(const QString& face) { m_strFontFace = face; }

void CBitmapBtn::SetChecked(int checked) {
  if (checked == m_nChecked) {
    return;
  }
  m_nChecked = checked;
  update();
}

void CBitmapBtn::SetToolTipText(const QString& text) { setToolTip(text); }

void CBitmapBtn::SetPictures(const QImage& normal, const QImage& over, const QImage& down,
                             const QImage& disable) {
  m_normal = normal;
  m_over = over;
  m_down = down;
  m_disable = disable;
  update();
}

void CBitmapBtn::SetSkinKey(const QString& key) {
  m_strSkinKey = key;
  setObjectName(key);
  UpdateAccessibleName();
}

// The caption is preferred. Without one, the name is the ACCESSIBLE text for the skin key; with
// neither, the name stays empty.
void CBitmapBtn::UpdateAccessibleName() {
  if (!m_strCaption.isEmpty()) {
    setAccessibleName(m_strCaption);
    return;
  }
  setAccessibleName(m_strSkinKey.isEmpty()
                        ? QString()
                        : SkinText(CurrentSkinSet().Strings(), skinkey::kSectionAccessible, m_strSkinKey));
}

void CBitmapBtn::SetTextOnly(bool textOnly) {
  m_bTextOnly = textOnly;
  // A text-only button leaves the tab chain, and Activate ignores it, so it acts as a caption
  // only.
  setFocusPolicy(textOnly ? Qt::NoFocus : Qt::TabFocus);
}

void CBitmapBtn::SetFocusRingShown(bool shown) {
  if (shown == m_bFocusRing) {
    return;
  }
  m_bFocusRing = shown;
  update();
}

void CBitmapBtn::Activate() {
  if (!isEnabled() || !isVisible() || m_bTextOnly) {
    return;
  }
  if (m_nToggle != 0) {
    FlipToggle();
  } else {
    click();
  }
}

void CBitmapBtn::FlipToggle() {
  // Any nonzero value becomes 0 and 0 becomes 1, so a 2 set by SetChecked flips to 0.
  // setDown(false) clears the pressed look left by the press, since the base never sees the
  // release.
  m_nChecked = m_nChecked != 0 ? 0 : 1;
  setDown(false);
  emit command(kToggleCommand);
  update();
}

CBitmapBtn::State CBitmapBtn::CurrentState() const {
  return {m_nToggle != 0, !isEnabled(), m_nChecked != 0, m_nHover != 0, isDown()};
}

QColor CBitmapBtn::CaptionColour(Colour colour) const {
  switch (colour) {
    case Colour::Over:
      return ColorFromSkin(m_crOver);
    case Colour::Down:
      return ColorFromSkin(m_crDown);
    case Colour::Disabled:
      return ColorFromSkin(m_crDisabled);
    case Colour::Normal:
      break;
  }
  return ColorFromSkin(m_crNormal);
}

const QImage& CBitmapBtn::PictureOf(Picture picture) const {
  switch (picture) {
    case Picture::Over:
      return m_over;
    case Picture::Down:
      return m_down;
    case Picture::Disable:
      return m_disable;
    case Picture::Normal:
      break;
  }
  return m_normal;
}

QFont CBitmapBtn::CaptionFont(int characterWidth) const {
  QFont font(m_strFontFace);
  font.setStyleHint(QFont::SansSerif);
  // Pixel size is kept at least 1 and the weight within Qt's 1 to 1000, so bad skin values still
  // give a usable font.
  font.setPixelSize(qMax(1, m_nFontHeight));
  font.setWeight(QFont::Weight(qBound(1, m_nFontWeight, 1000)));
  if (characterWidth > 0) {
    // An explicit character width stretches the face from its own average width.
    const int average = QFontMetrics(font).averageCharWidth();
    if (average > 0) {
      // The stretch is a percentage of the face's own width. For example, a width of 6 on a face
      // averaging 8 pixels gives 6 * 100 / 8 = 75.
      font.setStretch(qBound(1, characterWidth * 100 / average, 4000));
    }
  }
  return font;
}

void CBitmapBtn::DrawCaption(QPainter& painter, const QRect& rect, const QFont& font,
                             const QColor& colour) const {
  // Any value other than kAlignLeft or kAlignCentre aligns right.
  int align = Qt::AlignRight;
  if (m_nAlign == kAlignLeft) {
    align = Qt::AlignLeft;
  } else if (m_nAlign == kAlignCentre) {
    align = Qt::AlignHCenter;
  }
  painter.setFont(font);
  painter.setPen(colour);
  // Line breaks become spaces so the caption is drawn on one line. It is then cut with an ellipsis
  // at the rectangle's width.
  const QString oneLine = QString(m_strCaption).replace(u'\r', u' ').replace(u'\n', u' ');
  const QString shown = QFontMetrics(font).elidedText(oneLine, Qt::ElideRight, qMax(0, rect.width()));
  painter.drawText(rect, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CBitmapBtn::paintEvent(QPaintEvent* /*event*/) {
  State state = CurrentState();
  Look look = ChooseLook(state);
  // Without m_bCheckedOverColour, a checked button keeps the normal caption colour where
  // ChooseLook chose the hover colour.
  if (!m_bCheckedOverColour && state.checked && look.colour == Colour::Over) {
    look.colour = Colour::Normal;
  }
  QPainter painter(this);
  // The shift moves both the picture and the caption down one pixel while pressed.
  if (m_bPressedShift && state.pressed) {
    painter.translate(0, 1);
  }
  painter.drawImage(0, 0, PictureOf(look.picture));
  if (!m_strCaption.isEmpty()) {
    QRect rect = this->rect();
    // On a button 100 wide, an indent of 4 leaves x 4 to 99 from the left, or 0 to 95 from the
    // right.
    if (m_bIndentFromLeft) {
      rect.setLeft(rect.left() + m_nIndent);
    } else {
      rect.setRight(rect.right() - m_nIndent);
    }
    DrawCaption(painter, rect, CaptionFont(), CaptionColour(look.colour));
  }
}

void CBitmapBtn::SetHover(int hover) {
  if (hover == m_nHover) {
    return;
  }
  m_nHover = hover;
  update();
}

void CBitmapBtn::enterEvent(QEnterEvent* event) {
  // No hover while another control is being dragged over.
  if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || m_nHover != 0) {
    SetHover(1);
  }
  QAbstractButton::enterEvent(event);
}

void CBitmapBtn::leaveEvent(QEvent* event) {
  SetHover(0);
  QAbstractButton::leaveEvent(event);
}

void CBitmapBtn::mouseMoveEvent(QMouseEvent* event) {
  QAbstractButton::mouseMoveEvent(event);
  // Moves arrive outside the rectangle while the button holds the press. Hover drops there, and a
  // button pressed, dragged out and back shows no hover again until the mouse button is released.
  const bool inside = rect().contains(event->position().toPoint());
  if (!inside) {
    SetHover(0);
  } else if (!(event->buttons() & Qt::LeftButton) || m_nHover != 0) {
    SetHover(1);
  }
  // Every move is passed on with its global position and buttons, so the owner can follow drags
  // that start on the button.
  emit mouseMoved(event->globalPosition().toPoint(), event->buttons());
}

void CBitmapBtn::mousePressEvent(QMouseEvent* event) {
  switch (event->button()) {
    case Qt::RightButton:
      event->accept();
      // The right press never reaches the base, so it neither presses nor clicks. The id must fit
      // in the low 16 bits to stay apart from the code: with code 2 and id 7 the value is 0x20007.
      emit command((kRightButtonCode << 16) | m_nId);
      return;
    case Qt::MiddleButton:
      event->accept();
      // The middle press is always swallowed, even when no command is sent.
      if (m_bMiddleNotify) {
        emit command((kMiddleButtonCode << 16) | m_nId);
      }
      return;
    case Qt::LeftButton:
      if (m_bAutoRepeat) {
        m_repeatTimer.start(m_nRepeatInterval);
      }
      // The toggle is armed only by this button's own left press, so only a release that follows
      // such a press flips it.
      m_bToggleArmed = m_nToggle != 0;
      break;
    default:
      break;
  }
  QAbstractButton::mousePressEvent(event);
}

void CBitmapBtn::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_repeatTimer.stop();
    if (m_nToggle != 0 && m_bToggleArmed) {
      // A toggle flips wherever the button is released; the owner hears of it
      // before the button repaints.
      m_bToggleArmed = false;
      FlipToggle();
      event->accept();
      return;
    }
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void CBitmapBtn::keyPressEvent(QKeyEvent* event) {
  // A key pressed while the button has the focus shows where the focus is.
  SetFocusRingShown(hasFocus());
  if (IsPressKey(event->key())) {
    // Pressed now, clicked at the release, as the mouse does.
    QAbstractButton::keyPressEvent(event);
    return;
  }
  // Arrows and the rest are the owner's: lists and menus move through their rows.
  event->ignore();
}

void CBitmapBtn::keyReleaseEvent(QKeyEvent* event) {
  // While a key is held, auto-repeat sends release and press pairs. Ignoring those releases keeps
  // a held Space from clicking again and again.
  if (!IsPressKey(event->key()) || event->isAutoRepeat()) {
    event->ignore();
    return;
  }
  // A release without a press, such as a key held while the focus arrived, is eaten without a
  // click.
  if (!isDown()) {
    event->accept();
    return;
  }
  // The flag is set only for the length of the flip or click this release causes.
  m_bKeyboardClick = true;
  if (m_nToggle != 0) {
    FlipToggle();
    event->accept();
  } else {
    QAbstractButton::keyReleaseEvent(event);
  }
  m_bKeyboardClick = false;
}

void CBitmapBtn::focusInEvent(QFocusEvent* event) {
  // Only keyboard focus shows the ring; a window that opens gives the focus to its first
  // control (with the Tab reason), and the ring appears there with the first key.
  const Qt::FocusReason reason = event->reason();
  // The ring appears only for focus moved by Tab, Backtab or a shortcut, and only once the
  // keyboard is in use.
  SetFocusRingShown((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                     reason == Qt::ShortcutFocusReason) &&
                    KeyboardIsInUse());
  QAbstractButton::focusInEvent(event);
}

void CBitmapBtn::focusOutEvent(QFocusEvent* event) {
  // Hover is cleared here without a repaint; only a change of the focus ring repaints.
  m_nHover = 0;
  SetFocusRingShown(false);
  QAbstractButton::focusOutEvent(event);
}

bool CBitmapBtn::event(QEvent* event) {
  const bool handled = QAbstractButton::event(event);
  // The ring is drawn after the base has run paintEvent, with a second painter, so it lies over
  // the picture and the caption.
  if (event->type() == QEvent::Paint && m_bFocusRing) {
    QPainter painter(this);
    DrawFocusRing(painter, rect());
  }
  return handled;
}

void CBitmapBtn::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    m_repeatTimer.stop();
    // A disabled button hears no leave: disabled under the pointer (its own click
    // started a long action, say), it would keep looking hovered, and so enabled.
    SetHover(0);
  }
  QAbstractButton::changeEvent(event);
}

SkinRect CreateSkinButton(CBitmapBtn& button, QStringView section, QStringView key,
                          const StatePictures& pictures, QWidget* parent, bool withCaption, int align,
                          int indent, int fontHeight) {
  XmlTree& buttons = pictures.ButtonsDocument();
  const SkinRect entry = ParseSkinRect(SkinText(buttons, section, key));
  // The entry's rectangle is moved by the pictures' offset to give the button's place in its
  // parent.
  const QRect place = ToQRect(entry).translated(pictures.nOffsetX, pictures.nOffsetY);
  const QSize size = place.size();

  button.setParent(parent);
  button.setGeometry(place);
  button.SetSkinKey(key.toString());

  // With per-control pictures, each control's picture sits at the top-left corner. Otherwise it is
  // cut at the button's own place in the window-sized pictures.
  const QRect pictureRect = pictures.perControl ? QRect(QPoint(0, 0), size) : place;
  // A missing source picture gives a null image, so that state paints nothing.
  const auto cut = [&](const QImage* source) { return source ? CutPicture(*source, pictureRect) : QImage(); };
  button.SetPictures(cut(pictures.normal), cut(pictures.over), cut(pictures.down), cut(pictures.disable));

  if (pictures.mask != nullptr) {
    const QRegion region = RegionFromMask(*pictures.mask);
    // A mask that yields no region shows the error message and leaves the button rectangular.
    if (region.isEmpty()) {
      ShowSkinMessage(parent, QStringLiteral("error"));
    } else {
      button.setMask(region);
    }
  }
  if (withCaption) {
    const QString face = SkinAttribute(buttons, section, key, skinkey::kAttrFont);
    if (!face.isEmpty()) {
      button.SetFontFace(face);
    }
    button.SetCaption(SkinText(CurrentSkinSet().Strings(), section, key), indent, true);
  }
  button.m_nAlign = align;
  // A fontHeight of -1 means the height comes from the entry's size attribute, and only for a
  // captioned button.
  if (fontHeight != -1) {
    button.m_nFontHeight = fontHeight;
  } else if (withCaption) {
    const QString height = SkinAttribute(buttons, section, key, skinkey::kAttrSize);
    if (!height.isEmpty()) {
      button.m_nFontHeight = height.toInt();
    }
  }
  // An entry the skin does not have gives an empty place: such a button stays hidden,
  // out of the focus chain and of the screen reader's way.
  button.setVisible(!size.isEmpty());
  // The entry is returned as parsed, without the offset applied.
  return entry;
}
