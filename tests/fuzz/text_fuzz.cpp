// Feeds arbitrary bytes through the conversion and every text routine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string cp932 = kel::Utf8ToShiftJis(bytes);
    kel::ShiftJisToUtf8(cp932);
    kel::ShiftJisToUtf8(bytes);
    for (const std::string_view text : {std::string_view(cp932), bytes}) {
        kel::Trim(text);
        kel::CleanText(text);
        kel::StripTags(text);
        kel::ToHalfWidth(text);
        std::vector<std::string> pieces;
        kel::SplitByDelimiter(text, "/", pieces);
        kel::SplitByDelimiter(text, "\x81\x40", pieces);
        // The first bytes act as the text to find, the rest as the text searched.
        const std::size_t cut = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 4;
        if (cut < text.size()) {
            kel::ReplaceAll(text.substr(cut), text.substr(0, cut), "x");
            kel::FindText(text.substr(cut), text.substr(0, cut));
        }
    }
    return 0;
}
