// The selection controls: select-all boxes and lists in step, the mode switch and
// the clear button.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include "common/version.h"
#include "window_rig.h"

namespace kel::test {

// Drives the window's category list, area list, select-all boxes, mode box and buttons as a user
// would, and reads the state back from the controls. Each test gets a fresh window from init, so
// no marks carry over between tests. User actions go through clicks, keys and the user… helpers,
// because marks set from code do not run the handlers that keep lists and boxes in step. Message
// boxes are answered from a queue that must be filled before the click that asks.
class SelectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowRig> rig;
    // Points at the controls of the window now running. Restart returns a new reference, so a test
    // that restarts must assign it again before using any control.
    Controls* w = nullptr;

    static QStringList Items(const CheckListBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items.append(list->itemText(i));
        return items;
    }

private slots:
    void init() {
        rig = std::make_unique<WindowRig>();
        w = &rig->Start();
    }
    void cleanup() { rig.reset(); }

    void InitialWindowHoldsTheCategoriesPrefecturesAndModes() {
        QCOMPARE(Items(w->lstCtgr),
                 QStringList({QStringLiteral("ヘアサロン"), QStringLiteral("ネイルサロン"),
                              QStringLiteral("まつげサロン"), QStringLiteral("リラクサロン"),
                              QStringLiteral("エステサロン"), QStringLiteral("美容クリニック")}));
        // Rows count from zero: 47 prefectures fill rows 0 to 46, and 東京都 is row 12. Other tests
        // pass these row numbers.
        QCOMPARE(w->lstArea->count(), 47);
        QCOMPARE(w->lstArea->itemText(0), QStringLiteral("北海道"));
        QCOMPARE(w->lstArea->itemText(12), QStringLiteral("東京都"));
        QCOMPARE(w->lstArea->itemText(46), QStringLiteral("沖縄県"));
        QCOMPARE(w->cmbArea->currentIndex(), 0);
        QCOMPARE(w->cmbArea->itemText(1), QStringLiteral("新規掲載店のみ"));
        QCOMPARE(w->lstCtgr->checkedCount() + w->lstArea->checkedCount(), 0);
    }

    void CategoryBoxFollowsTheListAndKeepsTheOtherMarks() {
        // The box is checked to be off before each of the six toggles, so five marks are not
        // enough and only the sixth turns it on.
        for (int i = 0; i < 6; ++i) {
            QVERIFY(!w->chkCtgr->isChecked());
            userToggle(w->lstCtgr, i);
        }
        QVERIFY(w->chkCtgr->isChecked());
        // Taking one mark away turns the box off, but that must not act like a click on the box,
        // which would clear the other five.
        userToggle(w->lstCtgr, 3);
        QVERIFY(!w->chkCtgr->isChecked());
        QCOMPARE(w->lstCtgr->checkedCount(), 5);
        QVERIFY(!w->lstCtgr->isItemChecked(3));
    }

    void AreaBoxChecksAndClearsEveryArea() {
        w->chkArea->click();
        QCOMPARE(w->lstArea->checkedCount(), 47);
        // A click on the box hands the keyboard focus to its list.
        QCOMPARE(rig->Window->focusWidget(), w->lstArea);
        w->chkArea->click();
        QCOMPARE(w->lstArea->checkedCount(), 0);
        // A mark set from code runs no handler: the box stays as it is.
        w->lstArea->setAllChecked(true);
        QVERIFY(!w->chkArea->isChecked());
    }

    // Each mode keeps its own area marks; picking the mode shown changes nothing.
    void EachModeKeepsItsOwnAreaMarks() {
        w->chkArea->click();
        w->lstCtgr->setItemChecked(2, true);
        // The click on the area box left the focus in the list. Moving it away first makes the
        // later focus check prove that the mode switch brings it back.
        w->cmbArea->setFocus();
        // A key press reaches the handler as a user's choice does.
        QTest::keyClick(w->cmbArea, Qt::Key_Down);
        QCOMPARE(w->cmbArea->currentIndex(), 1);
        QCOMPARE(Items(w->lstArea),
                 QStringList({QStringLiteral("北海道エリア"), QStringLiteral("東北エリア"),
                              QStringLiteral("関東エリア"), QStringLiteral("北信越エリア"),
                              QStringLiteral("東海エリア"), QStringLiteral("関西エリア"),
                              QStringLiteral("中国エリア"), QStringLiteral("四国エリア"),
                              QStringLiteral("九州・沖縄エリア")}));
        // All 47 prefectures are marked in the first mode, yet the nine regions start with none,
        // and the select-all box follows the list now shown.
        QCOMPARE(w->lstArea->checkedCount(), 0);  // no marks of their own yet
        QVERIFY(!w->chkArea->isChecked());
        QCOMPARE(w->lstArea->currentRow(), 0);
        QCOMPARE(rig->Window->focusWidget(), w->lstArea);
        QVERIFY(w->lstCtgr->isItemChecked(2));  // the categories keep their marks

        userToggle(w->lstArea, 4);
        QTest::keyClick(w->cmbArea, Qt::Key_Up);
        QCOMPARE(w->lstArea->count(), 47);
        // The mark on region 4 has not leaked into this mode: all 47 marks return and the box is
        // worked out from them again.
        QCOMPARE(w->lstArea->checkedCount(), 47);
        QVERIFY(w->chkArea->isChecked());

        // One mark fewer than was stored at the last switch. Picking the mode already shown must
        // keep these 46 and not bring back the 47.
        userToggle(w->lstArea, 0);
        emit w->cmbArea->activated(0);
        QCOMPARE(w->lstArea->checkedCount(), 46);
        QVERIFY(!w->chkArea->isChecked());

        QTest::keyClick(w->cmbArea, Qt::Key_Down);
        QCOMPARE(w->lstArea->checkedCount(), 1);
        // The region marked before the two switches is still the only one, and it is the current
        // row again.
        QVERIFY(w->lstArea->isItemChecked(4));
        QCOMPARE(w->lstArea->currentRow(), 4);
    }

