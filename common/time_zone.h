#pragma once

namespace common {

// Makes the local time zone be read once for the whole process. Without TZ in the environment, as on a
// normal desktop, the C library looks at the system's zone file again at every conversion of a time,
// several times for each file a run lists or restores; naming that file in TZ keeps the zone it read.
// Call first thing in main, before any thread starts. Nothing changes where TZ is set already.
void readTimeZoneOnce();

}  // namespace common
