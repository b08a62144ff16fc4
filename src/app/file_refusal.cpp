/*
 * Turns an errno value into a complete error box: the kind of refusal picks the cause and the
 * advice, and both are then joined around the path.
 */
#include "file_refusal.h"

#include <QDir>

#include "platform/file_system.h"
#include "platform/write_access.h"
#include "run_messages.h"

namespace kel {

MessageRequest fileRefusedError(const QString& path, int error) {
    // Finishes a cause that stops mid-sentence, so each text put before it has to read on into 為.
    const QString because = QStringLiteral("為\n開くことができませんでした。");
    QString cause;
    QString advice = QStringLiteral("別のファイル名を指定してください。");
    switch (RefusalOf(error)) {
        case WriteRefusal::InUse:
            cause = QStringLiteral("選択されたファイルが他のアプリケーションで使用中の") + because;
            advice = QStringLiteral(
                "ファイルを使っているアプリケーションを終了してから、"
                "もう一度取得してください。");
            break;
        case WriteRefusal::NoPermission:
            cause = QStringLiteral("選択されたファイルに書き込む権限がない") + because;
            // Goes before the default advice, so the user is offered both checking permissions and
            // choosing another name.
            advice = QStringLiteral("ファイルの読み取り専用の設定や権限を確認するか、") + advice;
            break;
        case WriteRefusal::ReadOnlyFileSystem:
            cause = QStringLiteral("選択されたファイルが読み取り専用の場所にある") + because;
            advice = QStringLiteral("書き込める場所のファイルを指定してください。");
            break;
        case WriteRefusal::None:
        case WriteRefusal::Other:
            cause = QStringLiteral("選択されたファイルを開くことができませんでした。\n") +
                    QString::fromStdString(FileErrorText(error));
            break;
    }
    // The closing line says the file was not changed, so this box fits only failures that left it
    // untouched.
    return errorBox(cause + u'\n' + QDir::toNativeSeparators(path) + QStringLiteral("\n\n") +
                    advice + QStringLiteral("\nファイルは変更していません。"));
}

}  // namespace kel
