// Listing and search harvesters: one page per category and area, each detail
// link handed to the category's extractor.
#pragma once

#include <string>

#include "harvest/run/harvest_worker.h"

namespace kel {

// The harvester of the pair at CategoryIndex and AreaIndex, by category and mode.
void HarvestPair(HarvestWorker& worker);

void HarvestHairList(HarvestWorker& worker);
void HarvestSalonList(HarvestWorker& worker);
void HarvestClinicList(HarvestWorker& worker);
void HarvestNewListings(HarvestWorker& worker);

// "svcSD" ... "svcSG" for the regions 0..8; empty for any other index.
std::string ServiceAreaCode(int regionIndex);

}  // namespace kel
