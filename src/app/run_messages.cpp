#include "run_messages.h"

#include <QDir>
#include <QFile>

#include "harvest/run_report.h"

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

MessageRequest endOfRunBox(RunOutcome outcome, const QString& errorText, const RunFile& file) {
    const QString message = QString::fromStdString(EndMessage(outcome, errorText.toStdString()));
    switch (outcome) {
        case RunOutcome::Normal:
            return question(
                withFile(message, file) + QStringLiteral("\n\n保存したファイルを開きますか？"),
                QStringLiteral("処理確認"), MsgAnswer::No);
        case RunOutcome::NothingFound:
            return notice(withFile(message, file), QStringLiteral("検索終了"), false);
        case RunOutcome::Cancelled:
            return notice(withFile(message, file), QStringLiteral("中断"), true);
        case RunOutcome::SiteUnreachable:
            return errorBox(withFile(message, file));
        default:
            // The error's own text says what became of the file.
            return errorBox(message);
    }
}

MessageRequest noProgramError(const QString& path) {
    return errorBox(QStringLiteral("CSVファイルを開くプログラムが見つかりませんでした。\n"
                                   "ファイルは次の場所に保存されています。\n") +
                    QDir::toNativeSeparators(path));
}

}  // namespace kel
