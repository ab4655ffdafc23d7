#pragma once

#include <QStringList>

#include "common/platform/NamedLock.h"

// The installer's start-up: one copy at a time (lock "Tarvik_Setup_configure"), the
// debug switch from the arguments, the skin's resolution folder from the screen, and
// the wizard run modally. The program ends when the wizard closes.
class CQX5_SetupApp {
 public:
  static constexpr char kLockName[] = "Tarvik_Setup_configure";
  static constexpr char kVersionText[] = "0.040";

  CQX5_SetupApp();

  // Runs the wizard (ARGUMENTS: those after the program path); false in every case,
  // so the program ends afterwards. A second copy ends at once without a window.
  bool InitInstance(const QStringList& arguments);
  bool SecondCopy() const { return m_bSecondCopy; }

 private:
  platform::NamedLock m_lock;
  bool m_bSecondCopy = false;
};
