#pragma once

#include "renovo/decimal_number.h"

#include <QByteArray>

#include <optional>

namespace renovo {

// The number in a version file: the product's newest version times 100, with blanks before and after
// allowed; anything else, a line break included, makes the file unreadable (nullopt).
std::optional<DecimalNumber> readVersionFile(const QByteArray& body);

}  // namespace renovo
