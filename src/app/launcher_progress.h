// Progress on the desktop's task bar or dock: the launcher-entry signal over the
// session bus, which Linux docks and task managers show on the program's icon.
#pragma once

#include <QtGlobal>

namespace kel {

class LauncherProgress {
public:
    // True when a session bus is there to carry the signal.
    static bool isAvailable();
    // Shows the progress `current` of `maximum` on the program's icon.
    static void show(quint64 current, quint64 maximum);
    static void hide();

private:
    static void send(double progress, bool visible);
};

// The signal's names, shared with the tests that listen for it.
inline constexpr const char* LauncherEntryInterface = "com.canonical.Unity.LauncherEntry";
inline constexpr const char* LauncherEntryPath = "/com/canonical/unity/launcherentry/kelmora";
inline constexpr const char* LauncherEntryApp = "application://kelmora.desktop";

}  // namespace kel