    void ClearAfterYesResetsEverything() {
        // Every kind of state is set away from its default (categories, mode, region mark, status
        // text), so that each reset below has something to undo.
        w->chkCtgr->click();
        userPickMode(w->cmbArea, 1);
        userToggle(w->lstArea, 8);
        w->lblStatus->setText(QStringLiteral("前回の表示"));
        rig->Ui.Answers = {MsgAnswer::Yes};

        w->btnClear->click();

        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        const MessageRequest& question = rig->Ui.Messages[0].Request;
        QCOMPARE(question.Text, QStringLiteral("設定した条件を初期化します。\nよろしいですか？"));
        QCOMPARE(question.Caption, QStringLiteral("変更確認"));
        QVERIFY(question.Icon == MsgIcon::Question && question.Buttons == MsgButtons::YesNo);
        QVERIFY(question.Topmost);
        QCOMPARE(w->cmbArea->currentIndex(), 0);
        QCOMPARE(w->lstArea->count(), 47);
        QCOMPARE(w->lstCtgr->checkedCount() + w->lstArea->checkedCount(), 0);
        QVERIFY(!w->chkCtgr->isChecked() && !w->chkArea->isChecked());
        QCOMPARE(w->lstCtgr->currentRow(), 0);
        QCOMPARE(w->lstArea->currentRow(), 0);
        QCOMPARE(rig->Window->focusWidget(), w->lstCtgr);
        QCOMPARE(w->lblStatus->text(), QString());
        // Neither mode keeps a mark.
        userPickMode(w->cmbArea, 1);
        QCOMPARE(w->lstArea->checkedCount(), 0);
        // Clearing changes the window only; it does not write the settings file.
        QVERIFY(!QFile::exists(QString::fromStdString(rig->Paths.SettingsFile)));
    }

