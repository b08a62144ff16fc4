// The postal database the build makes in bin/db, for tests that give a program
// or a window their own copy of the configuration.
#pragma once

#include <string>

namespace kel::test {

// The password the build's bin/db/config.ini keys bin/db/kel_data.db with.
std::string BuiltDatabasePassword();

}  // namespace kel::test
