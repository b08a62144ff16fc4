#include "platform/local_time.h"

#include <time.h>

#include <array>
#include <ctime>

namespace kel {

std::string LocalTimeText() {
    const time_t now = ::time(nullptr);
    tm local{};
    std::array<char, 32> text{};
    if (::localtime_r(&now, &local) == nullptr ||
        std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local) == 0)
        return {};
    return text.data();
}

}  // namespace kel
