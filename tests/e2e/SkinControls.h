#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringView>

class XmlTree;

// Where an end-to-end test clicks a control of a real window: the places come from the
// same documents the programs read, so a test follows the skin wherever it moves a
// control.

// The place of SECTION/KEY of a skin buttons document ("name, x, y, w, h, ...") in
// its window's client area; an empty rectangle when the entry is missing.
QRect ControlRect(XmlTree& buttons, QStringView section, QStringView key);
// The same from the buttons document at BUTTONSXML (read each time; an empty
// rectangle when the file cannot be read).
QRect ControlRect(const QString& buttonsXml, QStringView section, QStringView key);

// The middle of that place, where a click lands on the control. Missing entries give
// (0, 0) of an empty rectangle's centre: check ControlRect first when that matters.
QPoint ControlCentre(XmlTree& buttons, QStringView section, QStringView key);
QPoint ControlCentre(const QString& buttonsXml, QStringView section, QStringView key);

// The uninstaller's place KEY (YES, NO, MAIN, ...) from the BUTTONPOS section of its
// list file at LISTPATH, read as the uninstaller reads it.
QRect UninstallerPlace(const QString& listPath, const QString& key);
// Where the uninstaller puts its closing page's one button (OK) in a window
// WINDOWWIDTH wide: No's size and top, centred under the page text.
QRect UninstallerClosingButton(const QString& listPath, int windowWidth);
