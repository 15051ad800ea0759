#include "common/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace common {

void readTimeZoneOnce() {
    // ":/etc/localtime" is the zone the C library uses without TZ; Qt takes it as the system zone too.
    if (::setenv("TZ", ":/etc/localtime", 0) == 0)
        ::tzset();
}

}  // namespace common
