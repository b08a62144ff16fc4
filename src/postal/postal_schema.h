// The postal database's tables and columns, as the builder writes them and the
// lookup reads them. Databases already shipped use these names: they never change.
#pragma once

namespace kel {

// One row per postal area: the key the lookup makes of its address (CP932) and
// its seven-digit code, indexed by the key in the data's order.
inline constexpr const char* kPostalAreaTable = "T04_POST";
inline constexpr const char* kPostalAreaIndex = "T04_POST_Address";
inline constexpr const char* kPostalAddressColumn = "Address";
inline constexpr const char* kPostalCodeColumn = "Code";  // also the towns' code

// Each city's towns as the fallbacks compare them, with the code (empty where
// the town has several).
inline constexpr const char* kPostalTownTable = "T05_POST_TOWN";
inline constexpr const char* kPostalCityIdColumn = "CityId";  // also the city names' city
inline constexpr const char* kPostalTownColumn = "Town";

// The ways an address may name each city (a null city where a name has several),
// and whether the data writes the name so.
inline constexpr const char* kPostalCityTable = "T06_POST_CITY";
inline constexpr const char* kPostalCityNameColumn = "Name";
inline constexpr const char* kPostalWrittenColumn = "Written";

}  // namespace kel
