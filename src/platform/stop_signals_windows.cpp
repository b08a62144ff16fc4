#include "platform/stop_signals.h"
#include "platform/windows_api.h"

#include <mutex>

namespace kel {

namespace {

// The console's stop events (Ctrl+C, Ctrl+Break, the console window closed, the
// user logging off or the system shutting down) arrive on a thread the system
// starts for them. What the handler needs is the one request it hands them to.
struct ConsoleStop {
    std::mutex lock;
    bool installed = false;
    bool pending = false;                           // an event that came before a request
    const std::function<void()>* onStop = nullptr;  // the StopSignals watching now
};

ConsoleStop& State() {
    static ConsoleStop state;
    return state;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && !closing) return FALSE;
    {
        ConsoleStop& state = State();
        const std::lock_guard<std::mutex> hold(state.lock);
        if (state.onStop != nullptr)
            (*state.onStop)();
        else
            state.pending = true;
    }
    // Windows ends the process as soon as the handler of a closing event returns:
    // waiting here gives the run the time to finish its file, as after Ctrl+C.
    // The process ends when main returns (or when the system gives up waiting).
    if (closing) ::Sleep(INFINITE);
    return TRUE;
}

void InstallHandler(bool install) {
    ConsoleStop& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    if (state.installed == install) return;
    ::SetConsoleCtrlHandler(OnConsoleEvent, install ? TRUE : FALSE);
    state.installed = install;
    if (!install) state.pending = false;
}

}  // namespace

void BlockStopSignals() { InstallHandler(true); }

void UnblockStopSignals() { InstallHandler(false); }

StopSignals::StopSignals(std::function<void()> onStop) : onStop_(std::move(onStop)) {
    InstallHandler(true);
    ConsoleStop& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.onStop = &onStop_;
    // An event that came while the program started is taken here and now.
    if (state.pending) {
        state.pending = false;
        onStop_();
    }
}

StopSignals::~StopSignals() {
    ConsoleStop& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.onStop = nullptr;
}

}  // namespace kel
