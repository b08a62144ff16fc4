// The selection controls: select-all boxes and lists in step, the mode switch and
// the clear button.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "window_rig.h"

namespace kel::test {

// Works the window's inputs as a user would, with clicks and keys, and checks that lists,
// select-all boxes and mode stay consistent. No run is started, so no pages are needed. Each test
// gets a new rig and window; the question of the clear button is answered by the reply put in
// rig->Ui beforehand. Marks set through SetChecked() or SetAllChecked() bypass the user's path, so
// tests that depend on the handlers use UserToggle() or a click.
class SelectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowRig> rig;
    TFrmMain* w = nullptr;

    // Toggles an item's check mark the way the user does (space on the item).
    static void UserToggle(CheckListBox* list, int index) {
        // The space key acts on the current item, so the row has to be selected first.
        list->setCurrentRow(index);
        QTest::keyClick(list, Qt::Key_Space);
    }
    // Returns the texts in display order, so a comparison checks order and number as well as
    // wording.
    static QStringList Items(const CheckListBox* list) {
        QStringList items;
        for (int i = 0; i < list->Count(); ++i) items.append(list->ItemText(i));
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
        QCOMPARE(w->lstArea->Count(), 47);
        QCOMPARE(w->lstArea->ItemText(0), QStringLiteral("北海道"));
        QCOMPARE(w->lstArea->ItemText(12), QStringLiteral("東京都"));
        QCOMPARE(w->lstArea->ItemText(46), QStringLiteral("沖縄県"));
        QCOMPARE(w->cmbArea->currentIndex(), 0);
        QCOMPARE(w->cmbArea->itemText(1), QStringLiteral("新規掲載店のみ"));
        // Neither count can be negative, so a sum of 0 means that both lists are unticked.
        QCOMPARE(w->lstCtgr->CheckedCount() + w->lstArea->CheckedCount(), 0);
    }

    // Ticks the six categories one by one: the box must stay clear up to the fifth and be set by
    // the sixth.
    void CategoryBoxFollowsTheListAndKeepsTheOtherMarks() {
        for (int i = 0; i < 6; ++i) {
            QVERIFY(!w->chkCtgr->isChecked());
            UserToggle(w->lstCtgr, i);
        }
        QVERIFY(w->chkCtgr->isChecked());
        // Unticking one item clears the box, but that change must not act like a click on the box,
        // which would clear the other five marks too.
        UserToggle(w->lstCtgr, 3);
        QVERIFY(!w->chkCtgr->isChecked());
        QCOMPARE(w->lstCtgr->CheckedCount(), 5);
        QVERIFY(!w->lstCtgr->Checked(3));
    }

    void AreaBoxChecksAndClearsEveryArea() {
        w->chkArea->click();
        QCOMPARE(w->lstArea->CheckedCount(), 47);
        // A click on the box hands the focus on to its list.
        QCOMPARE(w->focusWidget(), w->lstArea);
        w->chkArea->click();
        QCOMPARE(w->lstArea->CheckedCount(), 0);
        // A mark set from code runs no handler: the box stays as it is.
        w->lstArea->SetAllChecked(true);
        QVERIFY(!w->chkArea->isChecked());
    }

    void ModeSwitchRefillsTheAreasUnchecked() {
        w->chkArea->click();
        w->lstCtgr->SetChecked(2, true);
        w->cmbArea->setFocus();
        // A key press changes the index and also emits activated(), so no signal has to be emitted
        // by hand here.
        QTest::keyClick(w->cmbArea, Qt::Key_Down);
        QCOMPARE(w->cmbArea->currentIndex(), 1);
        QCOMPARE(Items(w->lstArea),
                 QStringList({QStringLiteral("北海道エリア"), QStringLiteral("東北エリア"),
                              QStringLiteral("関東エリア"), QStringLiteral("北信越エリア"),
                              QStringLiteral("東海エリア"), QStringLiteral("関西エリア"),
                              QStringLiteral("中国エリア"), QStringLiteral("四国エリア"),
                              QStringLiteral("九州・沖縄エリア")}));
        QCOMPARE(w->lstArea->CheckedCount(), 0);
        QVERIFY(!w->chkArea->isChecked());
        QCOMPARE(w->lstArea->currentRow(), 0);
        QCOMPARE(w->focusWidget(), w->lstArea);
        QVERIFY(w->lstCtgr->Checked(2));  // the categories keep their marks

        // Ticks region 4 before going back, to show that a mark is not carried over to the
        // prefecture with the same index.
        UserToggle(w->lstArea, 4);
        QTest::keyClick(w->cmbArea, Qt::Key_Up);
        QCOMPARE(w->lstArea->Count(), 47);
        QCOMPARE(w->lstArea->CheckedCount(), 0);
    }

    // Changes each input first, so that every reset checked below has something to undo:
    // categories, mode, a region mark and the status text.
    void ClearAfterYesResetsEverything() {
        w->chkCtgr->click();
        w->cmbArea->setCurrentIndex(1);
        // Changing the index from code does not emit activated(); without this the list would
        // still hold prefectures.
        emit w->cmbArea->activated(1);
        UserToggle(w->lstArea, 8);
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
        QCOMPARE(w->lstArea->Count(), 47);
        QCOMPARE(w->lstCtgr->CheckedCount() + w->lstArea->CheckedCount(), 0);
        QVERIFY(!w->chkCtgr->isChecked() && !w->chkArea->isChecked());
        QCOMPARE(w->lstCtgr->currentRow(), 0);
        QCOMPARE(w->lstArea->currentRow(), 0);
        QCOMPARE(w->focusWidget(), w->lstCtgr);
        QCOMPARE(w->lblStatus->text(), QString());
        // Clearing resets the window only and writes no settings file.
        QVERIFY(!QFile::exists(QString::fromStdString(rig->Paths.SettingsFile)));
    }

    // Sets up similar changes and answers No; the marks, the mode and the status text must all
    // survive.
    void ClearAfterNoChangesNothing() {
        UserToggle(w->lstCtgr, 1);
        w->cmbArea->setCurrentIndex(1);
        emit w->cmbArea->activated(1);
        UserToggle(w->lstArea, 2);
        w->lblStatus->setText(QStringLiteral("前回の表示"));
        rig->Ui.Answers = {MsgAnswer::No};

        w->btnClear->click();

        QVERIFY(w->lstCtgr->Checked(1));
        QCOMPARE(w->cmbArea->currentIndex(), 1);
        QVERIFY(w->lstArea->Checked(2));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("前回の表示"));
    }
};

}  // namespace kel::test

// Supplies main(); the .moc include below belongs to the Q_OBJECT class declared in this source
// file.
QTEST_MAIN(kel::test::SelectionTest)
#include "frm_main_selection_test.moc"
