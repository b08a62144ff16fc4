/*
 * Works out in memory which city each name form stands for and which code each town has, then
 * writes both results as tables. The areas are walked once: a new city key gets an id and adds its
 * name forms, and each area adds its town under that id. Nothing is written until the maps are
 * complete, because a later area can still make a name or a town ambiguous.
 */
#include "postal_fallback_tables.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "build_statements.h"
#include "common/text.h"
#include "postal/cipher_database.h"
#include "postal/postal_canonical.h"
#include "postal/postal_fallbacks.h"
#include "postal/postal_lookup.h"
#include "postal/postal_schema.h"

namespace kel {

namespace {

SqliteStatement Prepare(sqlite3* db, const std::string& sql) {
    std::string error;
    SqliteStatement statement = PrepareStatement(db, sql, error);
    if (!statement) FailToWrite(db);
    return statement;
}

// SQLite does not copy the text, so it must stay alive and unchanged until the step; the callers
// pass map entries, which outlive it.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void StepOnce(sqlite3* db, sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) FailToWrite(db);
}

struct NameUse {
    // A set of ids rather than a count, so two forms of one city that read the same do not make
    // the name ambiguous.
    std::set<std::int64_t> Cities;
    bool Written = false;
};

}  // namespace

void WriteFallbackTables(sqlite3* db, const std::vector<PostalArea>& areas) {
    std::map<std::string, std::int64_t> cityIds;  // written city key -> id, in data order
    std::map<std::string, NameUse> names;
    std::map<std::pair<std::int64_t, std::string>, std::string> towns;  // -> code, "" if several
    for (const PostalArea& area : areas) {
        // The new id is computed before the insert, so ids run 1, 2, 3 in data order; for a known
        // key the offered id is dropped.
        const auto [city, added] =
            cityIds.emplace(PostalAreaCityKey(area), static_cast<std::int64_t>(cityIds.size() + 1));
        if (added) {
            const std::string prefecture = ToHalfWidth(Utf8ToShiftJis(area.Prefecture));
            const std::string cityName = RemoveSpaces(ToHalfWidth(Utf8ToShiftJis(area.City)));
            for (const CityName& form : CityNameForms(prefecture, cityName)) {
                NameUse& use = names[form.Name];
                use.Cities.insert(city->second);
                use.Written = use.Written || form.Written;
            }
        }
        const auto [town, first] =
            towns.emplace(std::pair{city->second, PostalAreaTownKey(area)}, area.Code);
        // With codes 0600001, 0600002, 0600001 for one town, the second clears the entry and the
        // third differs from "" and leaves it empty, so the ambiguity sticks.
        if (!first && town->second != area.Code) town->second.clear();
    }

    ExecOrFail(db, std::string("CREATE TABLE ") + kPostalCityTable + "(" + kPostalCityNameColumn +
                       " TEXT PRIMARY KEY, " + kPostalCityIdColumn + " INTEGER, " +
                       kPostalWrittenColumn + " INTEGER) WITHOUT ROWID");
    SqliteStatement insertName =
        Prepare(db, std::string("INSERT INTO ") + kPostalCityTable + " VALUES(?1, ?2, ?3)");
    for (const auto& [name, use] : names) {
        BindText(insertName.get(), 1, name);
        if (use.Cities.size() == 1) {
            sqlite3_bind_int64(insertName.get(), 2, *use.Cities.begin());
        } else {
            sqlite3_bind_null(insertName.get(), 2);
        }
        sqlite3_bind_int(insertName.get(), 3, use.Written ? 1 : 0);
        StepOnce(db, insertName.get());
    }

    ExecOrFail(db, std::string("CREATE TABLE ") + kPostalTownTable + "(" + kPostalCityIdColumn +
                       " INTEGER, " + kPostalTownColumn + " TEXT, " + kPostalCodeColumn +
                       " TEXT, PRIMARY KEY(" + kPostalCityIdColumn + ", " + kPostalTownColumn +
                       ")) WITHOUT ROWID");
    SqliteStatement insertTown =
        Prepare(db, std::string("INSERT INTO ") + kPostalTownTable + " VALUES(?1, ?2, ?3)");
    for (const auto& [key, code] : towns) {
        sqlite3_bind_int64(insertTown.get(), 1, key.first);
        BindText(insertTown.get(), 2, key.second);
        // An ambiguous town's code is bound as empty text, not as NULL, since data() of an empty
        // string is not a null pointer.
        BindText(insertTown.get(), 3, code);
        StepOnce(db, insertTown.get());
    }
}

}  // namespace kel
