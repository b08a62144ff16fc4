// Postal codes for addresses, from the T04_POST table of db/kel_data.db.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/config.h"
#include "common/timer.h"

namespace kel {

// A lookup that could not be carried out (database damaged, locked, ...).
class PostalDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PostalLookup {
public:
    virtual ~PostalLookup() = default;
    // CP932 address (trimmed, half-width digits) -> "〒123-4567" in CP932, or
    // empty when not found. Throws PostalDatabaseError when the lookup fails.
    virtual std::string LookupPostalCode(std::string_view address) = 0;
};

// The key under which T04_POST files an address: normalisation and cut at the
// first ASCII digit. Shared by the lookup and the database builder.
std::string PostalKey(std::string_view address);

// The key's normalisation alone ("丁目" numbers as digits, "条" numbers as kanji,
// without "大字" and "小字"), before the cut.
std::string NormalisePostalAddress(std::string_view address);

// Which way of reading an address gave its code. The literal key comes first; the
// others are tried in this order, each only when those before it found no town.
enum class PostalStep {
    None,         // nothing found
    Literal,      // the key as T04_POST files it
    Spaces,       // spaces between the parts removed
    Notation,     // ヶ/ケ/ヵ/カ/が and kanji or digit numbers written alike on both sides
    Aza,          // the "字" that begins the town part removed
    Prefecture,   // the prefecture (or the district) supplied from the city
    KyotoStreet,  // Kyoto street directions skipped to reach the town
    LongestTown,  // the longest town of the city that the address begins with
};

// Plain Japanese (UTF-8) for a step, as --postal-explain prints it.
const char* DescribePostalStep(PostalStep step);

struct PostalAnswer {
    std::string Code;                    // "〒123-4567" in CP932, or empty
    PostalStep Step = PostalStep::None;  // the step that answered, or that refused
    bool Refused = false;                // that step found the town under more than one code
};

// The literal lookup alone, as earlier lists were made, or with the fallbacks.
enum class PostalMatching { Literal, WithFallbacks };

// What [Postal] Fallbacks of db/config.ini asks for.
PostalMatching PostalMatchingFor(const Config& config);

// "〒" + code with "-" after its third character (CP932); empty for an empty code.
std::string FormatPostalCode(std::string_view code);

// The postal database file, opened read-only at the first lookup (or by Open)
// and kept open. A database locked by a writer is waited for up to
// `busyTimeout`, then reported.
class PostalDatabase : public PostalLookup {
public:
    PostalDatabase(std::string path, std::string password,
                   std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    ~PostalDatabase() override;
    // Opens the database now and keeps it open for the lookups: the key is
    // derived once (a deliberately slow step), not once for an up-front check and
    // again for the first lookup. Empty when the file exists, opens with the
    // password and has T04_POST; otherwise why not, in plain Japanese (UTF-8).
    std::string Open();
    std::string LookupPostalCode(std::string_view address) override;
    // The code and the step that gave it (or refused one).
    PostalAnswer Explain(std::string_view address);
    // With fallbacks unless set otherwise. A database built without the fallback
    // tables answers literally either way.
    void SetMatching(PostalMatching matching);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// How long a database locked by a writer is waited for: 5 seconds, or the test
// busy wait of `waits` for a run against a portal on this machine (`siteBase`).
std::chrono::milliseconds PostalBusyTimeout(const std::string& siteBase, const TestWaits& waits);

}  // namespace kel
