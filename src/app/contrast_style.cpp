/*
 * Lets the wrapped style draw first, then on dark palettes traces a border over check-box
 * indicators, both free-standing and in item views.
 */
#include "contrast_style.h"

#include <QPainter>
#include <QStyleOption>

namespace kel {

bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < palette.color(QPalette::Text).lightness();
}

void ContrastStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool indicator =
        element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck;
    if (!indicator || !isDarkPalette(option->palette)) return;
    QColor outline = option->palette.color(QPalette::Text);
    // Disabled boxes get a fainter outline, so they still look disabled.
    if (!option->state.testFlag(State_Enabled)) outline.setAlpha(110);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the given size, so a 16 by 16 box is outlined as 15
    // by 15.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace kel
