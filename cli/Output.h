#pragma once

#include <QString>

// Everything wenlo prints is UTF-8, whatever the locale.
void PrintLine(const QString& text);
void PrintError(const QString& text);

// Prints TEXT to standard error as it stands, without the "wenlo: " of PrintError.
void PrintErrorLine(const QString& text);
