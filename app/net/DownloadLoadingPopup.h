#pragma once

// A busy popup that shows a download's percentage; the skinned busy popup implements it.
class DownloadLoadingPopup {
 public:
  virtual ~DownloadLoadingPopup() = default;
  virtual void SetProgress(int nPercent) = 0;
};
