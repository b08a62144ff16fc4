// Listing and search harvesters: one page per category and area, each detail
// link handed to the category's extractor.
#pragma once

#include <string>

#include "harvest/my_thread.h"

namespace kel {

void HarvestHairList(TMyThread& thread);
void HarvestSalonList(TMyThread& thread);
void HarvestClinicList(TMyThread& thread);
void HarvestNewListings(TMyThread& thread);

// "svcSD" ... "svcSG" for the regions 0..8; empty for any other index.
std::string ServiceAreaCode(int regionIndex);

}  // namespace kel
