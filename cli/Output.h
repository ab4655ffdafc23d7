#pragma once

#include <QString>

// Everything wenlo prints is UTF-8, whatever the locale.
void PrintLine(const QString& text);
void PrintError(const QString& text);
