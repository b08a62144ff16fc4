// The user's last selection in db/kel.ini, section Config: Areasel (the mode's
// index), Category and Area (one "1" or "0" per list item, in list order).
#include <QCheckBox>
#include <QComboBox>
#include <filesystem>

#include "frm_main.h"
#include "platform/ini_file.h"

namespace kel {

namespace {

constexpr const char* Section = "Config";

// Checks item i when character i of `marks` is "1"; anything else, or a string
// too short, leaves the item unchecked. Returns the number of items checked.
int ApplyMarks(CheckListBox* list, const std::string& marks) {
    int checked = 0;
    for (int i = 0; i < list->Count() && static_cast<std::size_t>(i) < marks.size(); ++i) {
        if (marks[static_cast<std::size_t>(i)] != '1') continue;
        list->SetChecked(i, true);
        ++checked;
    }
    return checked;
}

std::string MarksOf(const CheckListBox* list) {
    std::string marks;
    for (int i = 0; i < list->Count(); ++i) marks += list->Checked(i) ? '1' : '0';
    return marks;
}

// With every item checked the select-all box is checked (running its handler) and
// the first item highlighted; otherwise the first checked item, or the first item.
void ShowLoadedMarks(QCheckBox* box, CheckListBox* list, int checked) {
    int highlight = 0;
    if (checked == list->Count()) {
        box->setChecked(true);
    } else {
        for (int i = 0; i < list->Count(); ++i) {
            if (!list->Checked(i)) continue;
            highlight = i;
            break;
        }
    }
    list->Highlight(highlight);
}

}  // namespace

void TFrmMain::LoadSettings() {
    std::error_code error;
    if (!std::filesystem::exists(paths_.SettingsFile, error)) {
        lstCtgr->Highlight(0);
        lstArea->Highlight(0);
        return;
    }
    const IniFile ini(paths_.SettingsFile);

    ShowLoadedMarks(chkCtgr, lstCtgr, ApplyMarks(lstCtgr, ini.ReadString(Section, "Category", "")));

    const int mode = ini.ReadInteger(Section, "Areasel", 0);
    if (mode > 0) {
        // An index the drop-down does not have leaves it without a selection.
        cmbArea->setCurrentIndex(mode < cmbArea->count() ? mode : -1);
        FillAreaList();
    }

    ShowLoadedMarks(chkArea, lstArea, ApplyMarks(lstArea, ini.ReadString(Section, "Area", "")));
}

void TFrmMain::SaveSettings() {
    // The folder is never created: without it the selection is not saved.
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(paths_.SettingsFile).parent_path(),
                                       error))
        return;
    IniFile ini(paths_.SettingsFile);
    ini.WriteInteger(Section, "Areasel", cmbArea->currentIndex());
    ini.WriteString(Section, "Category", MarksOf(lstCtgr));
    ini.WriteString(Section, "Area", MarksOf(lstArea));
}

}  // namespace kel
