#pragma once

#include <QByteArray>
#include <QString>

// The demo site's catalog files name the site's address. A test that serves them at an
// address of its own signs its copy again with the build tree's demo key, whose public
// half the program folder holds. SERIAL is the publication's serial; 0 gives the time
// of signing, so that a later signature never has a lower one. Empty when the key
// cannot be read.
QByteArray SignDemoCatalog(const QString& fileName, const QByteArray& content, qint64 serial = 0);
