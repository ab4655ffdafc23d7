#pragma once

#include <QByteArray>
#include <QString>

// The demo site's catalog files name the site's address. A test that serves them at an
// address of its own signs its copy again with the build tree's demo key, whose public
// half the program folder holds. Empty when the key cannot be read.
QByteArray SignDemoCatalog(const QString& fileName, const QByteArray& content);
