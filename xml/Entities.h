#pragma once

#include <QString>
#include <QStringView>

// Replaces character references ("&#65;", "&#x41;") and the named entities of
// HTML 4.01 plus "apos" by their characters. A reference is '&', at most nine ASCII
// characters and ';'; anything else (unknown name, code 0, a code beyond U+10FFFF,
// no ';') keeps its '&' as it stands.
QString DecodeEntities(QStringView text);
