#include "file_types.h"

#include <QFile>

namespace kel {

const QString& fileTypeOf(TextEncoding encoding) {
    static const QString cp932 = QStringLiteral("CSV（Shift-JIS・Excel向け） (*.csv)");
    static const QString utf8 = QStringLiteral("CSV（UTF-8・全文字保持） (*.csv)");
    return encoding == TextEncoding::Utf8 ? utf8 : cp932;
}

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace kel
