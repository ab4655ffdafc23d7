#pragma once

#include <QImage>
#include <QTimer>

#include "common/platform/bus/BusWindow.h"
#include "skin/widgets/CBaseDlg.h"

class CLoadingDlg;

// The work a busy popup runs on the UI thread; 0 means it succeeded.
class LoadingJob {
 public:
  virtual ~LoadingJob() = default;
  virtual int Run(CLoadingDlg& popup) = 0;
};

// The skinned busy popup: runs one job from a timer shortly after it opens and
// shows the job's progress as a band from row 558 of its picture (in proportion in
// a picture drawn for one resolution). It stays
// invisible (0 x 0) until the job's first SetProgress. Listed in the window
// directory as "Tarvik WARN_DLG" while open.
class CLoadingDlg : public CBaseDlg {
  Q_OBJECT

 public:
  // The job's timer (its id on the original platform) and its period.
  static constexpr int kJobTimerId = 65537;
  static constexpr int kJobTimerMs = 10;
  // The progress band starts at this row; in a picture from a resolution folder
  // ("PopDlg/1920x1080/") it is in proportion to the picture's height against
  // kPictureHeight, the height at the 960x540 scale.
  static constexpr int kBandTop = 558;
  static constexpr int kPictureHeight = 580;
  // The popup waits this long twice after the job before it closes, so that the last
  // progress stays visible.
  static constexpr int kCloseWaitMs = 100;

  explicit CLoadingDlg(QWidget* parent = nullptr);
  ~CLoadingDlg() override;

  void SetWork(LoadingJob* job) { m_pJob = job; }
  // The first row of the progress band in the popup's picture.
  int BandTop() const;
  // The job's progress in percent (0 ... 100); the first call makes the popup
  // visible at its picture's size, a changed value repaints at once.
  void SetProgress(int percent);
  int Progress() const { return m_nProgress; }
  // Runs the popup modally: 1 when the job ran and returned 0, else 2.
  int DoModal();

 protected:
  void OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void RunJob();

  int m_nProgress = 0;
  bool m_bPerResolution = false;
  LoadingJob* m_pJob = nullptr;
  QImage m_bar;
  QTimer m_jobTimer;
  platform::BusWindow m_busWindow;
};
