// The selection controls: the select-all boxes and their lists kept in step, the
// mode switching the area list between prefectures and regions, and clearing.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "frm_main.h"
#include "harvest/selection_lists.h"

namespace kel {

namespace {

// The select-all box follows its list without running its own handler.
void MatchSelectAll(QCheckBox* box, const CheckListBox* list) {
    const bool allChecked = list->CheckedCount() == list->Count();
    if (box->isChecked() == allChecked) return;
    const QSignalBlocker detached(box);
    box->setChecked(allChecked);
}

// Gives every item the state of the select-all box and moves the focus to the list.
void ApplySelectAll(const QCheckBox* box, CheckListBox* list) {
    list->SetAllChecked(box->isChecked());
    if (list->Count() > 0) list->setFocus();
}

}  // namespace

void TFrmMain::FillAreaList() {
    if (cmbArea->currentIndex() > 0)
        lstArea->SetItems(Utf8Items(RegionItemNames));
    else
        lstArea->SetItems(Utf8Items(PrefectureNames));
}

void TFrmMain::chkCtgrClick() { ApplySelectAll(chkCtgr, lstCtgr); }

void TFrmMain::chkAreaClick() { ApplySelectAll(chkArea, lstArea); }

void TFrmMain::lstCtgrClickCheck() { MatchSelectAll(chkCtgr, lstCtgr); }

void TFrmMain::lstAreaClickCheck() { MatchSelectAll(chkArea, lstArea); }

void TFrmMain::cmbAreaClick() {
    FillAreaList();
    chkArea->setChecked(false);
    if (lstArea->Count() > 0) {
        lstArea->Highlight(0);
        lstArea->setFocus();
    }
}

void TFrmMain::btnClearClick() {
    const MsgAnswer answer = ShowBox(
        {QStringLiteral("設定した条件を初期化します。\nよろしいですか？"),
         QStringLiteral("変更確認"), MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::Yes, true});
    if (answer != MsgAnswer::Yes) return;

    SetStatusColourToWindowText();
    SetStatusCaption(QString());
    chkArea->setChecked(false);
    chkCtgr->setChecked(false);
    if (cmbArea->currentIndex() != 0) {
        cmbArea->setCurrentIndex(0);
        FillAreaList();
    }
    lstArea->SetAllChecked(false);
    lstCtgr->SetAllChecked(false);
    lstArea->Highlight(0);
    lstCtgr->Highlight(0);
    lstCtgr->setFocus();
}

}  // namespace kel
