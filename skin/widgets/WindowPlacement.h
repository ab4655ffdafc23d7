#pragma once

class QWidget;

// Centres a top-level WINDOW on its parent window, or on its screen without one.
void CentreOnParent(QWidget& window);
