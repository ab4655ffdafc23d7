#pragma once

#include <QString>

// Why PATH cannot be read as an input file, in the system's own words ("No such file or
// directory", "Is a directory", "Permission denied"); empty when it can be read.
QString InputFileProblem(const QString& path);

// Prints "PATH: problem" to standard error when PATH cannot be read as an input file.
// True when it can.
bool CheckInputFile(const QString& path);