    void ClearAfterNoChangesNothing() {
        // A mark in each list, the other mode and a status text are set, so a reset of any of them
        // after No would show.
        userToggle(w->lstCtgr, 1);
        userPickMode(w->cmbArea, 1);
        userToggle(w->lstArea, 2);
        w->lblStatus->setText(QStringLiteral("前回の表示"));
        rig->Ui.Answers = {MsgAnswer::No};

        w->btnClear->click();

        QVERIFY(w->lstCtgr->isItemChecked(1));
        QCOMPARE(w->cmbArea->currentIndex(), 1);
        QVERIFY(w->lstArea->isItemChecked(2));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("前回の表示"));
    }

    void ClinicsAreUnavailableForNewListingsButKeepTheirMark() {
        // The mark has to be made in the first mode, while the clinic row can still be toggled;
        // the mode switch then disables the row without clearing it.
        userToggle(w->lstCtgr, 5);
        userPickMode(w->cmbArea, 1);
        QVERIFY(!(w->lstCtgr->item(5)->flags() & Qt::ItemIsEnabled));
        QVERIFY(w->lstCtgr->item(5)->toolTip().contains(QStringLiteral("美容クリニック")));
        QVERIFY(w->lstCtgr->isItemChecked(5));
        // The user cannot toggle it, and a run with only it checked has no category.
        userToggle(w->lstCtgr, 5);
        QVERIFY(w->lstCtgr->isItemChecked(5));
        // With an area marked, the category is the one thing lacking, so the message must be about
        // that.
        userToggle(w->lstArea, 2);
        w->btnAction->click();
        QCOMPARE(rig->Ui.Texts(),
                 QStringList{QStringLiteral("美容サロン分類は1つ以上を選択してください。")});
        // The selection is checked before the save dialog, so a refused run never asks for a file
        // name.
        QVERIFY(rig->Ui.SaveRequests.empty());

        // The mark is stored, and the item is available again for all stores.
        w = &rig->Restart();
        QVERIFY(w->lstCtgr->isItemChecked(5));
        // The row is disabled straight after the restart, which shows that the mode was stored
        // along with the mark.
        QVERIFY(!(w->lstCtgr->item(5)->flags() & Qt::ItemIsEnabled));
        userPickMode(w->cmbArea, 0);
        QVERIFY(w->lstCtgr->item(5)->flags() & Qt::ItemIsEnabled);
        QVERIFY(w->lstCtgr->item(5)->toolTip().isEmpty());
    }

    void TheWindowOpensAtItsDesignedSizeAndTheListsGrow() {
        KELMORA_LINUX_ONLY_CASE(
            "Wine's fonts are not the ones the window's size was designed with");
        QCOMPARE(rig->Window->size(), QSize(333, 231));
        const QSize categories = w->lstCtgr->size();
        const QSize areas = w->lstArea->size();
        // The window gains 500 - 231 = 269 pixels in height, and each list must take more than 200
        // of them. The first check waits because the layout may need the event loop to run.
        rig->Window->resize(600, 500);
        QTRY_VERIFY(w->lstArea->height() > areas.height() + 200);
        QVERIFY(w->lstCtgr->height() > categories.height() + 200);
        QVERIFY(w->lstCtgr->width() > categories.width() && w->lstArea->width() > areas.width());
    }

    void TheFocusedListShowsItsCurrentItem() {
        // A widget has focus only in an active window, so the test waits for activation before it
        // compares the drawings.
        rig->Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig->Window.get()));
        // The current row is set before both pictures are taken, leaving the focus as the only
        // difference between them.
        w->lstArea->setCurrentRow(3);
        w->lstCtgr->setFocus();
        const QImage unfocused = w->lstArea->viewport()->grab().toImage();
        w->lstArea->setFocus();
        QVERIFY(w->lstArea->hasFocus());
        const QImage focused = w->lstArea->viewport()->grab().toImage();
        // The frame is drawn on the current row only.
        const QRect row = w->lstArea->visualItemRect(w->lstArea->item(3));
        QVERIFY(focused.copy(row) != unfocused.copy(row));
        // Row 6 is the control: it is not current, so it must look the same in both pictures.
        const QRect other = w->lstArea->visualItemRect(w->lstArea->item(6));
        QCOMPARE(focused.copy(other), unfocused.copy(other));
        // Only the focused list fills its current row with the highlight colour.
        const QColor highlight = w->lstArea->palette().color(QPalette::Active, QPalette::Highlight);
        // Six pixels in from the right edge at mid height, to read the row's fill and not its text
        // or frame.
        const QPoint inRow(row.right() - 6, row.center().y());
        // Sum of the red, green and blue differences, from 0 for the same colour to 765. Being 10
        // off in each channel gives 30, which already fails the focused check.
        const auto distance = [&](const QColor& colour) {
            return std::abs(colour.red() - highlight.red()) +
                   std::abs(colour.green() - highlight.green()) +
                   std::abs(colour.blue() - highlight.blue());
        };
        QVERIFY(distance(focused.pixelColor(inRow)) < 30);
        QVERIFY(distance(unfocused.pixelColor(inRow)) > 100);
    }

    void AboutNamesTheDataAndTheLicences() {
        auto* about = rig->Window->findChild<QAction*>(QStringLiteral("actAbout"));
        QVERIFY(about != nullptr);
        QCOMPARE(about->text(), QStringLiteral("このソフトについて"));
        about->trigger();
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        const QString text = rig->Ui.Messages[0].Request.Text;
        const VersionInfo version = BuildVersion();
        QVERIFY(
            text.startsWith(QStringLiteral("ケルモラ ") + QString::fromLatin1(version.Program)));
        QVERIFY(text.contains(QString::fromLatin1(version.PostalPackageVersion)));
        // Each library is named once.
        for (const char* part : {"jquery-jpostal-ja", "libcurl", "PCRE2", "SQLCipher"})
            QVERIFY2(text.count(QString::fromUtf8(part)) == 1, part);
        QVERIFY(text.contains(QStringLiteral("MIT")) && text.contains(QStringLiteral("Qt")));
        // Only the form of a date is checked, a four-digit year with month and day, so the test
        // does not depend on which date the build carries.
        QVERIFY(QRegularExpression(QStringLiteral("\\d{4}年\\d+月\\d+日")).match(text).hasMatch());
    }
};

}  // namespace kel::test

// The class with Q_OBJECT is defined in this source file, so the generated .moc has to be included
// after it; without that the test does not link.
QTEST_MAIN(kel::test::SelectionTest)
#include "selection_panel_test.moc"
