#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QTimer>

#include "skin/SkinRect.h"
#include "skin/widgets/StatePictures.h"

// The one push button of the four programs: shows one of four pictures (normal,
// over, down, disable) cut from its window's state pictures, with an optional
// caption in the skin's font. It shows hover itself, can be a two-state (toggle)
// button, can repeat its command while held, and reports right and middle presses.
// The keyboard never presses it.
//
// Notifications to the owner are the command signal with the values the owner's
// handling expects in wParam (the button itself is the sender):
//   left click, normal mode:  the control id (click code 0 in the high word), after
//                             QAbstractButton::clicked;
//   left click, toggle mode:  kToggleCommand, after the checked state has flipped,
//                             also when released outside the button;
//   right button down:        (kRightButtonCode << 16) | id;
//   middle button down:       (kMiddleButtonCode << 16) | id (unless turned off);
//   auto-repeat tick:         kRepeatCommand, every repeat interval while held.
// Every mouse move over the button is forwarded by mouseMoved in screen coordinates.
class CBitmapBtn : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr quint32 kRepeatCommand = 122;
  static constexpr quint32 kToggleCommand = 23;
  static constexpr quint32 kRightButtonCode = 0x00FF;
  static constexpr quint32 kMiddleButtonCode = 0xFFFF;
  // The repeat timer of the button (a timer of the window system with this id on
  // the original platform); its period is m_nRepeatInterval.
  static constexpr int kRepeatTimerId = 256;

  // Caption alignment values.
  static constexpr int kAlignLeft = 0;
  static constexpr int kAlignCentre = 1;
  static constexpr int kAlignRight = 2;

  // Which picture and caption colour a state shows.
  enum class Picture { Normal, Over, Down, Disable };
  enum class Colour { Normal, Over, Down, Disabled };
  struct Look {
    Picture picture;
    Colour colour;
    friend bool operator==(const Look&, const Look&) = default;
  };
  struct State {
    bool toggleMode = false;
    bool disabled = false;
    bool checked = false;
    bool hover = false;
    bool pressed = false;
  };
  // The drawing tables of toggle and normal mode.
  static Look ChooseLook(const State& state);

  explicit CBitmapBtn(QWidget* parent = nullptr);
  ~CBitmapBtn() override;

  void SetCaption(const QString& text, int indent = 0, bool indentFromLeft = true);
  const QString& Caption() const { return m_strCaption; }
  void SetFontFace(const QString& face);
  const QString& FontFace() const { return m_strFontFace; }
  void SetChecked(int checked);
  int Checked() const { return m_nChecked; }
  void SetToolTipText(const QString& text);
  // The four pictures, each the size of the button.
  void SetPictures(const QImage& normal, const QImage& over, const QImage& down, const QImage& disable);
  // The name screen readers and UI tools find the button by when it has no caption.
  // Its accessible name is its caption, or without one the skin's text for KEY in the
  // strings section ACCESSIBLE.
  void SetSkinKey(const QString& key);
  const QString& SkinKey() const { return m_strSkinKey; }
  bool IsHover() const { return m_nHover != 0; }

  // A button that only shows its caption (the installer's texts) takes no focus and
  // reads as text, not as a button.
  void SetTextOnly(bool textOnly);
  bool IsTextOnly() const { return m_bTextOnly; }
  // The focus ring: shown while the button has the keyboard's focus, or while a list
  // whose current row this button shows has it.
  void SetFocusRingShown(bool shown);
  bool IsFocusRingShown() const { return m_bFocusRing; }
  // Presses the button as a whole click, for the keyboard and for screen readers: a
  // toggle button flips and notifies, another one clicks. Nothing when disabled or hidden.
  void Activate();
  // True while the click being notified came from the keyboard.
  bool IsKeyboardClick() const { return m_bKeyboardClick; }

  // Plain settable fields.
  int m_nToggle = 0;
  bool m_bAutoRepeat = false;
  int m_nRepeatInterval = 100;
  bool m_bPressedShift = false;
  int m_nAlign = kAlignCentre;
  // Colours in the skin's 0x00BBGGRR layout.
  quint32 m_crNormal = 0xFFFFFF;
  quint32 m_crOver = 0xFFFFFF;
  quint32 m_crDown = 0xFFFFFF;
  quint32 m_crDisabled = 0x828282;
  int m_nFontHeight = 14;
  int m_nFontWeight = 500;
  quint16 m_nId = 0;
  // The installer and the uninstaller send nothing for the middle button and draw a
  // checked caption in the normal colour.
  bool m_bMiddleNotify = true;
  bool m_bCheckedOverColour = true;

 signals:
  void command(quint32 wParam);
  void mouseMoved(QPoint screenPos, Qt::MouseButtons buttons);

 protected:
  // The state the drawing tables read.
  State CurrentState() const;
  QColor CaptionColour(Colour colour) const;
  const QImage& PictureOf(Picture picture) const;
  // Draws the caption into RECT (one line, vertically centred, end ellipsis).
  void DrawCaption(QPainter& painter, const QRect& rect, const QFont& font, const QColor& colour) const;
  QFont CaptionFont(int characterWidth = 0) const;

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Draws the focus ring over whatever the paint handler of a derived button drew.
  bool event(QEvent* event) override;

  QImage m_normal;
  QImage m_over;
  QImage m_down;
  QImage m_disable;
  QString m_strCaption;
  int m_nIndent = 0;
  bool m_bIndentFromLeft = true;
  QString m_strFontFace;
  int m_nChecked = 0;
  int m_nHover = 0;

 private:
  void SetHover(int hover);
  void UpdateAccessibleName();
  // A toggle button's click: the checked state flips and the owner hears of it before
  // the button repaints.
  void FlipToggle();

  QString m_strSkinKey;
  QTimer m_repeatTimer;
  bool m_bToggleArmed = false;
  bool m_bTextOnly = false;
  bool m_bFocusRing = false;
  bool m_bKeyboardClick = false;
};

// Creates BUTTON under PARENT from the buttons-document entry SECTION/KEY (the
// StatePictures' own buttons document when it has one): place moved by the offsets,
// pictures cut from the window's state pictures, shape from the record's mask, and
// with WITHCAPTION the caption from the strings document and the entry's FONT. A
// FONTHEIGHT of -1 takes the entry's SIZE. Returns the entry's rectangle.
SkinRect CreateSkinButton(CBitmapBtn& button, QStringView section, QStringView key,
                          const StatePictures& pictures, QWidget* parent, bool withCaption, int align,
                          int indent, int fontHeight = -1);
