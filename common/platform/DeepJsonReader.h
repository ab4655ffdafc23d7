#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace platform {

// Reads BYTES, UTF-8 JSON text, as one value into *VALUE, allowing objects and lists
// nested up to MAXNESTING levels. QJsonDocument stops at 1024 levels, while a registry
// store key 512 levels deep needs a few more; this reader allows what the store can
// write and refuses anything deeper before the stack could suffer. False with *WHY
// saying what is wrong and at which byte when the text is not such JSON.
bool ReadDeepJson(const QByteArray& bytes, int maxNesting, QJsonValue* value, QString* why);

}  // namespace platform
