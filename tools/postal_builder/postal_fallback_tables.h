// Writes the tables the lookup's fallbacks read: T05_POST_TOWN and T06_POST_CITY.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <vector>

#include "postal_data.h"

namespace kel {

// Creates and fills both tables in `db` (inside the caller's transaction). A town
// or a city name that stands for more than one code or city is kept with an empty
// code or a null city, so that the lookup can refuse it rather than guess.
void WriteFallbackTables(sqlite3* db, const std::vector<PostalArea>& areas);

}  // namespace kel
