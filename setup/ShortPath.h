#pragma once

#include <QString>

// The form of a long folder path the folder picker shows while the user browses:
// up to six dots and the last part of the
// path, in at most LIMIT characters or so. Paths shorter than LIMIT stay as they are.
QString ShortenPath(const QString& path, int limit = 45);
