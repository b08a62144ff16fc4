#include "startup_check.h"

#include <QFile>
#include <QFileInfo>

#include "extract/postal_lookup.h"
#include "platform/ini_file.h"

namespace kel {

namespace {

QString shown(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

MessageRequest settingsError(const QString& text) {
    return {text, QStringLiteral("設定エラー"), MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok,
            true};
}

// `sentence`, the file's path on a line of its own, then what to do.
MessageRequest fileProblem(const char* sentence, const std::string& path, const char* advice) {
    return settingsError(QString::fromUtf8(sentence) + u'\n' + shown(path) + u'\n' +
                         QString::fromUtf8(advice));
}

bool readable(const std::string& path) {
    QFile file(shown(path));
    return QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
}

// SQLCipher cannot tell a wrong key from damaged pages. A file that is not a
// whole number of pages, or shorter than one, is damaged whatever the key.
bool plainlyDamaged(const std::string& path) {
    const qint64 size = QFileInfo(shown(path)).size();
    return size < 1024 || size % 512 != 0;
}

}  // namespace

StartupCheck checkDataFiles(const DataFiles& files) {
    if (!QFileInfo::exists(shown(files.DatabaseFile)))
        return {settingsError(QStringLiteral(
                    "DBファイルの設定が正しくありません。\n管理者に確認してください。")),
                {}};
    if (!QFileInfo::exists(shown(files.ConfigFile)))
        return {fileProblem("設定ファイルが見つかりません。", files.ConfigFile,
                            "インストールし直すか、管理者に確認してください。"),
                {}};
    if (!readable(files.ConfigFile))
        return {fileProblem("設定ファイルを読み込めませんでした。", files.ConfigFile,
                            "ファイルの種類と読み取り権限を確認してください。"),
                {}};
    std::string password = IniFile(files.ConfigFile).ReadString("Database", "Password", "");
    if (password.empty())
        return {
            fileProblem("設定ファイルの [Database] に Password がありません。", files.ConfigFile,
                        "郵便番号データベースのパスワードを Password に書いてください。"),
            {}};
    if (!readable(files.DatabaseFile))
        return {fileProblem("郵便番号データベースを読み込めませんでした。", files.DatabaseFile,
                            "ファイルの種類と読み取り権限を確認してください。"),
                {}};
    if (!CheckPostalDatabase(files.DatabaseFile, password).empty()) {
        if (plainlyDamaged(files.DatabaseFile))
            return {fileProblem("郵便番号データベースが壊れています。", files.DatabaseFile,
                                "インストールし直すか、管理者に確認してください。"),
                    {}};
        return {settingsError(
                    QStringLiteral("郵便番号データベースを開けませんでした。\n設定ファイル ") +
                    shown(files.ConfigFile) +
                    QStringLiteral(" の [Database] Password が正しいか確認してください。\n"
                                   "正しい場合は、データベース ") +
                    shown(files.DatabaseFile) + QStringLiteral(" が壊れています。")),
                {}};
    }
    return {std::nullopt, std::move(password)};
}

}  // namespace kel
