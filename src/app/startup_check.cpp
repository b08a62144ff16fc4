#include "startup_check.h"

#include <QFile>
#include <QFileInfo>

namespace kel {

namespace {

// Paths are kept as bytes in the file system's encoding; decoding them here serves both the
// messages and Qt's file calls.
QString shown(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

MessageRequest settingsError(const QString& text) {
    return {text, QStringLiteral("設定エラー"), MsgIcon::Error, MsgButtons::Ok, MsgAnswer::Ok,
            true};
}

// `sentence`, the files' paths on lines of their own, then what to do.
MessageRequest fileProblem(const char* sentence, const QString& paths, const char* advice) {
    return settingsError(QString::fromUtf8(sentence) + u'\n' + paths + u'\n' +
                         QString::fromUtf8(advice));
}

// Actually opening the file tests the permission, and isFile turns away a directory of that name.
// The file closes again when the function returns.
bool readable(const std::string& path) {
    QFile file(shown(path));
    return QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly);
}

// SQLCipher cannot tell a wrong key from damaged pages. A file that is not a
// whole number of pages, or shorter than one, is damaged whatever the key.
bool plainlyDamaged(const std::string& path) {
    // 4100 bytes leave a remainder of 4 and count as damaged; 512 bytes divide evenly but are too
    // short. A file of 4096 bytes passes, which does not prove it sound.
    const qint64 size = QFileInfo(shown(path)).size();
    return size < 1024 || size % 512 != 0;
}

QString pathLines(const std::vector<ConfigSource>& sources) {
    QStringList lines;
    for (const ConfigSource& source : sources) lines.append(shown(source.Path));
    return lines.join(u'\n');
}

std::vector<ConfigSource> existingOnly(const std::vector<ConfigSource>& sources) {
    std::vector<ConfigSource> existing;
    for (const ConfigSource& source : sources)
        if (QFileInfo::exists(shown(source.Path))) existing.push_back(source);
    return existing;
}

MessageRequest missingDatabaseError(const std::string& database) {
    return settingsError(
        QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。"
                       "\n\n郵便番号データベースのファイルが見つかりません。\n") +
        shown(database));
}

// None of the configuration files `all` exists, or one of those that do cannot be read.
std::optional<MessageRequest> configFilesProblem(const std::vector<ConfigSource>& all,
                                                 const std::vector<ConfigSource>& existing) {
    if (existing.empty())
        return fileProblem("設定ファイルが見つかりません。", pathLines(all),
                           "インストールし直すか、管理者に確認してください。");
    for (const ConfigSource& source : existing)
        if (!readable(source.Path))
            return fileProblem("設定ファイルを読み込めませんでした。", shown(source.Path),
                               "ファイルの種類と読み取り権限を確認してください。");
    return std::nullopt;
}

// Settings a run could not read, or a site that is no web address, are named
// now rather than at the first 取得.
std::optional<MessageRequest> configContentsProblem(const std::vector<ConfigSource>& existing) {
    const std::optional<ConfigProblem> problem = CheckConfigFiles(existing);
    if (!problem) return std::nullopt;
    const QString where =
        shown(problem->Path) +
        (problem->Line > 0 ? QStringLiteral(" の %1行目").arg(problem->Line) : QString());
    return fileProblem("設定ファイルに誤りがあります。",
                       where + QStringLiteral(": ") + QString::fromStdString(problem->Text),
                       "設定ファイルを直すか、管理者に確認してください。");
}

// The database at `path` opened with the password of the settings, or why not.
StartupCheck openDatabase(const std::string& path, const PasswordSetting& password) {
    if (!readable(path))
        return {fileProblem("郵便番号データベースを読み込めませんでした。", shown(path),
                            "ファイルの種類と読み取り権限を確認してください。"),
                {}};
    auto database = std::make_unique<PostalDatabase>(path, password.Password);
    if (database->Open().empty()) return {std::nullopt, std::move(database)};
    if (plainlyDamaged(path))
        return {fileProblem("郵便番号データベースが壊れています。", shown(path),
                            "インストールし直すか、管理者に確認してください。"),
                {}};
    return {
        settingsError(QStringLiteral("郵便番号データベースを開けませんでした。\n設定ファイル ") +
                      shown(password.File) +
                      QStringLiteral(" の [Database] Password が正しいか確認してください。\n"
                                     "正しい場合は、データベース ") +
                      shown(path) + QStringLiteral(" が壊れています。")),
        {}};
}

}  // namespace

QString existingConfigFiles(const std::vector<ConfigSource>& sources) {
    const std::vector<ConfigSource> existing = existingOnly(sources);
    return pathLines(existing.empty() ? sources : existing);
}

StartupCheck checkDataFiles(const DataFiles& files) {
    // The long-standing message first, then which file is missing and where.
    if (!QFileInfo::exists(shown(files.DatabaseFile)))
        return {missingDatabaseError(files.DatabaseFile), {}};
    const std::vector<ConfigSource> existing = existingOnly(files.ConfigFiles);
    if (std::optional<MessageRequest> problem = configFilesProblem(files.ConfigFiles, existing))
        return {std::move(problem), {}};
    // The password as every run reads it.
    const PasswordSetting password = ReadDatabasePassword(existing);
    if (password.Password.empty())
        return {
            fileProblem("設定ファイルの [Database] に Password がありません。", pathLines(existing),
                        "郵便番号データベースのパスワードを Password に書いてください。"),
            {}};
    if (std::optional<MessageRequest> problem = configContentsProblem(existing))
        return {std::move(problem), {}};
    return openDatabase(files.DatabaseFile, password);
}

}  // namespace kel
