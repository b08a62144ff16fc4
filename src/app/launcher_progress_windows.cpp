// The launcher progress on Windows: the bar on the main window's taskbar button.
#include <QApplication>
#include <QMainWindow>

#include "launcher_progress.h"
#include "platform/taskbar_progress.h"

namespace kel {

bool LauncherProgress::isAvailable() { return true; }

void LauncherProgress::show(quint64 current, quint64 maximum) {
    send(maximum == 0 ? 0.0 : static_cast<double>(current) / static_cast<double>(maximum), true);
}

void LauncherProgress::hide() { send(0.0, false); }

void LauncherProgress::send(double progress, bool visible) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            SetTaskbarProgress(static_cast<std::uintptr_t>(window->winId()), progress, visible);
    }
}

}  // namespace kel
