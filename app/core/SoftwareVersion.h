#pragma once

#include <QString>

// The main program's version: the text of SW_VERSION in section INFO of the
// Skins.xml beside the program file; empty when the file or the entry is missing.
QString GetSoftwareVersion();
// The same for the Skins.xml in FOLDER (ending in a separator).
QString ReadSoftwareVersion(const QString& folder);
