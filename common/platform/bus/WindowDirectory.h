#pragma once

#include <QString>

// Finding another program's top-level window by its exact title and posting it a
// request, across the processes of the session (through the session bus) and within
// this process. Without a session bus only this process's windows are found.
namespace platform {

// True when a window with TITLE exists in this process or on the session bus.
bool WindowExists(const QString& title);
// Asks the window TITLE to close, like posting it WM_CLOSE: returns once the request
// is on its way, without waiting for the window. False when no such window exists.
bool PostWindowClose(const QString& title);
// Asks the window TITLE to come forward (restore, raise, activate). False when no
// such window exists.
bool PostWindowActivate(const QString& title);
// The same with the XDG activation token of the user's action (from the environment's
// XDG_ACTIVATION_TOKEN, say), which the window needs to come forward on Wayland; an
// empty token sends the plain request, which programs of before the token understand.
bool PostWindowActivate(const QString& title, const QString& activationToken);
// The same for a caller that ends right after asking: returns once the window's
// process has the request (or after a second without an answer), so that the request
// is not lost with the caller. False when no such window exists or it did not answer.
bool SendWindowActivate(const QString& title, const QString& activationToken);

}  // namespace platform
