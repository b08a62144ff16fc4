#include "run_messages.h"

#include <QDir>
#include <QFile>

namespace kel {

namespace {

// "The file holds N salons." and where it is, below a run's own message.
QString withFile(const QString& message, const RunFile& file) {
    return message + QStringLiteral("\n\n保存したファイルには %1件の店舗情報があります。\n%2")
                         .arg(file.Records)
                         .arg(QDir::toNativeSeparators(file.Path));
}

MessageRequest notice(const QString& text, const QString& caption, bool topmost) {
    return {text, caption, MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok, topmost};
}

}  // namespace

MessageRequest errorBox(const QString& text) { return notice(text, QStringLiteral("Error"), true); }

MessageRequest question(const QString& text, const QString& caption, MsgAnswer defaultButton) {
    return {text, caption, MsgIcon::Question, MsgButtons::YesNo, defaultButton, true};
}

int countCsvRecords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // CP932 trail bytes are never '"' or LF, so the bytes can be scanned as they are.
    int lines = 0;
    bool quoted = false;
    char previous = '\n';
    char byte = 0;
    while (file.getChar(&byte)) {
        if (byte == '"') quoted = !quoted;
        if (byte == '\n' && !quoted) ++lines;
        previous = byte;
    }
    if (previous != '\n') ++lines;  // a last line without its line end
    return std::max(lines - 1, 0);  // the header line
}

MessageRequest completionQuestion(const RunFile& file) {
    return question(withFile(QStringLiteral("店舗情報の取得が完了しました。"), file) +
                        QStringLiteral("\n\n保存したファイルを開きますか？"),
                    QStringLiteral("処理確認"), MsgAnswer::No);
}

MessageRequest nothingFoundNotice(const RunFile& file) {
    return notice(withFile(QStringLiteral("該当する店舗情報は見つかりませんでした。"), file),
                  QStringLiteral("検索終了"), false);
}

MessageRequest cancelledNotice(const RunFile& file) {
    return notice(withFile(QStringLiteral("取得処理を中断しました。"), file),
                  QStringLiteral("中断"), true);
}

MessageRequest unreachableError(const RunFile& file) {
    return errorBox(withFile(QStringLiteral("サイトへのアクセスができませんでした。\r\n"
                                            "しばらく時間を置いてから再度実行してください。"),
                             file));
}

MessageRequest noProgramError(const QString& path) {
    return errorBox(QStringLiteral("CSVファイルを開くプログラムが見つかりませんでした。\n"
                                   "ファイルは次の場所に保存されています。\n") +
                    QDir::toNativeSeparators(path));
}

}  // namespace kel
