// The user's last selection in db/kel.ini, section Config: Areasel (the mode's
// index), Category and Area (one "1" or "0" per list item, in list order), then
// AllPages ("1" every result page), SaveFolder (the folder the last output
// file was saved in) and Encoding (the last file type chosen: "cp932" or "utf-8").
#pragma once

#include <QString>
#include <string>

#include "common/text.h"

namespace kel {

class SelectionPanel;

struct StoredSettings {
    QString SaveFolder;  // empty when none was stored
    TextEncoding Encoding = TextEncoding::Cp932;
};

// Applies the file to the panel once at start-up; a missing file leaves the
// panel at its defaults with item 0 of each list highlighted.
StoredSettings loadSettings(const std::string& file, SelectionPanel& panel);

// Writes the panel's state. Without the file's folder nothing is written: the
// folder is never created.
void saveSettings(const std::string& file, const SelectionPanel& panel,
                  const StoredSettings& settings);

}  // namespace kel
