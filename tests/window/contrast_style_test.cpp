// Check boxes in a dark theme: an unchecked box keeps an outline that can be seen.
#include <QCheckBox>
#include <QStyleFactory>
#include <QTest>

#include "contrast_style.h"

namespace kel::test {

namespace {

QPalette DarkPalette() {
    QPalette palette;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, QColor(0x20, 0x20, 0x20));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, QColor(0xe0, 0xe0, 0xe0));
    return palette;
}

// An unchecked, captionless box drawn with `style`.
QImage Drawn(QStyle* style, const QPalette& palette) {
    QCheckBox box;
    box.setStyle(style);
    box.setPalette(palette);
    box.resize(box.sizeHint());
    return box.grab().toImage();
}

int LightestPixel(QStyle* style, const QPalette& palette) {
    const QImage image = Drawn(style, palette);
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
    return lightest;
}

}  // namespace

class ContrastStyleTest : public QObject {
    Q_OBJECT

private slots:
    void UncheckedBoxesStayVisibleInADarkTheme() {
        std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
        ContrastStyle contrast(QStyleFactory::create(QStringLiteral("Fusion")));
        QVERIFY(LightestPixel(&contrast, DarkPalette()) >= 0xc0);
        QVERIFY(LightestPixel(plain.get(), DarkPalette()) <
                LightestPixel(&contrast, DarkPalette()));
        // A light theme is drawn as the style draws it.
        QCOMPARE(Drawn(&contrast, QPalette()), Drawn(plain.get(), QPalette()));
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::ContrastStyleTest)
#include "contrast_style_test.moc"
