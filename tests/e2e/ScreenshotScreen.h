#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class E2eSandbox;

// The sandbox's X screen as a screenshot scene sees it: windows found by title, clicks
// in a window's own coordinates, and grabs of the whole screen taken once what the
// programs draw has come to rest, saved under the names the screenshot folder uses.
class ScreenshotScreen {
 public:
  // Saves into OUTFOLDER (created when missing).
  ScreenshotScreen(const E2eSandbox& sandbox, const QString& outFolder);

  // The visible top-level window with exactly TITLE ("" when there is none).
  QString Window(const QString& title) const;
  bool WaitForWindow(const QString& title) const;
  bool WaitForNoWindow(const QString& title) const;
  int WindowWidth(const QString& title) const;

  // Clicks at AT in the client area of the visible window TITLE.
  void ClickIn(const QString& title, QPoint at) const;
  // Moves the pointer to AT on the screen (away from every window: no hover looks).
  void MovePointer(QPoint at) const;

  // Grabs show AREA of the screen from now on (a compositor's output inside the X screen)
  // instead of the whole screen.
  void ShowOnly(const QRect& area) { m_area = area; }
  // The screen (or its area) as the X server shows it now (null when the grab failed).
  QImage Grab() const;
  // The screen once it has come to rest: consecutive grabs that (nearly) agree, so an
  // animation in a small area (a busy band) does not hold the shot back. Null on time-out.
  QImage SteadyScreen() const;
  // The first steady screen that differs from BEFORE: after a click, the window's answer.
  QImage SteadyScreenOtherThan(const QImage& before) const;

  // Writes IMAGE as NAME.png into the out folder and prints its path; false when the
  // image is null or cannot be written.
  bool Save(const QImage& image, const QString& name) const;
  // SteadyScreen() saved as NAME.
  bool Shoot(const QString& name) const;

 private:
  const E2eSandbox& m_sandbox;
  QString m_outFolder;
  QRect m_area;
};

// The share of pixels in which A and B differ, 0 to 1 (1 when their sizes differ).
double DifferingShare(const QImage& a, const QImage& b);
