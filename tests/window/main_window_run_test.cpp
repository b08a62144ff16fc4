// Run control: validation, the output file, the end of a run for each outcome,
// cancelling, closing during a run, and the progress display.
#include <QCursor>
#include <QDir>
#ifndef _WIN32
#include <QDBusConnection>
#endif
#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "common/text.h"
#include "eliding_label.h"
#include "harvest/output/output_file.h"
#include "harvest/output/output_lock.h"
#include "harvest/run/run_lock.h"
#include "launcher_progress.h"
#include "run_controller.h"
#include "run_messages.h"
#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

namespace {

const QString NothingFound = QStringLiteral("該当する店舗情報は見つかりませんでした。");
const QString PagesMissing =
    QStringLiteral("取得は終わりましたが、読み込めなかったページがあります。");

// Runs `onEvent` for each event of `type` sent to the objects it filters, before
// the event is delivered.
class EventWatch : public QObject {
public:
    EventWatch(QEvent::Type type, std::function<void()> onEvent)
        : type_(type), onEvent_(std::move(onEvent)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) onEvent_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> onEvent_;
};

}  // namespace

class RunControlTest : public QObject {
    Q_OBJECT

    std::shared_ptr<Gate> gate;
    std::unique_ptr<WindowRig> rig;
    Controls* w = nullptr;
    std::vector<double> launcherProgress;

