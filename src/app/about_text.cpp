#include "about_text.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "common/version.h"

namespace kel {

QString aboutText(const std::string& databaseFile, const std::string& licences) {
    const QFileInfo database(QFile::decodeName(QByteArray::fromStdString(databaseFile)));
    const QString built = database.exists()
                              ? database.lastModified().toString(QStringLiteral("yyyy年M月d日"))
                              : QStringLiteral("（見つかりません）");
    // The same lines as --version, then the database and the libraries by name.
    return QString::fromStdString(VersionText("ケルモラ", licences)) +
           QStringLiteral(
               "郵便番号データベース: %1 作成\n"
               "ライブラリ: Qt %2（LGPL v3）、libcurl（curl License）、"
               "PCRE2（BSD License）、SQLCipher（BSD License）")
               .arg(built, QString::fromLatin1(qVersion()));
}

}  // namespace kel
