// What the Windows branches of the platform layer share. No Windows header here:
// those stay inside the branches' own files.
#pragma once

#include <string>
#include <string_view>

namespace kel::windows {

// The wide form of UTF-8 text, and back.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The errno value closest to a Windows error code (GetLastError), for the
// messages the engine already has for each errno; `path`, when given, tells a
// folder from a file the system refused.
int ErrnoOf(unsigned long windowsError, const std::string* path = nullptr);

}  // namespace kel::windows
