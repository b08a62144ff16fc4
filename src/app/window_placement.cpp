/*
 * Shrinks a rectangle to the free area, then shifts it inside.
 */
#include "window_placement.h"

#include <algorithm>

namespace kel {

QRect fitToScreen(const QRect& placed, const QRect& available) {
    const QSize size = placed.size().boundedTo(available.size());
    // Bounding the size first keeps the upper limit from falling below the lower, as std::clamp
    // requires.
    const int x = std::clamp(placed.x(), available.left(),
                             available.left() + available.width() - size.width());
    const int y = std::clamp(placed.y(), available.top(),
                             available.top() + available.height() - size.height());
    return {QPoint(x, y), size};
}

}  // namespace kel
