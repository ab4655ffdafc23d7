#pragma once

class QWidget;

class QString;

// Centres a top-level WINDOW on its parent window, or on its screen without one. A
// Wayland compositor places windows itself and ignores this.
void CentreOnParent(QWidget& window);

// Restores, raises and activates WINDOW at another program's request. On Wayland the
// compositor activates a window only with an XDG activation token of the user's
// action: ACTIVATIONTOKEN goes with the request when the caller had one. Where the
// compositor refuses, or without a token, the window asks for the user's attention.
void BringForward(QWidget& window, const QString& activationToken);
