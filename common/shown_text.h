#pragma once

#include <QString>

namespace common {

// Text from outside (a file name, a stored zip name, a settings value) made safe to print or show: every
// control character and line or paragraph separator is written as \xHH (or \uHHHH above 0xFF), so a name
// cannot move the cursor, retitle a terminal or break a line. A listed file name never holds a backslash,
// so the escape cannot be mistaken for part of a name.
QString shownText(const QString& text);

}  // namespace common
