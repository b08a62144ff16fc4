// The user's last selection in db/kel.ini, section Config: Areasel (the mode's
// index), Category and Area (one "1" or "0" per list item, in list order), then
// AllPages ("1" every result page) and SaveFolder (the folder the last output
// file was saved in).
#pragma once

#include <QString>
#include <string>

namespace kel {

class SelectionPanel;

struct StoredSettings {
    QString SaveFolder;  // empty when none was stored
};

// Applies the file to the panel once at start-up; a missing file leaves the
// panel at its defaults with item 0 of each list highlighted.
StoredSettings loadSettings(const std::string& file, SelectionPanel& panel);

// Writes the panel's state. Without the file's folder nothing is written: the
// folder is never created.
void saveSettings(const std::string& file, const SelectionPanel& panel,
                  const StoredSettings& settings);

}  // namespace kel
