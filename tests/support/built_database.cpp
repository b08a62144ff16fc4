/*
 * Looks up one setting in the build's own configuration and gives an empty string when no value is
 * found.
 */
#include "support/built_database.h"

#include "common/config.h"

namespace kel::test {

std::string BuiltDatabasePassword() {
    return ReadConfigValue({{KELMORA_BIN_DIR "/db/config.ini", ""}}, "Database", "Password")
        .value_or("");
}

}  // namespace kel::test
