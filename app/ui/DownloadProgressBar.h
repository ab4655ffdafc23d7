#pragma once

// A slider that shows a download's percentage (0 to 100); the skinned slider implements it.
// DlgDownload moves it from the download driver's progress signals.
class DownloadProgressBar {
 public:
  virtual ~DownloadProgressBar() = default;
  virtual int GetPos() const = 0;
  virtual void SetPos(int nPos) = 0;
  virtual void Repaint() = 0;
};
