// The wall-clock time of the user's time zone, as text for logs and reports.
#pragma once

#include <ctime>
#include <string>

namespace kel {

// The current local time as "YYYY-MM-DD hh:mm:ss".
std::string LocalTimeText();

// The local time of day of `when` as "hh:mm" (for "21:40 に再開します").
std::string LocalClockText(std::time_t when);

}  // namespace kel
