#include "app_icon.h"

namespace kel {

// Windows' Qt reads no SVG: its build ships the icon drawn into an .ico.
QIcon applicationIcon() {
#ifdef Q_OS_WIN
    return QIcon(QStringLiteral(":/kelmora.ico"));
#else
    return QIcon(QStringLiteral(":/kelmora.svg"));
#endif
}

}  // namespace kel
