#pragma once

// The main program's debug mode, switched on by the start-up word "debug" and read by
// the main window (no catalog download) and the device panel (every catalog device is
// listed). Fixed at start-up; UI thread only.
bool IsDebugMode();
void SetDebugMode(bool bDebug);
