#pragma once

// The running product's two windows, "Tarvik Wenlo" and "Tarvik Wenlo Glimmet", found
// through the window directory (in this process and on the session bus).

// True when either window exists.
bool ProductWindowsExist();

// Asks both windows to close (missing ones are skipped) and waits until neither
// exists any more, at most MAXWAITMS milliseconds, handling this thread's events
// meanwhile so that windows of this process can act on the request. True when both
// are gone.
bool CloseProductWindows(int maxWaitMs);
