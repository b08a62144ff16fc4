// The postal key's normalisation and cut on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "extract/postal_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kel::PostalKey(bytes);
    kel::PostalKey(kel::ToHalfWidth(kel::Utf8ToShiftJis(bytes)));
    kel::FormatPostalCode(bytes.substr(0, 12));
    return 0;
}
