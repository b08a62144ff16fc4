// The pattern wrapper with the portal patterns on arbitrary page lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/pattern.h"
#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so each pattern is built once per process and not again for every input.
    static const kel::Pattern lazy("<p><span class=\"numberOfResult\">(.*?)</span>件");
    static const kel::Pattern linkSet("https://x/slnH([-_.!~*'()a-zA-Z0-9;/?:@&=+$,%#]+)");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // In the CP932 form the second byte of a character can equal an ASCII one, such as a
    // backslash.
    for (const auto& text : {std::string(bytes), kel::Utf8ToShiftJis(bytes)}) {
        lazy.FindFirst(text);
        lazy.FindAll(text);
        linkSet.FindAll(text);
    }
    return 0;
}
