#pragma once

// A busy popup that shows a download's percentage; the skinned busy popup implements it.
// DlgDownload passes it the download driver's progress signal.
class DownloadLoadingPopup {
 public:
  virtual ~DownloadLoadingPopup() = default;
  virtual void SetProgress(int nPercent) = 0;
};
