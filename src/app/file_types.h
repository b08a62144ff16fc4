// The file types the window's file dialogs offer, and a chosen path in the
// form the engine opens.
#pragma once

#include <QString>
#include <string>

#include "common/text.h"

namespace kel {

// "CSV（Shift-JIS・Excel向け） (*.csv)" or "CSV（UTF-8・全文字保持） (*.csv)": one
// per encoding of a list.
const QString& fileTypeOf(TextEncoding encoding);

// `path` as the file system names it (the local 8-bit form).
std::string localPath(const QString& path);

}  // namespace kel
