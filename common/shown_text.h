#pragma once

#include <QString>

namespace common {

// Text from outside (a file name, a stored zip name, a settings value) made safe to print or show: every
// control character, format character (bidi overrides and isolates, zero-width characters, the byte order
// mark) and line or paragraph separator is written as \xHH (\uHHHH above 0xFF, \UHHHHHHHH above 0xFFFF),
// so a name cannot move the cursor, retitle a terminal, break a line or read in another order than it is
// stored. A listed file name never holds a backslash, so the escape cannot be mistaken for part of a name.
QString shownText(const QString& text);

}  // namespace common
