// The postal key's normalisation and cut, and the forms the fallbacks compare
// addresses in, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "postal/postal_canonical.h"
#include "postal/postal_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kel::PostalKey(bytes);
    const std::string text = kel::ToHalfWidth(kel::Utf8ToShiftJis(bytes));
    kel::PostalKey(text);
    kel::FormatPostalCode(bytes.substr(0, 12));
    for (const std::string_view input : {bytes, std::string_view(text)}) {
        const std::string folded =
            kel::FoldKanaVariants(kel::NormalisePostalAddress(kel::RemoveSpaces(input)));
        // An offset equal to the size is allowed and leaves an empty town; a larger one would make
        // the substr below throw, so it is trapped first.
        const std::size_t town = kel::KyotoTownStart(folded);
        if (town > folded.size()) __builtin_trap();
        kel::CanonicalTown(kel::SkipLeadingAza(std::string_view(folded).substr(town)));
        kel::StripNotes(input);
        // The halves stand for two separate arguments: 5 bytes give 2 and 3. The cut may fall
        // inside a character.
        kel::CityNameForms(input.substr(0, input.size() / 2), input.substr(input.size() / 2));
    }
    return 0;
}
