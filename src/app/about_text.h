// The text of the "このソフトについて" box: the version, the postal data and the
// database's date, and the licences of the program, the data and the libraries.
#pragma once

#include <QString>
#include <string>

namespace kel {

// `licences` is the file or folder that holds the licence texts.
QString aboutText(const std::string& databaseFile, const std::string& licences);

}  // namespace kel