    QString OutputFile(const char* name) const { return QString::fromStdString(rig->File(name)); }
    // A path as the window's messages show it (the system's separators).
    static QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }
    RunController* Run() const {
        return rig->Window->findChild<RunController*>(QStringLiteral("runController"));
    }
    // Nail salons of a prefecture: a listing page that reports no salon.
    void EmptyListing(int prefecture) {
        rig->Pages->Bodies[ListingUrl(1, prefecture)] = ListingPage({});
    }
    // Nail salons of a prefecture: a listing of `count` salons.
    std::vector<std::string> Listing(int prefecture, int count) {
        return ServeListing(*rig->Pages, prefecture, count);
    }
    // Starts a run that stays inside its first page request until the gate opens.
    void StartHeldRun() {
        rig->Pages->OnFetch = [held = gate](const std::string&, PageKind) { held->Wait(); };
        EmptyListing(12);
        rig->StartRun({1}, {12});
        QVERIFY(QTest::qWaitFor([this] { return gate->Reached(); }, 10000));
    }
    void VerifyIdleAfterRun() {
        QVERIFY(w->btnAction->isEnabled() && w->btnClear->isEnabled() && w->lstCtgr->isEnabled() &&
                w->lstArea->isEnabled() && w->chkCtgr->isEnabled() && w->cmbArea->isEnabled());
        QVERIFY(!w->btnCancel->isEnabled());
        // The last run's summary stays on the status line until the next run.
        QVERIFY2(w->lblStatus->text().startsWith(QStringLiteral("前回の取得: ")),
                 qPrintable(w->lblStatus->text()));
        QCOMPARE(w->prgBar->value(), 0);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
    // A box of the run's end: its first line, then the count and the file's path.
    void VerifyEndBox(const MessageRequest& box, const QString& firstLine, int records,
                      const char* file = "list.csv") {
        QVERIFY2(box.Text.startsWith(firstLine), qPrintable(box.Text));
        QVERIFY2(box.Text.contains(QStringLiteral("%1件の店舗情報").arg(records)),
                 qPrintable(box.Text));
        QVERIFY2(box.Text.contains(Shown(OutputFile(file))), qPrintable(box.Text));
    }
    static bool HeaderOnly(const QString& path) {
        return ReadFile(path.toStdString()).value_or("") == CsvHeaderLine() + "\r\n";
    }

public slots:
    // The launcher signal: its progress, or -1 when the progress is hidden.
    void LauncherUpdate(const QString&, const QVariantMap& properties) {
        launcherProgress.push_back(properties.value(QStringLiteral("progress-visible")).toBool()
                                       ? properties.value(QStringLiteral("progress")).toDouble()
                                       : -1.0);
    }

private slots:
    void init() {
        gate = std::make_shared<Gate>();
        rig = std::make_unique<WindowRig>();
        w = &rig->Start();
        launcherProgress.clear();
    }
    void cleanup() {
        gate->Open();  // a failed test must not leave the worker waiting
        rig.reset();
    }

    void NothingStartsWithoutACategoryAndAnArea_data() {
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("area");
        QTest::addColumn<QString>("message");
        const QString categoryMessage =
            QStringLiteral("美容サロン分類は1つ以上を選択してください。");
        QTest::newRow("neither") << false << false << categoryMessage;
        QTest::newRow("no category") << false << true << categoryMessage;
        QTest::newRow("no area") << true << false
                                 << QStringLiteral("エリアは1つ以上を選択してください。");
    }
    void NothingStartsWithoutACategoryAndAnArea() {
        QFETCH(bool, category);
        QFETCH(bool, area);
        QFETCH(QString, message);
        if (category) userToggle(w->lstCtgr, 1);
        if (area) userToggle(w->lstArea, 12);
        w->btnAction->click();
        QCOMPARE(rig->Ui.Texts(), QStringList{message});
        const MessageRequest& box = rig->Ui.Messages[0].Request;
        QVERIFY(box.Caption == QStringLiteral("エラー") && box.Icon == MsgIcon::Error &&
                box.Topmost);
        QVERIFY(rig->Ui.SaveRequests.empty());
        QVERIFY(rig->Idle());
    }

    void OutputNameGetsCsvAndARunThatFindsNothingSaysSo_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "list"
                                      << "list.csv";
        QTest::newRow("upper case") << "list.CSV"
                                    << "list.CSV";
        QTest::newRow("other extension") << "list.txt"
                                         << "list.txt.csv";
    }
    void OutputNameGetsCsvAndARunThatFindsNothingSaysSo() {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        EmptyListing(12);
        rig->StartRun({1}, {12}, chosen);
        QVERIFY(rig->WaitForIdle());

        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{1});
        const SaveFileRequest& dialog = rig->Ui.SaveRequests[0];
        QCOMPARE(dialog.Title, QStringLiteral("取得情報の保存先を指定してください"));
        QCOMPARE(dialog.Filters, QStringList({QStringLiteral("CSV（Shift-JIS・Excel向け） (*.csv)"),
                                              QStringLiteral("CSV（UTF-8・全文字保持） (*.csv)")}));
        QCOMPARE(dialog.SelectedFilter, dialog.Filters[0]);
        QCOMPARE(dialog.FileName, QStringLiteral("美容サロン一覧.csv"));
        QVERIFY(HeaderOnly(OutputFile(written.toUtf8().constData())));
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        const MessageRequest& box = rig->Ui.Messages[0].Request;
        VerifyEndBox(box, NothingFound, 0, written.toUtf8().constData());
        QVERIFY(box.Caption == QStringLiteral("検索終了") && !box.Topmost);
        QVERIFY(rig->Ui.Opened.empty());
        VerifyIdleAfterRun();
    }

    // Another run holding the data folder's lock is told before the save dialog
    // opens, so no file is chosen (nor touched) in vain.
    void AnotherRunHoldingTheLockIsToldBeforeTheSaveDialog() {
        WriteFile(rig->File("list.csv"), "an earlier list");
        std::string refusal;
        const std::unique_ptr<FileLock> otherRun =
            TakeRunLock(rig->Paths.RunLockFile, rig->Paths.PageFile, refusal);
        QVERIFY(otherRun);
        rig->Ui.Answers = {MsgAnswer::Yes};
        rig->StartRun({1}, {12}, QStringLiteral("list.csv"));
        QCOMPARE(rig->Ui.Texts(), QStringList{QString::fromUtf8(RunLockBusyText)});
        QVERIFY(rig->Ui.Messages[0].Request.Icon == MsgIcon::Error);
        QVERIFY(rig->Ui.SaveRequests.empty());
        QCOMPARE(ReadFile(rig->File("list.csv")), std::optional<std::string>("an earlier list"));
        QVERIFY(rig->Idle());
        QVERIFY(rig->Pages->Fetched().empty());
    }

    // A copy of the program with another data folder writing the chosen file
    // holds the file's own lock: the file and its report are left untouched.
    void AnotherCopysRunWritingTheFileLeavesItUntouched_data() {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<int>("answer");
        const QByteArray ours = QByteArray::fromStdString(CsvHeaderLine() + "\r\n");
        QTest::newRow("overwrite") << QByteArray("an earlier list") << int(MsgAnswer::Yes);
        QTest::newRow("carry on") << ours << int(MsgAnswer::Resume);
    }
    void AnotherCopysRunWritingTheFileLeavesItUntouched() {
        QFETCH(QByteArray, earlier);
        QFETCH(int, answer);
        WriteFile(rig->File("list.csv"), earlier.toStdString());
        WriteFile(rig->File("list.csv.failed.tsv"), "an earlier report");
        std::string refusal;
        RunError refusedAs = RunError::None;
        const std::unique_ptr<FileLock> otherRun =
            TakeOutputLock(rig->File("list.csv"), refusal, refusedAs);
        QVERIFY(otherRun);
        rig->Ui.Answers = {MsgAnswer(answer)};
        rig->StartRun({1}, {12}, QStringLiteral("list.csv"));
        QVERIFY(rig->Ui.Texts().last().contains(QStringLiteral("別の取得処理が出力ファイル「") +
                                                QString::fromStdString(rig->File("list.csv"))));
        QCOMPARE(ReadFile(rig->File("list.csv")),
                 std::optional<std::string>(earlier.toStdString()));
        QCOMPARE(ReadFile(rig->File("list.csv.failed.tsv")),
                 std::optional<std::string>("an earlier report"));
        QVERIFY(rig->Idle());
        QVERIFY(rig->Pages->Fetched().empty());
    }

    void CancelledDialogLeavesTheWindowUnchanged() {
        rig->Ui.SaveAnswers = {QString()};
        userToggle(w->lstCtgr, 1);
        userToggle(w->lstArea, 12);
        w->btnAction->click();
        QVERIFY(rig->Ui.Messages.empty());
        QVERIFY(rig->Idle());
    }

    void ACompletedRunOffersToOpenTheFile_data() {
        QTest::addColumn<bool>("fileRemoved");
        QTest::addColumn<bool>("desktopHasProgram");
        QTest::addColumn<QString>("afterwards");  // the box after Yes, if any
        QTest::newRow("file there") << false << true << QString();
        QTest::newRow("file gone")
            << true << true << QStringLiteral("該当するファイルが見つかりませんでした。");
        QTest::newRow("no program for CSV files")
            << false << false
            << QStringLiteral("CSVファイルを開くプログラムが見つかりませんでした。");
    }
    void ACompletedRunOffersToOpenTheFile() {
        QFETCH(bool, fileRemoved);
        QFETCH(bool, desktopHasProgram);
        QFETCH(QString, afterwards);
        Listing(12, 2);
        rig->Ui.DesktopHasProgram = desktopHasProgram;
        rig->Ui.Answers = {MsgAnswer::Yes};
        QString statusBehindQuestion = QStringLiteral("unset");
        bool barFullBehindQuestion = false;
        rig->Ui.OnMessage = [&](const MessageRequest& request) {
            if (request.Caption != QStringLiteral("処理確認")) return;
            statusBehindQuestion = w->lblStatus->text();
            barFullBehindQuestion = w->prgBar->value() == w->prgBar->maximum();
            if (fileRemoved) std::filesystem::remove(rig->File("list.csv"));
        };
        rig->StartRun({1}, {12});
        QVERIFY(rig->WaitForIdle());

        const MessageRequest& question = rig->Ui.Messages[0].Request;
        VerifyEndBox(question, QStringLiteral("店舗情報の取得が完了しました。"), 2);
        QVERIFY(question.Text.endsWith(QStringLiteral("保存したファイルを開きますか？")));
        QCOMPARE(question.Caption, QStringLiteral("処理確認"));
        QVERIFY(question.Buttons == MsgButtons::YesNo && question.DefaultButton == MsgAnswer::No &&
                question.Icon == MsgIcon::Question && question.Topmost);
        QCOMPARE(statusBehindQuestion, QString());
        QVERIFY(barFullBehindQuestion);
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^前回の取得: 完了・2件・\\d+:\\d\\d 終了（所要 \\d+秒）$"))
                     .match(w->lblStatus->text())
                     .hasMatch(),
                 qPrintable(w->lblStatus->text()));
        QCOMPARE(rig->Ui.Opened.size(), std::size_t{fileRemoved ? 0u : 1u});
        if (afterwards.isEmpty()) {
            QCOMPARE(rig->Ui.Opened, std::vector<QString>{OutputFile("list.csv")});
            QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        } else {
            QCOMPARE(rig->Ui.Messages.size(), std::size_t{2});
            const MessageRequest& box = rig->Ui.Messages[1].Request;
            QVERIFY2(box.Text.startsWith(afterwards), qPrintable(box.Text));
            QCOMPARE(box.Caption, QStringLiteral("エラー"));
            if (!desktopHasProgram) QVERIFY(box.Text.contains(Shown(OutputFile("list.csv"))));
        }
        VerifyIdleAfterRun();
    }

    // Pages that could not be read: each end gives their count and a button that
    // opens their report; a run cut short says how to carry on from it.
    void EachEndGivesThePagesThatCouldNotBeRead_data() {
        QTest::addColumn<int>("salons");
        QTest::addColumn<QList<int>>("unread");  // salons whose page does not answer
        QTest::addColumn<int>("cancelAt");       // the salon during whose request the user cancels
        QTest::addColumn<bool>("opener");        // the desktop has a program for the report
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("resumable");
        // A page that fails again on its second try: the end leads with it.
        QTest::newRow("completed with a page missing")
            << 3 << QList<int>{1} << -1 << true << PagesMissing << 2 << 1 << false;
        // Never "nothing found" when pages failed.
        QTest::newRow("nothing written, no program for the report")
            << 1 << QList<int>{0} << -1 << false << PagesMissing << 0 << 1 << false;
        // The salon being read when the stop comes is still written.
        QTest::newRow("cancelled") << 3 << QList<int>{0} << 1 << true
                                   << QStringLiteral("取得処理を中断しました。") << 1 << 1 << true;
        // Five pages in a row without a response, and one more after each of the
        // six cool-downs: the portal has gone away.
        QTest::newRow("unreachable")
            << 13 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} << -1 << true
            << QStringLiteral("サイトへのアクセスができませんでした。") << 1 << 11 << true;
    }
    void EachEndGivesThePagesThatCouldNotBeRead() {
        QFETCH(int, salons);
        QFETCH(QList<int>, unread);
        QFETCH(int, cancelAt);
        QFETCH(bool, opener);
        QFETCH(QString, firstLine);
        QFETCH(int, records);
        QFETCH(int, failures);
        QFETCH(bool, resumable);
        const std::vector<std::string> urls = Listing(12, salons);
        for (int salon : unread) rig->Pages->Bodies.erase(urls[salon]);
        if (cancelAt >= 0)
            rig->Pages->OnFetch = [held = gate, at = urls[cancelAt]](const std::string& url,
                                                                     PageKind) {
                if (url == at) held->Wait();
            };
        rig->Ui.DesktopHasProgram = opener;
        rig->Ui.Answers = {MsgAnswer::OpenReport};
        rig->StartRun({1}, {12});
        if (cancelAt >= 0) {
            QVERIFY(QTest::qWaitFor([this] { return gate->Reached(); }, 10000));
            rig->Ui.Answers.push_front(MsgAnswer::Yes);
            w->btnCancel->click();
            gate->Open();
        }
        QVERIFY(rig->WaitForIdle());

        const QString report = OutputFile("list.csv.failed.tsv");
        const std::string reportText = ReadFile(report.toStdString()).value_or("");
        QCOMPARE(static_cast<int>(std::count(reportText.begin(), reportText.end(), '\n')),
                 failures + 1);
        // The end box, shown again once the report has been opened.
        std::vector<MessageRequest> ends;
        for (const auto& shown : rig->Ui.Messages)
            if (shown.Request.Text.startsWith(firstLine)) ends.push_back(shown.Request);
        QCOMPARE(ends.size(), std::size_t{2});
        const MessageRequest& end = ends[0];
        VerifyEndBox(end, firstLine, records);
        QVERIFY2(end.Text.contains(QStringLiteral("読み込めなかったページが %1件").arg(failures)),
                 qPrintable(end.Text));
        QVERIFY2(end.Text.contains(Shown(report)), qPrintable(end.Text));
        QVERIFY(end.ReportButton);
        QCOMPARE(end.Text.contains(QStringLiteral("「続きから取得」を選んで")), resumable);
        QCOMPARE(ends[1].Text, end.Text);
        QCOMPARE(rig->Ui.Opened, std::vector<QString>{report});
        if (!opener)
            QVERIFY(rig->Ui.Texts().contains(
                QStringLiteral("失敗一覧のファイル（TSV）を開くプログラムが見つかりませんでした。\n"
                               "ファイルは次の場所に保存されています。\n") +
                Shown(report)));
        // Only the report was opened; the file holds what the box says.
        QCOMPARE(countCsvRecords(OutputFile("list.csv")), records);
        VerifyIdleAfterRun();
    }

    // A salon whose page did not answer is read on the second try at the end:
    // its record comes last, and the run ends as a completed one.
    void APageReadOnItsSecondTryEndsAsACompletedRun() {
        const std::vector<std::string> urls = Listing(12, 3);
        const std::string late = urls[1];
        const std::string body = rig->Pages->Bodies[late];
        rig->Pages->Bodies.erase(late);
        rig->Pages->OnFetch = [this, late, body, tries = 0](const std::string& url,
                                                            PageKind) mutable {
            if (url == late && ++tries == 2) rig->Pages->Bodies[late] = body;
        };
        QStringList statuses;
        auto* controller = rig->Window->findChild<RunController*>(QStringLiteral("runController"));
        QVERIFY(controller);
        connect(controller, &RunController::statusChanged,
                [&](const QString& text) { statuses << text; });
        rig->Ui.Answers = {MsgAnswer::No};
        rig->StartRun({1}, {12});
        QVERIFY(rig->WaitForIdle());

        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        const MessageRequest& end = rig->Ui.Messages[0].Request;
        VerifyEndBox(end, QStringLiteral("店舗情報の取得が完了しました。"), 3);
        QVERIFY2(!end.Text.contains(QStringLiteral("読み込めなかった")), qPrintable(end.Text));
        QVERIFY(!end.ReportButton);
        QVERIFY(!std::filesystem::exists(rig->File("list.csv.failed.tsv")));
        QVERIFY2(
            statuses.last().startsWith(QStringLiteral("失敗したページを再取得しています (1/1)")),
            qPrintable(statuses.join(QLatin1Char('\n'))));
        const std::string csv = ReadFile(rig->File("list.csv")).value_or("");
        QVERIFY(csv.ends_with(late + "\"\r\n"));
        VerifyIdleAfterRun();
    }

    void EachFailedEndIsReportedAndTheWindowUnlocked() {
        // No page answers at all: the site is unreachable.
        rig->StartRun({1}, {12});
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        VerifyEndBox(rig->Ui.Messages[0].Request,
                     QStringLiteral("サイトへのアクセスができませんでした。\r\n"
                                    "しばらく時間を置いてから再度実行してください。"),
                     0);
        QVERIFY(rig->Ui.Messages[0].Request.Caption == QStringLiteral("エラー") &&
                rig->Ui.Messages[0].Request.Topmost);
        VerifyIdleAfterRun();

        // The output file cannot be created.
        rig->Ui.Messages.clear();
        rig->StartRun({}, {}, QStringLiteral("missing/list.csv"));
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QVERIFY(rig->Ui.Messages[0].Request.Text.startsWith(QStringLiteral("出力ファイル")));
        QCOMPARE(rig->Ui.Messages[0].Request.Caption, QStringLiteral("エラー"));
        VerifyIdleAfterRun();
    }

    void AWrongSiteAddressStopsTheRunBeforeItStarts() {
        rig->WriteConfig(std::string(MainBase) + "/", BuiltDatabasePassword());
        rig->StartRun({1}, {12});
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        const QString text = rig->Ui.Messages[0].Request.Text;
        QVERIFY(text.contains(QStringLiteral("MainSiteBase")));
        QVERIFY(text.contains(QString::fromStdString(rig->Paths.ConfigFiles.back().Path)));
        QCOMPARE(rig->Ui.Messages[0].Request.Caption, QStringLiteral("エラー"));
        QVERIFY(rig->Ui.SaveRequests.empty());
        QVERIFY(rig->Idle());
    }

    void TheBarMovesWithinAPair() {
#ifdef _WIN32
        // Windows' taskbar bar cannot be read back: only the window's own is checked.
        const bool bus = false;
#else
        const bool bus = LauncherProgress::isAvailable();
        if (bus)
            QVERIFY(QDBusConnection::sessionBus().connect(
                QString(), QString::fromLatin1(LauncherEntryPath),
                QString::fromLatin1(LauncherEntryInterface), QStringLiteral("Update"), this,
                SLOT(LauncherUpdate(QString, QVariantMap))));
#endif
        std::vector<int> positions;
        int maximum = 0;
        connect(w->prgBar, &QProgressBar::valueChanged, this, [&](int value) {
            positions.push_back(value);
            maximum = std::max(maximum, w->prgBar->maximum());
        });
        // Two pairs of 4 salons: half the bar once the first pair's 4th salon is in.
        Listing(2, 4);
        Listing(12, 4);
        rig->StartRun({1}, {2, 12});
        QVERIFY(rig->WaitForIdle());

        const int pair = MainWindow::StepsPerPair;
        QCOMPARE(maximum, 2 * pair);
        QCOMPARE(positions, (std::vector<int>{pair / 4, pair / 2, 3 * pair / 4, pair, 5 * pair / 4,
                                              3 * pair / 2, 7 * pair / 4, 2 * pair, 0}));
        if (!bus) QSKIP("no session bus: the launcher progress is not shown");
        QVERIFY(QTest::qWaitFor(
            [&] { return !launcherProgress.empty() && launcherProgress.back() == -1.0; }, 5000));
        // The same fractions on the program's icon, then hidden.
        const std::size_t last = launcherProgress.size() - 1;
        QVERIFY(qFuzzyCompare(launcherProgress[last - 1], 1.0));
        QVERIFY(std::is_sorted(launcherProgress.begin(), launcherProgress.begin() + last));
        QVERIFY(std::find(launcherProgress.begin(), launcherProgress.end(), 0.5) !=
                launcherProgress.end());
    }

    void StatusTextNamesCategoryAreaAndCounts() {
        // Held in the second salon's request, after the first salon's status.
        auto requests = std::make_shared<std::atomic<int>>(0);
        rig->Pages->OnFetch = [held = gate, requests](const std::string&, PageKind) {
            if (++*requests == 3) held->Wait();
        };
        Listing(12, 2);
        rig->StartRun({1}, {12});
        QTRY_COMPARE(w->lblStatus->text(),
                     QStringLiteral("ネイルサロン - 東京都 : 1/2件 取得中..."));
        // The whole text is shown.
        QVERIFY(w->lblStatus->width() >= w->lblStatus->sizeHint().width());
        gate->Open();
        QVERIFY(rig->WaitForIdle());
    }

    void ASlowPageIsShownOnTheStatusLine() {
        StartHeldRun();
        const QString waiting = QStringLiteral("応答を待っています…");
        QVERIFY(!w->lblStatus->text().contains(waiting));
        // The held page has the slow-page timer running with its full wait; it is
        // made to fire now rather than waited out.
        auto* timer = rig->Window->findChild<QTimer*>(QStringLiteral("slowPageTimer"));
        QVERIFY(timer != nullptr && timer->isActive() && timer->isSingleShot());
        QCOMPARE(timer->interval(), MainWindow::SlowPageMs);
        timer->setInterval(0);  // restarts it
        QTRY_VERIFY(w->lblStatus->text().contains(waiting));
        timer->setInterval(MainWindow::SlowPageMs);
        QVERIFY(w->lblStatus->text().startsWith(QStringLiteral("ページ情報を取得中です。")));
        gate->Open();
        QVERIFY(rig->WaitForIdle());
    }

    void ARunShowsTheRegionItemAsItsAreaName() {
        // Held in the second pair's request: the status names that pair, not the first.
        auto requests = std::make_shared<std::atomic<int>>(0);
        rig->Pages->OnFetch = [held = gate, requests](const std::string&, PageKind) {
            if (++*requests == 2) held->Wait();
        };
        userPickMode(w->cmbArea, 1);
        rig->StartRun({1, 3}, {8});
        QVERIFY(QTest::qWaitFor([this] { return gate->Reached(); }, 10000));
        QTRY_COMPARE(w->lblStatus->text(),
                     QStringLiteral("リラクサロン - 九州・沖縄エリア : 件数を確認中…"));
        gate->Open();
        QVERIFY(rig->WaitForIdle());
    }

    void ACoolDownIsShownOnTheStatusLineAndACancelEndsIt() {
        // Five prefectures answer 503: the run cools down before the sixth, and
        // the cool-down lasts until the stop request ends it.
        for (int prefecture = 0; prefecture < 5; ++prefecture)
            rig->Pages->Statuses[ListingUrl(1, prefecture)] = 503;
        EmptyListing(5);
        auto cooling = std::make_shared<std::atomic<bool>>(false);
        rig->CoolDownWait = [cooling](std::chrono::milliseconds, const std::atomic<bool>* stop) {
            *cooling = true;
            while (!*stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        };
        rig->StartRun({1}, {0, 1, 2, 3, 4, 5});
        QVERIFY(QTest::qWaitFor([&] { return cooling->load(); }, 10000));
        // The pair it waits to read, the cause, and when it carries on (local time).
        const QRegularExpression coolDown(QStringLiteral(
            "^ネイルサロン - 山形県 : 件数を確認中… サイトが応答しません（HTTP 503）。"
            "\\d\\d:\\d\\d に再開します（残り 1分）$"));
        QTRY_VERIFY2(coolDown.match(w->lblStatus->text()).hasMatch(),
                     qPrintable(w->lblStatus->text()));
        // Too long for the window: the pair's name and the cause go, the count
        // and the hour the run carries on stay.
        const QString shown = qobject_cast<ElidingLabel*>(w->lblStatus)->shownText();
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^件数を確認中… \\d\\d:\\d\\d に再開します（残り 1分）$"))
                     .match(shown)
                     .hasMatch(),
                 qPrintable(shown));
        // The time left holds the cool-down and says what it waits for.
        auto* whole = rig->Window->findChild<QLabel*>(QStringLiteral("lblWholeRun"));
        QVERIFY2(QRegularExpression(QStringLiteral("・残り約 0:01:\\d\\d（再開待ち 1分）$"))
                     .match(whole->text())
                     .hasMatch(),
                 qPrintable(whole->text()));
        QVERIFY(Run()->coolingDown());
        QVERIFY(!rig->Idle());

        rig->Ui.Answers = {MsgAnswer::Yes};
        w->btnCancel->click();
        QVERIFY(rig->WaitForIdle());
        VerifyEndBox(rig->Ui.Messages.back().Request, QStringLiteral("取得処理を中断しました。"),
                     0);
        // Nothing was asked of the portal during the cool-down.
        QCOMPARE(rig->Pages->FetchedUrls(PageKind::Listing).size(), std::size_t{5});
        VerifyIdleAfterRun();
    }

    void ARunLocksTheWindowAndNoToCancelKeepsItGoing() {
        StartHeldRun();
        QVERIFY(!w->btnAction->isEnabled() && !w->btnClear->isEnabled() &&
                !w->lstCtgr->isEnabled() && !w->lstArea->isEnabled() && !w->chkArea->isEnabled() &&
                !w->cmbArea->isEnabled());
        QVERIFY(w->btnCancel->isEnabled());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

        rig->Ui.Answers = {MsgAnswer::No};
        w->btnCancel->click();
        QCOMPARE(rig->Ui.Texts(),
                 QStringList{QStringLiteral("取得処理を中断します。\nよろしいですか？")});
        QCOMPARE(rig->Ui.Messages[0].Request.Caption, QStringLiteral("中断確認"));
        QVERIFY(rig->Ui.Messages[0].Request.DefaultButton == MsgAnswer::No);
        QVERIFY(w->btnCancel->isEnabled());

        gate->Open();
        QVERIFY(rig->WaitForIdle());
        // Not cancelled: the run's own end.
        QVERIFY(rig->Ui.Texts().last().startsWith(NothingFound));
    }

    void ACancelledRunSaysSoAndKeepsItsFile() {
        StartHeldRun();
        rig->Ui.Answers = {MsgAnswer::Yes};
        w->btnCancel->click();
        // A second press while the stop is under way is ignored.
        w->btnCancel->click();
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QVERIFY(!w->btnAction->isEnabled());

        gate->Open();
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{2});
        VerifyEndBox(rig->Ui.Messages[1].Request, QStringLiteral("取得処理を中断しました。"), 0);
        QVERIFY(HeaderOnly(OutputFile("list.csv")));
        VerifyIdleAfterRun();
    }

    void AClickBetweenTheWorkersEndAndItsDeliveryIsIgnored() {
        StartHeldRun();
        // The worker's calls reach the window as queued calls, and it waits for
        // each. A call that arrives once the worker has left its run is its end:
        // the click comes just before that end is delivered.
        bool clicked = false;
        bool asked = true;
        bool cancelEnabled = false;
        EventWatch watch(QEvent::MetaCall, [&] {
            if (clicked || Run()->workerRunning()) return;
            clicked = true;
            w->btnCancel->click();
            asked = !rig->Ui.Messages.empty();
            cancelEnabled = w->btnCancel->isEnabled();
        });
        Run()->installEventFilter(&watch);
        gate->Open();
        QVERIFY(rig->WaitForIdle());
        Run()->removeEventFilter(&watch);
        QVERIFY(clicked);
        QVERIFY(!asked);
        QVERIFY(cancelEnabled);
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QVERIFY(rig->Ui.Texts()[0].startsWith(NothingFound));
    }

    void AQuestionAboutARunThatHasEndedClosesItself_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("close") << QStringLiteral("終了確認");
        QTest::newRow("cancel") << QStringLiteral("中断確認");
    }
    void AQuestionAboutARunThatHasEndedClosesItself() {
        QFETCH(QString, caption);
        StartHeldRun();
        // The run ends while the question is open (its own event loop): the
        // question closes, declined, and the end box follows.
        bool endBoxWhileAsked = false;
        rig->Ui.OnMessage = [&](const MessageRequest& request) {
            if (request.Caption != caption) return;
            gate->Open();
            QVERIFY(rig->WaitForIdle());
            endBoxWhileAsked = rig->Ui.Texts().last().startsWith(NothingFound);
        };
        rig->Ui.Answers = {MsgAnswer::Yes};
        if (caption == QStringLiteral("終了確認"))
            QVERIFY(!rig->Window->close());
        else
            w->btnCancel->click();
        QVERIFY(endBoxWhileAsked);
        // The Yes queued for the question was never given: the run was not cancelled.
        QCOMPARE(rig->Ui.Answers.size(), std::size_t{1});
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{2});
        QCOMPARE(rig->TerminateRequests, 0);
        QVERIFY(rig->Window->isVisible());
        VerifyIdleAfterRun();
    }

    void AGiveUpShowsHowFarTheRunGot() {
        // Every other salon of 24 fails: the walk goes through, and its second
        // try of the 12 meets a portal that stays down through every cool-down
        // (a page asked a second time fails too).
        const std::vector<std::string> salons = Listing(12, 24);
        for (std::size_t i = 1; i < salons.size(); i += 2) rig->Pages->Statuses[salons[i]] = 503;
        std::set<std::string> asked;
        rig->Pages->OnFetch = [&](const std::string& url, PageKind) {
            if (!asked.insert(url).second) rig->Pages->Statuses[url] = 503;
        };
        int barAtEnd = -1;
        int maximum = 0;
        rig->Ui.OnMessage = [&](const MessageRequest&) {
            barAtEnd = w->prgBar->value();
            maximum = w->prgBar->maximum();
        };
        rig->StartRun({1}, {12});
        QVERIFY(rig->WaitForIdle());
        QVERIFY2(rig->Ui.Texts().last().startsWith(QStringLiteral("サイトへのアクセスが")),
                 qPrintable(rig->Ui.Texts().last()));
        // 12 salons of 24 are in the file: half way, not a full bar.
        QCOMPARE(countCsvRecords(OutputFile("list.csv")), 12);
        QCOMPARE(barAtEnd, maximum / 2);
        VerifyIdleAfterRun();
    }

    void CloseDuringARunAndNoKeepsWindowAndRun() {
        StartHeldRun();
        rig->Ui.Answers = {MsgAnswer::No};
        QVERIFY(!rig->Window->close());
        QCOMPARE(rig->Ui.Texts(),
                 QStringList{QStringLiteral("取得処理の実行中ですが終了しますか？")});
        QCOMPARE(rig->Ui.Messages[0].Request.Caption, QStringLiteral("終了確認"));
        QVERIFY(rig->Ui.Messages[0].Request.DefaultButton == MsgAnswer::No);
        QVERIFY(rig->Window->isVisible() && w->btnCancel->isEnabled());
        gate->Open();
        QVERIFY(rig->WaitForIdle());
        QVERIFY(rig->Ui.Texts().last().startsWith(NothingFound));
        QCOMPARE(rig->TerminateRequests, 0);
    }

    void CloseDuringARunAndYesSavesAndEndsAfterTheWorker() {
        StartHeldRun();
        bool workerRunningAtEnd = true;
        connect(rig->Window.get(), &MainWindow::terminateRequested, this,
                [&] { workerRunningAtEnd = Run()->workerRunning(); });
        rig->Ui.Answers = {MsgAnswer::Yes};
        QVERIFY(!rig->Window->close());
        QCOMPARE(rig->TerminateRequests, 0);
        QVERIFY(!std::filesystem::exists(rig->Paths.SettingsFile));

        gate->Open();
        QVERIFY(QTest::qWaitFor([this] { return rig->TerminateRequests > 0; }, 10000));
        QCOMPARE(rig->TerminateRequests, 1);
        QVERIFY(!workerRunningAtEnd);
        QVERIFY(ReadFile(rig->Paths.SettingsFile).value_or("").find("Category=010000") !=
                std::string::npos);
        QVERIFY(!w->btnCancel->isEnabled() && !w->btnAction->isEnabled());
        // Before the end, what a cancel says: the count, the file and how to carry on.
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{2});
        VerifyEndBox(rig->Ui.Messages[1].Request, QStringLiteral("取得処理を中断しました。"), 0);
        QVERIFY(
            rig->Ui.Messages[1].Request.Text.contains(QStringLiteral("「続きから取得」を選んで")));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The application's end closes the window, asking nothing more.
        rig->Quit();
        QVERIFY(!rig->Window->isVisible());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{2});
    }

    void WithAllPagesOnARunFollowsTheNextPage() {
        const std::string first = ListingUrl(1, 12);
        const std::string second = first + "?page=2";
        const std::string salon = std::string(MainBase) + "/kr/slnH";
        rig->Pages->Bodies[first] =
            ListingPage({salon + "1/"}) + "<a rel=\"next\" href=\"" + second + "\">次へ</a>\n";
        rig->Pages->Bodies[second] = ListingPage({salon + "2/"});
        for (const char* n : {"1/", "2/"}) rig->Pages->Bodies[salon + n] = NamedSalonPage;
        rig->Pages->OnFetch = [&, held = gate](const std::string& url, PageKind) {
            if (url == salon + "2/") held->Wait();
        };
        rig->Window->findChild<QCheckBox*>(QStringLiteral("chkAllPages"))->click();
        rig->StartRun({1}, {12});
        // The status line names the result page being read.
        QTRY_VERIFY(
            QRegularExpression(
                QStringLiteral("^ネイルサロン - 東京都 : 1/1件 取得中... \\(\\dページ目\\)$"))
                .match(w->lblStatus->text())
                .hasMatch());
        QVERIFY(!rig->Window->findChild<QCheckBox*>(QStringLiteral("chkAllPages"))->isEnabled());
        gate->Open();
        QVERIFY(rig->WaitForIdle());
        VerifyEndBox(rig->Ui.Messages[0].Request, QStringLiteral("店舗情報の取得が完了しました。"),
                     2);
        QCOMPARE(rig->Pages->FetchedUrls(PageKind::Listing),
                 (std::vector<std::string>{first, second}));
    }

    // Without every result page, a completed run whose listings report more
    // salons than their first pages held says so.
    void AFirstPageOnlyRunSaysTheListingsHoldMore_data() {
        QTest::addColumn<int>("reported");
        QTest::addColumn<QString>("line");  // empty: none
        QTest::newRow("more on later pages")
            << 114
            << QStringLiteral("2件取得／サイト表示 114件 — 全ページ取得で続きを取得できます。");
        QTest::newRow("all on the first page") << 2 << QString();
    }
    void AFirstPageOnlyRunSaysTheListingsHoldMore() {
        QFETCH(int, reported);
        QFETCH(QString, line);
        Listing(12, 2);
        std::string& page = rig->Pages->Bodies[ListingUrl(1, 12)];
        const std::string count = "numberOfResult\">2<";
        page.replace(page.find(count), count.size(),
                     "numberOfResult\">" + std::to_string(reported) + "<");
        rig->StartRun({1}, {12});
        QVERIFY(rig->WaitForIdle());
        const QString text = rig->Ui.Messages[0].Request.Text;
        QVERIFY2(text.startsWith(QStringLiteral("店舗情報の取得が完了しました。")),
                 qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("全ページ取得")), !line.isEmpty());
        if (!line.isEmpty()) QVERIFY2(text.contains(line), qPrintable(text));
    }

    void DestroyingTheWindowMidRunStopsTheWorkerFirst() {
        // A run that is still going: every page takes a moment.
        rig->Pages->OnFetch = [](const std::string&, PageKind) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
        Listing(12, 50);
        rig->StartRun({1}, {12});
        // At least 3 salons in (the status moves faster than it is polled).
        const QRegularExpression done(QStringLiteral(" : (\\d+)/50件"));
        QTRY_VERIFY(done.match(w->lblStatus->text()).captured(1).toInt() >= 3);
        rig->W.reset();
        rig->Window.reset();  // joins the worker before anything it uses goes

        // The file is whole: the header and complete record lines.
        const std::string file = ReadFile(rig->File("list.csv")).value_or("");
        QVERIFY(file.starts_with(CsvHeaderLine() + "\r\n"));
        QVERIFY(file.ends_with("\"\r\n"));
        const int records = countCsvRecords(OutputFile("list.csv"));
        QVERIFY2(records >= 3 && records < 50, qPrintable(QString::number(records)));
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::RunControlTest)
#include "main_window_run_test.moc"
