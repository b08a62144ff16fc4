// The wall-clock time of the user's time zone, as text for logs and reports.
#pragma once

#include <string>

namespace kel {

// The current local time as "YYYY-MM-DD hh:mm:ss".
std::string LocalTimeText();

}  // namespace kel
