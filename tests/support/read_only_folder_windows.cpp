#include <stdexcept>

#include "support/read_only_folder.h"

namespace kel::test {

// A read-only folder for every user needs a mount namespace, which Windows has
// not: the tests that use one run on Linux only.
bool MountReadOnly(const std::string&) { return false; }

bool WithReadOnlyFolder(const std::string& folder, const std::function<bool()>&) {
    throw std::runtime_error("no read-only folder on Windows: " + folder);
}

}  // namespace kel::test
