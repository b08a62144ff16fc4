// The ways of finding a postal code that are tried when the literal key of an
// address is not in T04_POST. They read two tables that the builder writes beside
// it: T05_POST_TOWN (one row per city and town as the fallbacks compare them, with
// the code, or an empty code where the town has several) and T06_POST_CITY (the
// ways an address may name each city). A fallback answers only when the town it
// finds carries one code; a town with several codes ends the search with none.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "postal/cipher_database.h"
#include "postal/postal_lookup.h"
#include "postal/postal_schema.h"

namespace kel {

// A query of the fallback tables failed; `Code` is the engine's result code.
struct PostalQueryFailure {
    int Code;
    std::string Detail;
};

class PostalFallbacks {
public:
    // Null when the database has no fallback tables (built before they existed).
    // `literal` is the prepared literal query (Address = ?1) on the same connection.
    // Throws PostalQueryFailure when the tables cannot be read.
    static std::unique_ptr<PostalFallbacks> Open(sqlite3* db, sqlite3_stmt* literal);

    // Tries each fallback on `address` (CP932, trimmed, half-width) in order.
    PostalAnswer Find(std::string_view address);

private:
    struct CityEntry {
        std::int64_t Id;  // -1: the name belongs to more than one city
        bool Written;     // the prefecture and city as the data writes them
    };
    struct CitySplit {
        const CityEntry* City = nullptr;  // null: no city name begins the text
        std::size_t Rest = 0;             // where the town part begins
    };

    PostalFallbacks(sqlite3* db, sqlite3_stmt* literal);
    CitySplit SplitCity(std::string_view text, bool writtenOnly) const;
    // The code the rows carry: nullopt for no row, empty when they disagree.
    std::optional<std::string> LiteralCodes(const std::string& key);
    std::optional<std::string> TownCode(std::int64_t city, const std::string& town);
    // The town that `rest` names up to its first digit, unless already tried.
    using Tried = std::vector<std::pair<std::int64_t, std::string>>;
    std::optional<PostalAnswer> TryTown(std::int64_t city, std::string_view rest, PostalStep step,
                                        Tried& tried);
    std::optional<PostalAnswer> LongestTown(std::int64_t city, std::string_view rest);

    sqlite3* db_;
    sqlite3_stmt* literal_;
    SqliteStatement town_, townRange_;
    std::unordered_map<std::string, CityEntry> cities_;
    std::unordered_map<std::int64_t, bool> kyoto_;  // city id -> a ward of Kyoto city
    std::size_t longestCityName_ = 0;
};

}  // namespace kel
