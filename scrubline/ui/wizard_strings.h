#pragma once

#include <QString>

namespace scrubline {

// The text of an id of the program's string table; empty for an unknown id.
QString wizardString(int id);

}  // namespace scrubline
