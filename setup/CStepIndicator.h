#pragma once

#include "skin/widgets/CBitmapBtn.h"

// One of the installer's four step indicators. A step that is done shows a check
// mark and a quiet caption on the dark surface; the current step shows the light
// surface with the accent dot and a bold accent caption; a step still to come shows
// only a muted caption on the dark surface.
class CStepIndicator : public CBitmapBtn {
  Q_OBJECT

 public:
  enum class StepLook { Done, Current, Coming };

  using CBitmapBtn::CBitmapBtn;

  void SetStepLook(StepLook look);
  StepLook CurrentLook() const { return m_look; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StepLook m_look = StepLook::Coming;
};
