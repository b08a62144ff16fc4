#include "platform/taskbar_progress.h"

#include "platform/windows_api.h"
// After windows.h:
#include <shobjidl.h>

namespace kel {

void SetTaskbarProgress(std::uintptr_t window, double fraction, bool visible) {
    // The window's thread has COM set up (the window toolkit does that); the
    // taskbar object is cheap to ask for and is let go at once.
    ITaskbarList3* taskbar = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&taskbar))))
        return;
    const HWND handle = reinterpret_cast<HWND>(window);
    if (SUCCEEDED(taskbar->HrInit())) {
        constexpr ULONGLONG steps = 1000;
        if (visible) {
            const double clamped = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
            taskbar->SetProgressValue(handle, static_cast<ULONGLONG>(clamped * steps), steps);
        } else {
            taskbar->SetProgressState(handle, TBPF_NOPROGRESS);
        }
    }
    taskbar->Release();
}

}  // namespace kel
