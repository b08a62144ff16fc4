// The start-up check of the data files: the postal database and the password
// for it in db/config.ini. Each problem gets a message that names the file, its
// path and what to do; a missing database keeps the original message.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "data_files.h"
#include "dialogs.h"
#include "postal/postal_lookup.h"

namespace kel {

struct StartupCheck {
    std::optional<MessageRequest> Problem;  // shown before the program ends
    // When there is no problem: the database, open, its key derived (a
    // deliberately slow step, taken once for the check and every run after it).
    std::unique_ptr<PostalDatabase> Database;
};

StartupCheck checkDataFiles(const DataFiles& files);

// The configuration files that exist (all of them when none does), one a line,
// for a message that names them.
QString existingConfigFiles(const std::vector<ConfigSource>& sources);

}  // namespace kel
