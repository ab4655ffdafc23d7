#pragma once

#include <QStringList>

// "wenlo md5 FILE" and "wenlo sha256 FILE [DIGEST]", listed with fetch in the net group.
int Md5Command(const QStringList& args);
int Sha256Command(const QStringList& args);
