// The check-box indicators of the current style, with an outline in the text
// colour when the theme is dark: several styles draw an unchecked box there in
// a shade next to the background, which leaves it all but invisible.
#pragma once

#include <QProxyStyle>

namespace kel {

class ContrastStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// True when the palette's background is darker than its text.
bool isDarkPalette(const QPalette& palette);

}  // namespace kel
