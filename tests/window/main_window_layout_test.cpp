// The window's layout: the desktop's font followed, no caption cut, no needless
// scroll bar, and a long status text that never widens the window.
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "eliding_label.h"
#include "window_rig.h"

namespace kel::test {

// Lays out the real window and measures its widgets, with a fresh WindowRig in each case so that
// no text, selection or size carries over. The cases read sizes, fonts and scroll bars after
// Start(), and run the event loop again after a change that may alter the layout. An empty
// CutCaptions() list is the pass condition at both the normal and the enlarged font.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void TheListsShowTheirItemsWithoutNeedlessScrollBars() {
        KELMORA_LINUX_ONLY_CASE(
            "Wine's fonts are not the ones the window's size was designed with");
        WindowRig rig;
        Controls& w = rig.Start();
        // The scroll bar checks below mean something only at this exact size: a larger window
        // could hide a list that no longer fits.
        QCOMPARE(rig.Window->size(), QSize(333, 231));
        // On failure, "step" is the bottom edge of the sixth item in viewport coordinates, to
        // compare with the viewport height after "in".
        QVERIFY2(!w.lstCtgr->verticalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("%1 rows of %2 in %3, max %4 h %5 spacing %6 step %7")
                                .arg(w.lstCtgr->count())
                                .arg(w.lstCtgr->sizeHintForRow(0))
                                .arg(w.lstCtgr->viewport()->height())
                                .arg(w.lstCtgr->verticalScrollBar()->maximum())
                                .arg(w.lstCtgr->horizontalScrollBar()->isVisible())
                                .arg(w.lstCtgr->spacing())
                                .arg(w.lstCtgr->visualItemRect(w.lstCtgr->item(5)).bottom())));
        QVERIFY(!w.lstCtgr->horizontalScrollBar()->isVisible());
        userPickMode(w.cmbArea, 1);
        // Layout changes arrive as posted events, so measuring before they run could read the old
        // geometry.
        QCoreApplication::processEvents();
        QVERIFY(!w.lstArea->horizontalScrollBar()->isVisible());
        // The longest region is shown whole.
        QVERIFY2(w.lstArea->sizeHintForColumn(0) <= w.lstArea->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(w.lstArea->sizeHintForColumn(0))
                                .arg(w.lstArea->viewport()->width())));
        QVERIFY2(CutCaptions(rig.Window.get()).isEmpty(),
                 qPrintable(CutCaptions(rig.Window.get()).join(u',')));
    }

    void TheWindowFollowsTheDesktopFont() {
        const QFont desktop = QApplication::font();
        QFont large = desktop;
        large.setPointSize(18);
        QApplication::setFont(large);
        WindowRig rig;
        Controls& w = rig.Start();
        // QFontInfo gives the pixels really used, so fonts set in points or in pixels compare
        // alike: 18 points at 96 dpi is 24 pixels.
        const int pixels = QFontInfo(large).pixelSize();
        QVERIFY(QFontInfo(w.btnAction->font()).pixelSize() >= pixels);
        QVERIFY(QFontInfo(w.lstCtgr->font()).pixelSize() >= pixels);
        QVERIFY(QFontInfo(w.lblStatus->font()).pixelSize() >= pixels);
        QVERIFY2(CutCaptions(rig.Window.get()).isEmpty(),
                 qPrintable(CutCaptions(rig.Window.get()).join(u',')));
        // The font is application-wide: the window goes first, so restoring the font does not lay
        // it out again, and later cases start from the desktop's own.
        rig.Window.reset();
        QApplication::setFont(desktop);
    }

    void ALongStatusIsCutAndShownWholeInATooltip() {
        WindowRig rig;
        Controls& w = rig.Start();
        const int width = rig.Window->width();
        const QString status = QStringLiteral(
            "美容クリニック - 九州・沖縄エリア : 1234/56789件 取得中... (123ページ目)"
            "　応答を待っています…");
        w.lblStatus->setText(status);
        // Without this, a window about to widen would still report its old width and pass.
        QCoreApplication::processEvents();
        QCOMPARE(rig.Window->width(), width);
        auto* label = qobject_cast<ElidingLabel*>(w.lblStatus);
        QVERIFY(label != nullptr);
        // The status itself ends in "…", so the inequality is what proves the cut.
        QVERIFY(label->shownText() != status && label->shownText().contains(u'…'));
        QVERIFY(label->shownText().startsWith(QStringLiteral("美容")));
        // Sent directly, the event needs no mouse pointer or hover delay.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(label, &help);
        QTRY_COMPARE(QToolTip::text(), status);
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::LayoutTest)
#include "main_window_layout_test.moc"
