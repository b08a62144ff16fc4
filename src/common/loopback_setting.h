// Whether a URL is on this machine: the test seams of the waits (see timer.h)
// are honoured only for such a URL, never for a real portal.
#pragma once

#include <string>

namespace kel {

// Whether `url`'s host is 127.0.0.1 or localhost. A URL with user information
// ("user@host") or anything but a port after the host is never loopback.
bool IsLoopbackUrl(const std::string& url);

}  // namespace kel
