// Other common ways of writing an area's address, generated from the postal data
// to measure the lookup's fallbacks: Kyoto street directions, spaces, no
// prefecture, "字" before the town, ヶ/ケ/が variants and numbers in kanji.
#pragma once

#include <string>
#include <vector>

#include "postal_data.h"

namespace kel {

struct AddressWriting {
    const char* Name;
    // Whether the area's town can be written this way (UTF-8 data).
    bool (*Applies)(const PostalArea& area);
    // The address (UTF-8); `n` varies the parts that a writing draws from a list.
    std::string (*Write)(const PostalArea& area, std::size_t n);
    // True when the kind is drawn from the towns whose own name (uncut) names one
    // code rather than those whose literal key does: numbered towns share keys.
    bool ByTownName;
};

const std::vector<AddressWriting>& AddressWritings();

}  // namespace kel
