// The save dialog as the window shows it: Qt's own dialog, Japanese throughout
// (the file-type column too), its columns wide enough for their values, and no
// larger than the screen it opens on.
#pragma once

#include <QFileDialog>
#include <memory>

#include "dialogs.h"

namespace kel {

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner, const SaveFileRequest& request);

}  // namespace kel
