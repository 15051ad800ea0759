#pragma once

#include <QString>

namespace common {

// Letter-case folding that covers "a" to "z" only, as the stored texts and paths compare.
inline QString toUpperAscii(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

}  // namespace common
