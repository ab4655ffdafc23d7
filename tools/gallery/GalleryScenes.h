#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The scenes of the gallery: each opens real skinned windows of the default skin in
// one state and calls READY once they are on screen.
//   buttons-normal, buttons-hover, buttons-pressed, buttons-disabled, buttons-toggled:
//     the main window with the device panel, every button and the slider in that state
//   menu:     the settings list popup under the settings button with an open sub-list;
//             both lists have more items than rows, so both show a scroll bar
//   warn:     the warning popup "WarnDlg" with OK and Cancel
//   warn-ok:  the warning popup "WarnDlg_OK"
//   busy:     the busy popup at 60 %
//   warn-over-main, busy-over-main: the same popups opened modally over the main
//             window, which they dim
QStringList GallerySceneNames();

// Shows SCENE; false when there is no such scene. RESOLUTION_FOLDER is the skin
// folder ("960x540/", ...).
bool ShowGalleryScene(const QString& scene, const QString& resolutionFolder, std::function<void()> ready);
