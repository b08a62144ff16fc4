// Postal codes for addresses, from the T04_POST table of db/kel_data.db.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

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

// "〒" + code with "-" after its third character (CP932); empty for an empty code.
std::string FormatPostalCode(std::string_view code);

// The postal database file, opened read-only at the first lookup and kept open.
// A database locked by a writer is waited for up to `busyTimeout`, then reported.
class PostalDatabase : public PostalLookup {
public:
    PostalDatabase(std::string path, std::string password,
                   std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    ~PostalDatabase() override;
    std::string LookupPostalCode(std::string_view address) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Up-front check of the database: empty when it exists, opens with `password`
// and has T04_POST; otherwise why not, in plain Japanese (UTF-8).
std::string CheckPostalDatabase(const std::string& path, const std::string& password);

}  // namespace kel
