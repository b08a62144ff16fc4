// The line split and the delimited-text cut on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/line_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kel::SplitLines(bytes);
    kel::SplitDelimitedText(bytes, '>', '"');
    return 0;
}
