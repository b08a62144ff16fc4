// Writes the T04_POST table of the postal database.
#pragma once

#include <string>
#include <vector>

#include "postal_data.h"

namespace kel {

// Writes a database keyed with `password` to `outPath`: one T04_POST row per
// area, in the given order, an index on Address, and the fallback tables. The database is written
// beside `outPath` under a temporary name and renamed into place only when
// complete, so a failed build leaves any earlier database untouched.
void BuildPostalDatabase(const std::vector<PostalArea>& areas, const std::string& password,
                         const std::string& outPath);

}  // namespace kel
