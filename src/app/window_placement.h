// Where the window opens: its saved place and size, fitted to the screen it
// opens on (another scale factor or a smaller monitor can leave a saved size
// larger than the screen, with the buttons and the status line out of sight).
#pragma once

#include <QRect>

namespace kel {

// `placed` made to fit `available` (a screen's free area): no larger than it,
// and moved as little as needed to lie inside it.
QRect fitToScreen(const QRect& placed, const QRect& available);

}  // namespace kel
