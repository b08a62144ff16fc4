// The text of the "このソフトについて" box: the version, the postal data and the
// database's date, and the licences of the data and the libraries.
#pragma once

#include <QString>
#include <string>

namespace kel {

QString aboutText(const std::string& databaseFile);

}  // namespace kel
