/*
 * Finds a postal code by reading an address in looser and looser ways. The constructor prepares
 * the town queries and loads the city names; Find then removes spaces, splits the city off the
 * front and offers the rest to TryTown in several forms, with LongestTown as the last resort. A
 * step returns nullopt to let the next one run, or an answer, which may be a refusal, to end the
 * search. The prepared statements are shared between calls and literal_ stays owned by the caller,
 * so the connection and that statement must outlive the object, and two searches must not overlap.
 */
#include "postal/postal_fallbacks.h"

#include <algorithm>

#include "common/cp932.h"
#include "platform/ascii_case.h"
#include "postal/postal_canonical.h"

namespace kel {

namespace {

// Searching by byte is sound here, since a CP932 trail byte is 0x40 or higher and cannot be taken
// for a digit. Without a digit the whole text is returned.
std::string_view CutAtDigit(std::string_view text) {
    return text.substr(0, std::min(text.find_first_of("0123456789"), text.size()));
}

[[noreturn]] void Fail(sqlite3* db, int rc) { throw PostalQueryFailure{rc, sqlite3_errmsg(db)}; }

SqliteStatement Prepare(sqlite3* db, const std::string& sql) {
    std::string error;
    SqliteStatement statement = PrepareStatement(db, sql, error);
    if (!statement) throw PostalQueryFailure{sqlite3_errcode(db), error};
    return statement;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so `text` must stay alive and
// unchanged until Rows has reset the statement. Callers therefore declare their strings before the
// Rows object, which is destroyed first.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The length is asked for after the text, since fetching the text may convert the value and
    // change its size. A NULL column reads as an empty string.
    return text ? std::string(text,
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// Steps a bound statement through its rows, then resets it whatever happens.
class Rows {
public:
    Rows(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    // The statements are used again by later searches: a reset is needed before new values can be
    // bound, and clearing the bindings drops pointers to text that is about to go away.
    ~Rows() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    bool Next() {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail(db_, rc);
        return false;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

// A found row decides the search: its code answers, an empty code refuses.
std::optional<PostalAnswer> Decide(const std::optional<std::string>& code, PostalStep step) {
    // No row means that this reading says nothing, so the caller goes on to the next.
    if (!code) return std::nullopt;
    if (code->empty()) return PostalAnswer{{}, step, true};
    return PostalAnswer{FormatPostalCode(*code), step, false};
}

bool TableExists(sqlite3* db, const char* name) {
    SqliteStatement probe =
        Prepare(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
    BindText(probe.get(), 1, name);
    Rows rows(db, probe.get());
    return rows.Next() && sqlite3_column_int(probe.get(), 0) > 0;
}

}  // namespace

std::unique_ptr<PostalFallbacks> PostalFallbacks::Open(sqlite3* db, sqlite3_stmt* literal) {
    if (!TableExists(db, kPostalTownTable) || !TableExists(db, kPostalCityTable)) return nullptr;
    return std::unique_ptr<PostalFallbacks>(new PostalFallbacks(db, literal));
}

PostalFallbacks::PostalFallbacks(sqlite3* db, sqlite3_stmt* literal)
    : db_(db),
      literal_(literal),
      town_(Prepare(db, std::string("SELECT ") + kPostalCodeColumn + " FROM " + kPostalTownTable +
                            " WHERE " + kPostalCityIdColumn + " = ?1 AND " + kPostalTownColumn +
                            " = ?2")),
      townRange_(Prepare(db, std::string("SELECT ") + kPostalTownColumn + ", " + kPostalCodeColumn +
                                 " FROM " + kPostalTownTable + " WHERE " + kPostalCityIdColumn +
                                 " = ?1 AND " + kPostalTownColumn + " >= ?2 AND " +
                                 kPostalTownColumn + " <= ?3")) {
    // The city names are few (a few thousand); they are held in memory so that
    // finding where the city ends costs no query.
    SqliteStatement names =
        Prepare(db, std::string("SELECT ") + kPostalCityNameColumn + ", " + kPostalCityIdColumn +
                        ", " + kPostalWrittenColumn + " FROM " + kPostalCityTable);
    Rows rows(db, names.get());
    while (rows.Next()) {
        std::string name = ColumnText(names.get(), 0);
        // A NULL id marks a name that several cities share. It is held as -1, which Find turns
        // into a refusal.
        const bool ambiguous = sqlite3_column_type(names.get(), 1) == SQLITE_NULL;
        const std::int64_t id = ambiguous ? -1 : sqlite3_column_int64(names.get(), 1);
        const bool written = sqlite3_column_int(names.get(), 2) != 0;
        // IsKyotoCity needs the prefecture and city in full, which only the written name has, so
        // the flag is taken from that row and stored by id for the shorter names to use.
        if (written) kyoto_[id] = IsKyotoCity(name);
        longestCityName_ = std::max(longestCityName_, name.size());
        // `name` is moved away here, so the lines that read it must stay above. emplace keeps an
        // entry that is already there, so for a repeated name the first row counts.
        cities_.emplace(std::move(name), CityEntry{id, written});
    }
}

PostalFallbacks::CitySplit PostalFallbacks::SplitCity(std::string_view text,
                                                      bool writtenOnly) const {
    // The longest city name that begins the text.
    std::vector<std::size_t> ends;
    // Collects the ends of whole characters, so that no cut falls inside a two-byte one, and stops
    // at the longest known name, as a longer piece could not match.
    for (std::size_t at = 0; at < text.size() && at < longestCityName_;) {
        at += cp932::CharLengthAt(text, at);
        ends.push_back(at);
    }
    std::string name;
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        name.assign(text.substr(0, *end));
        const auto found = cities_.find(name);
        // A name that is not the written form is passed over when only written ones are wanted,
        // and the shorter pieces still get their turn.
        if (found != cities_.end() && (found->second.Written || !writtenOnly)) {
            return {&found->second, *end};
        }
    }
    return {};
}

std::optional<std::string> PostalFallbacks::LiteralCodes(const std::string& key) {
    BindText(literal_, 1, key);
    Rows rows(db_, literal_);
    std::optional<std::string> agreed;
    while (rows.Next()) {
        const std::string code = ColumnText(literal_, 0);
        if (code.empty()) continue;  // an empty code counts as no code
        // Two different codes give an empty string instead of nullopt, which Decide turns into a
        // refusal, so the looser steps do not run.
        if (agreed && *agreed != code) return std::string();
        agreed = code;
    }
    return agreed;
}

std::optional<std::string> PostalFallbacks::TownCode(std::int64_t city, const std::string& town) {
    sqlite3_bind_int64(town_.get(), 1, city);
    BindText(town_.get(), 2, town);
    Rows rows(db_, town_.get());
    if (!rows.Next()) return std::nullopt;
    return ColumnText(town_.get(), 0);
}

std::optional<PostalAnswer> PostalFallbacks::TryTown(std::int64_t city, std::string_view rest,
                                                     PostalStep step, Tried& tried) {
    // The cut comes before the conversion, so only ASCII digits end the town and a kanji numeral
    // stays in it: "第二町3" is cut to "第二町" and looked up as "第2町".
    std::pair<std::int64_t, std::string> candidate{city, CanonicalTown(CutAtDigit(rest))};
    // A town tried before had no row, since a row would have ended the search, so asking again
    // could only fail again.
    if (std::find(tried.begin(), tried.end(), candidate) != tried.end()) return std::nullopt;
    const std::optional<std::string> code = TownCode(city, candidate.second);
    tried.push_back(std::move(candidate));
    return Decide(code, step);
}

// Unlike TryTown this keeps the digits, so that a town with a number in its name can match.
std::optional<PostalAnswer> PostalFallbacks::LongestTown(std::int64_t city, std::string_view rest) {
    const std::string text = CanonicalTown(rest);
    if (text.empty()) return std::nullopt;
    // Every town that begins `text` sorts between its first character and itself.
    const std::string first = text.substr(0, cp932::CharLengthAt(text, 0));
    sqlite3_bind_int64(townRange_.get(), 1, city);
    BindText(townRange_.get(), 2, first);
    BindText(townRange_.get(), 3, text);
    Rows rows(db_, townRange_.get());
    std::optional<std::string> longest, code;
    while (rows.Next()) {
        const std::string town = ColumnText(townRange_.get(), 0);
        // The range also holds towns that do not begin `text`. For "本町2丁目5" it runs from "本" and
        // takes in "本町", "本町1丁目" and "本町2丁目"; the second is dropped here and the last wins by
        // length.
        if (town.empty() || !text.starts_with(town)) continue;
        // The query sets no order, so the lengths must be compared row by row.
        if (longest && town.size() <= longest->size()) continue;
        // "第1" does not begin "第12": a number in a town name ends where the town does.
        if (IsAsciiDigit(town.back()) && text.size() > town.size() &&
            IsAsciiDigit(text[town.size()])) {
            continue;
        }
        longest = town;
        // The code follows the longest town even when it is empty: that town then refuses, and a
        // shorter town with a code does not step in.
        code = ColumnText(townRange_.get(), 1);
    }
    return Decide(code, PostalStep::LongestTown);
}

PostalAnswer PostalFallbacks::Find(std::string_view address) {
    const std::string spaceless = RemoveSpaces(address);
    // Without a space to remove, the key would be the literal one again.
    if (spaceless != address) {
        if (auto answer = Decide(LiteralCodes(PostalKey(spaceless)), PostalStep::Spaces)) {
            return *answer;
        }
    }

    // `text` must stay unchanged from here on, as the town parts below are views into it. The
    // folding matches that of the stored city names.
    const std::string text = FoldKanaVariants(NormalisePostalAddress(spaceless));
    Tried tried;
    if (const CitySplit written = SplitCity(text, true); written.City) {
        const std::string_view rest = std::string_view(text).substr(written.Rest);
        if (auto answer = TryTown(written.City->Id, rest, PostalStep::Notation, tried)) {
            return *answer;
        }
        const std::string_view town = SkipLeadingAza(rest);
        // Skipped when there was no 字 to remove, and when nothing is left before the first digit,
        // which would look up an empty town.
        if (town.size() != rest.size() && !CutAtDigit(town).empty()) {
            if (auto answer = TryTown(written.City->Id, town, PostalStep::Aza, tried)) {
                return *answer;
            }
        }
    }

    // Now the short forms count too, such as a city without its prefecture. If the longest match
    // is still the written name, its town has had its turn above and only the later steps remain.
    const CitySplit any = SplitCity(text, false);
    if (!any.City) return {};
    if (any.City->Id < 0) return {{}, PostalStep::Prefecture, true};  // 府中市: two prefectures
    const std::int64_t city = any.City->Id;
    std::string_view rest = SkipLeadingAza(std::string_view(text).substr(any.Rest));
    if (!any.City->Written) {
        if (auto answer = TryTown(city, rest, PostalStep::Prefecture, tried)) return *answer;
    }

    if (const auto kyoto = kyoto_.find(city); kyoto != kyoto_.end() && kyoto->second) {
        // Only the part before the first digit is searched, so that a 通 or a direction after the
        // house number does not move the start. Both views begin at the same byte, so the offset
        // holds for `rest` as well.
        const std::size_t town = KyotoTownStart(CutAtDigit(rest));
        if (town > 0) {
            rest.remove_prefix(town);
            if (CutAtDigit(rest).empty()) return {};  // a street with no town after it
            if (auto answer = TryTown(city, rest, PostalStep::KyotoStreet, tried)) return *answer;
        }
    }

    // With the street removed for Kyoto, the longest town that begins what is left decides; if
    // there is none, the answer is the default one, without a code.
    return LongestTown(city, rest).value_or(PostalAnswer{});
}

}  // namespace kel
