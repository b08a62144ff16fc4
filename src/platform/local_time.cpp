/*
 * Formats a moment as local time; both public functions go through Formatted and differ in the
 * moment and the pattern.
 */
#include "platform/local_time.h"

#include <time.h>

#include <array>
#include <ctime>

namespace kel {

namespace {

std::string Formatted(time_t when, const char* format) {
    tm local{};
    std::array<char, 32> text{};
#ifdef _WIN32
    const bool converted = ::localtime_s(&local, &when) == 0;
#else
    const bool converted = ::localtime_r(&when, &local) != nullptr;
#endif
    // strftime returns 0 when the text does not fit; that and a failed conversion give an empty
    // string.
    if (!converted || std::strftime(text.data(), text.size(), format, &local) == 0) return {};
    return text.data();
}

}  // namespace

std::string LocalTimeText() { return Formatted(::time(nullptr), "%Y-%m-%d %H:%M:%S"); }

std::string LocalClockText(std::time_t when) { return Formatted(when, "%H:%M"); }

}  // namespace kel
