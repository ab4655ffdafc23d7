#pragma once

#include <QString>

// The data folder that the main program and the tray program share (catalog files,
// picture cache) and the uninstaller removes: the per-user application data folder
// + "TarvikWenlo/". Only the path; the main program creates it (DataFolder()).
// Empty when there is no application data folder.
QString DataFolderPath();
