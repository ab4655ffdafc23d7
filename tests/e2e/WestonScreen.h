#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

class E2eSandbox;

// A Wayland desktop for end-to-end tests: weston runs with its X11 backend as a window of
// the sandbox's private X server, so that a grab of that server shows what the compositor
// shows, and the programs the sandbox starts afterwards use Qt's Wayland platform on it.
// The desktop is one plain colour, which tells the windows' own pixels apart.
//
// weston's X11 backend moves its pointer by the difference between X motion events and
// takes an absolute place only when the X pointer enters its window. A pointer that was
// inside the window before weston mapped it, or that was held at the screen's edge, leaves
// weston's pointer elsewhere than X's, and a press then lands elsewhere. So the X screen
// is a strip taller than weston's output, and every pointer move leaves weston's window
// through that strip and enters it again.
class WestonScreen {
 public:
  // weston's output; Qt sizes the screen, and so picks the skin folder, from it.
  static constexpr QSize kOutput{1366, 768};
  static constexpr QColor kDesktop{0, 0xCC, 0};

  // The X screen for E2eSandbox::Start: the output and the strip below it.
  static QString XScreen();
  // Whether Debian's weston is installed.
  static bool Available();

  explicit WestonScreen(E2eSandbox& sandbox) : m_sandbox(sandbox) {}

  // Starts weston on the sandbox's X server, waits until it shows its desktop and points
  // the programs started from now on at it. False with ErrorString() when it does not.
  bool Start();
  QString ErrorString() const { return m_error; }

  // What weston's output shows now (null when the grab failed).
  QImage Grab() const;
  // The rectangle of the output taken by windows (rows and columns with more than a
  // pointer's width of pixels that are not the desktop); invalid on a bare desktop.
  static QRect Windows(const QImage& screen);
  // Windows() once it stands still: two grabs in a row that agree. Invalid on time-out.
  QRect SettledWindows() const;

  // Puts weston's pointer at AT on its output; see above.
  void PointAt(QPoint at) const;
  // Presses and releases the left button where the pointer is.
  void Press() const;

 private:
  E2eSandbox& m_sandbox;
  QProcess* m_compositor = nullptr;
  QString m_error;
};

// Whether colours A and B are the same but for what JPEG pictures and scaling change.
bool NearColour(QColor a, QColor b);
// The share of the pixels of PICTURE that SHOWN (as large or larger) shows nearly the same
// from its top-left corner on, 0 to 1.
double ShareLike(const QImage& shown, const QImage& picture);
