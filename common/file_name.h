#pragma once

#include <string_view>

namespace common {

// Whether a name as the file system gives it (bytes) has a faithful Windows form: well-formed UTF-8
// and no backslash. Such a name turns into a Windows path and back into the same bytes; any other name
// would name another file (a backslash splits it, a bad byte decodes to another name).
bool hasWindowsForm(std::string_view name);

}  // namespace common
