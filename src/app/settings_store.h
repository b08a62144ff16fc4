// The user's last selection in db/kel.ini, section Config: Areasel (the mode's
// index), Category and Area (one "1" or "0" per list item, in list order), then
// AllPages ("1" every result page), SaveFolder (the folder the last output
// file was saved in), AreaPrefectures and AreaRegions (each mode's area marks),
// Encoding (the last file type chosen: "cp932" or "utf-8"), and the window's
// place and size: WindowLeft, WindowTop, WindowWidth, WindowHeight.
#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <string>

#include "common/text.h"

namespace kel {

class SelectionPanel;

struct StoredSettings {
    QString SaveFolder;  // empty when none was stored
    TextEncoding Encoding = TextEncoding::ShiftJis;
    // The window's frame position and its size, when known.
    std::optional<QRect> Window;
};

// Applies the file to the panel once at start-up; a missing file leaves the
// panel at its defaults with item 0 of each list highlighted.
StoredSettings loadSettings(const std::string& file, SelectionPanel& panel);

// The window's place and size as last stored (size at least 1 x 1).
std::optional<QRect> loadWindowRect(const std::string& file);

// Writes the panel's state. Without the file's folder nothing is written: the
// folder is never created.
void saveSettings(const std::string& file, const SelectionPanel& panel,
                  const StoredSettings& settings);

}  // namespace kel
