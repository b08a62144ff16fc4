/*
 * Turns a run's outcome and file facts, or a problem with a chosen output path, into finished
 * message requests and notification text; nothing here shows a box or keeps state between calls.
 * The small builders for notices, questions and errors fix icon, buttons and default answer, and
 * the larger functions fill them with text. Text fragments about pages, links and resuming bring
 * their own leading line breaks, and the conditional ones come back empty when they have nothing
 * to say, so they can be joined without checks. The end-of-run box decides by outcome which
 * fragments appear and in what order.
 */
#include "run_messages.h"

#include <QDir>
#include <QFileInfo>

#include "harvest/output/resume.h"
#include "harvest/run/run_report.h"

namespace kel {

namespace {

// "The file holds N salons." (for a run carried on from it, how many it added)
// and where it is, below a run's own message; then how often the run waited.
QString withFile(const QString& message, const RunFile& file) {
    QString text =
        message +
        QStringLiteral("\n\n保存したファイルには %1件の店舗情報があります。").arg(file.Records);
    // Zero still counts as carried on: with 120 records and Added 0 the line says 0 were added,
    // while the default of -1 leaves the remark out.
    if (file.Added >= 0) text += QStringLiteral("（今回の取得で %1件を追加）").arg(file.Added);
    text += u'\n' + QDir::toNativeSeparators(file.Path);
    if (file.CoolDowns > 0)
        text += QStringLiteral("\nサイトのメンテナンスで%1回待機しました。").arg(file.CoolDowns);
    return text;
}

MessageRequest notice(const QString& text, const QString& caption, bool topmost) {
    return {text, caption, MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok, topmost};
}

// How many pages could not be read, and where their report is.
QString failureLines(const RunFile& file) {
    // With both counts at zero the result is empty even if a report path or problem is set, so
    // those two are told only alongside a failed page or a foreign link.
    if (file.FailedPages == 0 && file.ForeignLinks == 0) return {};
    QString text = QStringLiteral("\n\n");
    if (file.FailedPages > 0)
        text += QStringLiteral("読み込めなかったページが %1件あります。").arg(file.FailedPages);
    if (file.ForeignLinks > 0)
        text += QStringLiteral("ポータル外を指すため読み込まなかったリンクが %1件あります。")
                    .arg(file.ForeignLinks);
    if (!file.ReportPath.isEmpty())
        text += QStringLiteral("一覧は次のファイルにあります。\n") +
                QDir::toNativeSeparators(file.ReportPath);
    if (!file.ReportProblem.isEmpty()) text += QStringLiteral("\n") + file.ReportProblem;
    return text;
}

// The listings hold more than the first pages gave.
QString moreOnSite(const RunFile& file) {
    // Equal counts, including the 0 and 0 a RunFile starts with, add nothing. With 20 seen and 50
    // listed, the line reads 20 fetched of 50 shown on the site.
    if (file.SalonsListed <= file.SalonsSeen) return {};
    return QStringLiteral("\n\n%1件取得／サイト表示 %2件 — 全ページ取得で続きを取得できます。")
        .arg(file.SalonsSeen)
        .arg(file.SalonsListed);
}

// A run cut short is carried on from by choosing its file again.
QString resumeHint() {
    return QStringLiteral(
        "\n\n続きから取得するには、同じ分類とエリアで取得を始め、同じファイルを選んで"
        "「続きから取得」を選んでください。");
}

// Salons missing from a finished run come with a run carried on from its file.
QString retryHint() {
    return QStringLiteral(
        "\n\nファイルにない店舗は、後で同じ分類とエリアで取得を始め、同じファイルを選んで"
        "「続きから取得」を選ぶと取得し直せます。");
}

}  // namespace

MessageRequest errorBox(const QString& text) {
    return {text, QStringLiteral("エラー"), MsgIcon::Error, MsgButtons::Ok, MsgAnswer::Ok, true};
}

MessageRequest question(const QString& text, const QString& caption, MsgAnswer defaultButton) {
    return {text, caption, MsgIcon::Question, MsgButtons::YesNo, defaultButton, true};
}

MessageRequest endOfRunBox(RunOutcome outcome, const QString& errorText, const RunFile& file) {
    // The shared end message is UTF-8 in a std::string, so the error text is converted on the way
    // in and the result on the way out.
    const QString message = QString::fromStdString(EndMessage(outcome, errorText.toStdString()));
    // An update's findings go with the pages missing, where the file is told.
    const QString failures =
        failureLines(file) +
        (file.Update.isEmpty() ? QString() : QStringLiteral("\n\n") + file.Update);
    MessageRequest box;
    switch (outcome) {
        case RunOutcome::Normal:
            // No is the default button, so confirming the box without choosing does not open the
            // file.
            box = question(withFile(message, file) + failures + moreOnSite(file) +
                               QStringLiteral("\n\n保存したファイルを開きますか？"),
                           QStringLiteral("処理確認"), MsgAnswer::No);
            break;
        case RunOutcome::NothingFound:
            // This is the one end box that is not kept topmost.
            box = notice(withFile(message, file) + failures, QStringLiteral("検索終了"), false);
            break;
        case RunOutcome::PagesMissing: {
            // Which pages are missing leads; the salons that did come can be opened.
            const QString text = withFile(message + failures, file) + retryHint();
            // With no records there is nothing worth opening, so the same text goes into a plain
            // notice with only an OK button.
            box = file.Records > 0
                      ? question(text + QStringLiteral("\n\n保存したファイルを開きますか？"),
                                 QStringLiteral("処理確認"), MsgAnswer::No)
                      : notice(text, QStringLiteral("処理確認"), true);
            // Set after the choice above because question() and notice() each bring their own
            // icon; either form ends up as a warning.
            box.Icon = MsgIcon::Warning;
            break;
        }
        case RunOutcome::Cancelled:
            box = notice(withFile(message, file) + failures + resumeHint(), QStringLiteral("中断"),
                         true);
            break;
        case RunOutcome::SiteUnreachable:
            box = errorBox(withFile(message, file) + failures + resumeHint());
            break;
        default:
            // The error's own text says what became of the file.
            box = errorBox(message + failures);
            break;
    }
    // The button needs a report path as well as a failure count, the same conditions under which
    // failureLines() names the report, so button and text agree.
    box.ReportButton =
        (file.FailedPages > 0 || file.ForeignLinks > 0) && !file.ReportPath.isEmpty();
    box.ChangesButton = !file.ChangesPath.isEmpty();
    return box;
}

QString endOfRunNotice(RunOutcome outcome, const QString& errorText, const RunFile& file) {
    const QString message = QString::fromStdString(EndMessage(outcome, errorText.toStdString()));
    // Only the first line fits a notification. Splitting at the line feed would leave a carriage
    // return behind if the message uses CR LF, hence the removal.
    QString text = message.section(u'\n', 0, 0).remove(u'\r');
    // An error's own text says what became of the file.
    if (outcome == RunOutcome::Normal || outcome == RunOutcome::NothingFound ||
        outcome == RunOutcome::Cancelled || outcome == RunOutcome::SiteUnreachable ||
        outcome == RunOutcome::PagesMissing)
        text +=
            QStringLiteral("\n保存したファイルには %1件の店舗情報があります。").arg(file.Records);
    if (file.FailedPages > 0)
        text += QStringLiteral("\n読み込めなかったページ: %1件").arg(file.FailedPages);
    return text + u'\n' + QFileInfo(file.Path).fileName();
}

MessageRequest resumeQuestion(const QString& fileName, int records,
                              std::optional<TextEncoding> fileEncoding, TextEncoding chosen) {
    // A file that does not state its encoding is taken to be in the chosen one, so both names
    // match below and no change of file type is announced.
    const QString written = QString::fromLatin1(EncodingName(fileEncoding.value_or(chosen)));
    const QString asked = QString::fromLatin1(EncodingName(chosen));
    // All three values go into one arg() call, which replaces them in a single pass; with chained
    // calls, a file name containing "%2" would itself be filled in.
    QString text = QStringLiteral(
                       "%1 は既に存在します。\nこのファイルには %2件の店舗情報があります"
                       "（%3）。\n")
                       .arg(fileName, QString::number(records), written);
    // The text stays empty here and is set at the end, once the encodings are compared. Resume is
    // the default answer, so overwriting takes a deliberate choice.
    MessageRequest box{{},
                       QStringLiteral("上書き確認"),
                       MsgIcon::Question,
                       MsgButtons::ResumeOverwriteBack,
                       MsgAnswer::Resume,
                       true};
    if (written == asked) {
        text += QStringLiteral(
            "\n続きから取得: 前回の続きから取得し、ファイルにない店舗を追記します。\n"
            "上書き: ファイルを空にして、最初から取得します。\n");
    } else {
        // A file is carried on in its own encoding only: say so before, not after.
        box.ResumeText = written + QStringLiteral("で続きから取得");
        // If the file is in encoding A and B was chosen, %1 is B (used twice), %2 is the resume
        // button's own label and %3 is A, so the explanation quotes the button exactly.
        text += QStringLiteral(
                    "選択したファイルの種類は %1 です。\n\n"
                    "%2: ファイルの種類を %3 に変えて、前回の続きから取得します。\n"
                    "上書き: ファイルを空にして、%1 で最初から取得します。\n")
                    .arg(asked, box.ResumeText, written);
    }
    box.Text = text + QStringLiteral("戻る: 保存先の指定に戻ります。");
    return box;
}

MessageRequest overwriteQuestion(const QString& fileName, const QString& problem) {
    QString text = fileName + QStringLiteral(" は既に存在します。\n");
    // The problem text follows the sentence saying the file cannot be carried on from; without
    // one, only the existence of the file and the question remain.
    if (!problem.isEmpty())
        text += QStringLiteral("このファイルは続きから取得できません。") + problem +
                QStringLiteral("\n");
    return {text + QStringLiteral("上書きしますか？"),
            QStringLiteral("上書き確認"),
            MsgIcon::Warning,
            MsgButtons::YesNo,
            MsgAnswer::No,
            true};
}

MessageRequest notRegularFileError(const QString& path) {
    return errorBox(
        QStringLiteral("「%1」は名前付きパイプやフォルダーなどで、通常のファイルではない"
                       "ため、保存先にできません。\n別のファイル名を指定してください。")
            .arg(QDir::toNativeSeparators(path)));
}

MessageRequest resumeRefusedError(const QString& path, const QString& problem) {
    return errorBox(
        QStringLiteral("「%1」の続きから取得できません。").arg(QDir::toNativeSeparators(path)) +
        problem + QStringLiteral("\nファイルは変更していません。"));
}

MessageRequest outputRefusedError(const QString& path, const RunRefusal& refusal) {
    const QString text = QString::fromStdString(refusal.Text);
    // For a path that is not a regular file the refusal's own text is dropped in favour of the
    // fixed wording; a resume refusal is wrapped with the path, and other reasons are shown as
    // they came.
    switch (refusal.Reason) {
        case RunRefusal::Kind::OutputNotAFile:
            return notRegularFileError(path);
        case RunRefusal::Kind::Resume:
            return resumeRefusedError(path, text);
        default:
            return errorBox(text);
    }
}

MessageRequest noProgramError(OpenedFile kind, const QString& path) {
    const QString what = kind == OpenedFile::Report ? QStringLiteral("失敗一覧のファイル（TSV）")
                         : kind == OpenedFile::Changes ? QStringLiteral("変化一覧のファイル（CSV）")
                                                       : QStringLiteral("CSVファイル");
    return errorBox(what +
                    QStringLiteral("を開くプログラムが見つかりませんでした。\n"
                                   "ファイルは次の場所に保存されています。\n") +
                    QDir::toNativeSeparators(path));
}

}  // namespace kel
