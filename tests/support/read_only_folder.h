// A folder that cannot be written, for root too. Permissions stop other users;
// root writes past them, so for root the folder is mounted read-only over itself
// in a private mount namespace that only one child process sees.
#pragma once

#include <functional>
#include <string>

namespace kel::test {

// Makes `folder` read-only for the calling process alone, in a new private mount
// namespace (needs root); false when that cannot be done. For a child that is
// about to do the work, never for the test process itself.
bool MountReadOnly(const std::string& folder);

// Runs `write` while `folder` cannot be written and returns what it returned:
// as another user with the folder's permissions taken away for the while, as root
// in a forked child that mounted it read-only. Throws when the folder cannot be
// made read-only.
bool WithReadOnlyFolder(const std::string& folder, const std::function<bool()>& write);

}  // namespace kel::test
