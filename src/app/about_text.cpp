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
    // The same lines as --version (the libraries and licences among them, once),
    // then the database and the Qt the window runs on.
    return QString::fromStdString(VersionText("ケルモラ", licences)) +
           QStringLiteral("郵便番号データベース: %1 作成\n使用中の Qt: %2")
               .arg(built, QString::fromLatin1(qVersion()));
}

}  // namespace kel
