/*
 * Moves the user's selection between the panel's widgets and one ini section. Loading pushes
 * marks, mode and switches straight into the panel, and hands the folder and encoding back to the
 * caller. The window rectangle has its own loader, because loadSettings leaves that member empty
 * in what it returns; saving takes all of it in one call.
 */
#include "settings_store.h"

#include <QCheckBox>
#include <QFile>
#include <filesystem>

#include "check_list_box.h"
#include "harvest/run/area_mode.h"
#include "platform/ini_file.h"
#include "selection_panel.h"

namespace kel {

namespace {

constexpr const char* Section = "Config";
// The marks of each mode's area list (prefectures, regions), kept apart from
// Area, which holds those of the mode shown.
constexpr const char* AreaKeys[] = {"AreaPrefectures", "AreaRegions"};

// With every item checked the select-all box is checked (running its handler) and
// the first item highlighted; otherwise the first checked item, or the first item.
void showLoadedMarks(QCheckBox* box, CheckListBox* list, int checked) {
    if (checked == list->count()) box->setChecked(true);
    list->highlight(checked == list->count() ? 0 : list->firstChecked());
}

}  // namespace

StoredSettings loadSettings(const std::string& file, SelectionPanel& panel) {
    // With the error_code overload a path that cannot be examined counts as missing instead of
    // throwing.
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        panel.categories()->highlight(0);
        panel.areas()->highlight(0);
        return {};
    }
    const IniFile ini(file);
    showLoadedMarks(panel.allCategoriesBox(), panel.categories(),
                    panel.categories()->setMarks(ini.ReadString(Section, "Category", "")));
    const int mode = ini.ReadInteger(Section, "Areasel", 0);
    // A missing Areasel reads as 0, and a value not above AllStores leaves the panel in the mode
    // it already has. The mode has to be set before Area is applied, since those marks belong to
    // the list of the mode shown.
    if (mode > static_cast<int>(AreaMode::AllStores)) panel.setMode(mode);
    showLoadedMarks(panel.allAreasBox(), panel.areas(),
                    panel.areas()->setMarks(ini.ReadString(Section, "Area", "")));

    // The other mode's list keeps its own marks.
    const int hidden = 1 - panel.areaListKind();
    // Subtracting from 1 swaps the two kinds: with kind 0 shown, hidden is 1 and AreaRegions is
    // read.
    panel.setAreaMarks(hidden, ini.ReadString(Section, AreaKeys[hidden], ""));

    panel.allPagesBox()->setChecked(ini.ReadInteger(Section, "AllPages", 0) == 1);
    const std::string folder = ini.ReadString(Section, "SaveFolder", "");
    // Only the exact text "utf-8" selects UTF-8; a missing key or other text gives Shift-JIS.
    const TextEncoding encoding = ini.ReadString(Section, "Encoding", "") == "utf-8"
                                      ? TextEncoding::Utf8
                                      : TextEncoding::ShiftJis;
    return {QFile::decodeName(QByteArray::fromStdString(folder)), encoding, std::nullopt};
}

std::optional<QRect> loadWindowRect(const std::string& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    const IniFile ini(file);
    const QRect window(
        ini.ReadInteger(Section, "WindowLeft", 0), ini.ReadInteger(Section, "WindowTop", 0),
        ini.ReadInteger(Section, "WindowWidth", 0), ini.ReadInteger(Section, "WindowHeight", 0));
    // Missing keys read as 0, so a file without WindowWidth fails here and gives no rectangle.
    if (window.width() < 1 || window.height() < 1) return std::nullopt;
    return window;
}

void saveSettings(const std::string& file, const SelectionPanel& panel,
                  const StoredSettings& settings) {
    std::error_code error;
    // A bare file name has an empty parent path, which is no directory, so nothing is written then
    // either.
    if (!std::filesystem::is_directory(std::filesystem::path(file).parent_path(), error)) return;
    IniFile ini(file);
    ini.WriteInteger(Section, "Areasel", panel.mode());
    ini.WriteString(Section, "Category", panel.categories()->marks());
    ini.WriteString(Section, "Area", panel.areas()->marks());
    ini.WriteInteger(Section, "AllPages", panel.allPagesBox()->isChecked() ? 1 : 0);
    // An empty folder means none is known, so the key is left alone rather than overwritten with
    // nothing.
    if (!settings.SaveFolder.isEmpty())
        ini.WriteString(Section, "SaveFolder",
                        QFile::encodeName(settings.SaveFolder).toStdString());
    for (int kind : {0, 1}) ini.WriteString(Section, AreaKeys[kind], panel.areaMarks(kind));
    ini.WriteString(Section, "Encoding",
                    settings.Encoding == TextEncoding::Utf8 ? "utf-8" : "cp932");
    if (settings.Window) {
        const QRect& window = *settings.Window;
        ini.WriteInteger(Section, "WindowLeft", window.x());
        ini.WriteInteger(Section, "WindowTop", window.y());
        ini.WriteInteger(Section, "WindowWidth", window.width());
        ini.WriteInteger(Section, "WindowHeight", window.height());
    }
}

}  // namespace kel
