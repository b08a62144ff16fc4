// Listing and search harvesters: one page per category and area, each detail
// link handed to the category's extractor.
#pragma once

#include <string>

#include "harvest/listings/pair_context.h"

namespace kel {

// The harvester of the pair at CategoryIndex and AreaIndex, by category and mode.
void HarvestPair(PairContext& pair);

void HarvestHairList(PairContext& pair);
void HarvestSalonList(PairContext& pair);
void HarvestClinicList(PairContext& pair);
void HarvestNewListings(PairContext& pair);

// "svcSD" ... "svcSG" for the regions 0..8; empty for any other index.
std::string ServiceAreaCode(int regionIndex);

}  // namespace kel
