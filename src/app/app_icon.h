// The application's icon, drawn from desktop/kelmora.svg (its one source, also
// installed for the menu entry) and built into the program as a resource.
#pragma once

#include <QIcon>

namespace kel {

// Needs Qt's SVG icon engine at run time (Debian libqt6svg6); without it the
// icon is null and the desktop shows its default.
QIcon applicationIcon();

}  // namespace kel
