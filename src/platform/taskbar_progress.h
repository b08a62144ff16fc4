// The progress bar Windows draws on a program's taskbar button (Windows only:
// taskbar_progress_windows.cpp).
#pragma once

#include <cstdint>

namespace kel {

// Shows `fraction` (0 to 1) on the taskbar button of the top-level window whose
// native handle is `window`, or takes the bar away when `visible` is false.
// Where the taskbar cannot be reached nothing happens.
void SetTaskbarProgress(std::uintptr_t window, double fraction, bool visible);

}  // namespace kel
