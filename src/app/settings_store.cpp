#include "settings_store.h"

#include <QCheckBox>
#include <QFile>
#include <filesystem>

#include "check_list_box.h"
#include "platform/ini_file.h"
#include "selection_panel.h"

namespace kel {

namespace {

constexpr const char* Section = "Config";

// Checks item i when character i of `marks` is "1"; anything else, or a string
// too short, leaves the item unchecked. Returns the number of items checked.
int applyMarks(CheckListBox* list, const std::string& marks) {
    int checked = 0;
    for (int i = 0; i < list->count() && static_cast<std::size_t>(i) < marks.size(); ++i) {
        if (marks[static_cast<std::size_t>(i)] != '1') continue;
        list->setItemChecked(i, true);
        ++checked;
    }
    return checked;
}

std::string marksOf(const CheckListBox* list) {
    std::string marks;
    for (int i = 0; i < list->count(); ++i) marks += list->isItemChecked(i) ? '1' : '0';
    return marks;
}

// With every item checked the select-all box is checked (running its handler) and
// the first item highlighted; otherwise the first checked item, or the first item.
void showLoadedMarks(QCheckBox* box, CheckListBox* list, int checked) {
    int highlight = 0;
    if (checked == list->count()) {
        box->setChecked(true);
    } else {
        for (int i = 0; i < list->count(); ++i) {
            if (!list->isItemChecked(i)) continue;
            highlight = i;
            break;
        }
    }
    list->highlight(highlight);
}

}  // namespace

StoredSettings loadSettings(const std::string& file, SelectionPanel& panel) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        panel.categories()->highlight(0);
        panel.areas()->highlight(0);
        return {};
    }
    const IniFile ini(file);
    showLoadedMarks(panel.allCategoriesBox(), panel.categories(),
                    applyMarks(panel.categories(), ini.ReadString(Section, "Category", "")));
    const int mode = ini.ReadInteger(Section, "Areasel", 0);
    if (mode > 0) panel.setMode(mode);
    showLoadedMarks(panel.allAreasBox(), panel.areas(),
                    applyMarks(panel.areas(), ini.ReadString(Section, "Area", "")));

    panel.allPagesBox()->setChecked(ini.ReadInteger(Section, "AllPages", 0) == 1);
    const std::string folder = ini.ReadString(Section, "SaveFolder", "");
    const TextEncoding encoding = ini.ReadString(Section, "Encoding", "") == "utf-8"
                                      ? TextEncoding::Utf8
                                      : TextEncoding::Cp932;
    return {QFile::decodeName(QByteArray::fromStdString(folder)), encoding};
}

void saveSettings(const std::string& file, const SelectionPanel& panel,
                  const StoredSettings& settings) {
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(file).parent_path(), error)) return;
    IniFile ini(file);
    ini.WriteInteger(Section, "Areasel", panel.mode());
    ini.WriteString(Section, "Category", marksOf(panel.categories()));
    ini.WriteString(Section, "Area", marksOf(panel.areas()));
    ini.WriteInteger(Section, "AllPages", panel.allPagesBox()->isChecked() ? 1 : 0);
    if (!settings.SaveFolder.isEmpty())
        ini.WriteString(Section, "SaveFolder",
                        QFile::encodeName(settings.SaveFolder).toStdString());
    ini.WriteString(Section, "Encoding",
                    settings.Encoding == TextEncoding::Utf8 ? "utf-8" : "cp932");
}

}  // namespace kel
