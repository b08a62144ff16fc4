// Run control: validation, the output file, the end of a run for each outcome,
// cancelling, closing during a run, and the progress display.
#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "common/text.h"
#include "harvest/output_file.h"
#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

namespace {

// Holds the worker inside its first page request until opened.
class Gate {
public:
    // Records the arrival before blocking, so a test that polls Reached() knows the caller is
    // inside. The lock is released while waiting, which lets Open() and Reached() in from the
    // test's thread.
    void Wait() {
        std::unique_lock lock(mutex_);
        reached_ = true;
        // The predicate covers spurious wake-ups and the case where Open() ran first: open_ is
        // then already true and the wait returns at once.
        opened_.wait(lock, [this] { return open_; });
    }
    // Nothing sets open_ back to false, so a gate once opened lets later requests straight
    // through, and opening it a second time changes nothing.
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // Stays true after the gate opens: it tells that a request has arrived, not that one is still
    // held.
    bool Reached() {
        const std::lock_guard lock(mutex_);
        return reached_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool reached_ = false;
};

// The closing message of a run whose listings name no salon. Tests compare it with the last or
// only recorded text to tell this end from a cancelled or failed one.
const QString NothingFound = QStringLiteral("該当する店舗情報は見つかりませんでした。");

}  // namespace

// Drives the real window through whole runs with scripted pages, dialog answers and message
// answers, then compares what the rig recorded. Most tests put the pages and answers in place,
// press the button or call StartRun(), and wait for the window to become idle. Tests that need a
// run in progress hold the worker at the gate, act on the window meanwhile, and open the gate to
// let the run end. Gate, rig and window are made anew for each test, and cleanup() opens the gate
// before it drops the rig.
class RunControlTest : public QObject {
    Q_OBJECT

    std::shared_ptr<Gate> gate;
    std::unique_ptr<WindowRig> rig;
    // Borrowed from rig->Start() and not owned here; init() sets it again for each test.
    TFrmMain* w = nullptr;
    std::vector<double> launcherProgress;

    // The same path as rig->File(), as the QString that the save dialog's answers, OutputPath and
    // the opened files are compared in.
    QString OutputFile(const char* name) const { return QString::fromStdString(rig->File(name)); }
    // Nail salons of a prefecture: a listing page that reports no salon.
    void EmptyListing(int prefecture) {
        // The category is fixed at 1, the nail salons, so a run using this page has to tick
        // category 1 as well.
        rig->Pages->Bodies[ListingUrl(1, prefecture)] = ListingPage({});
    }
    // Starts a run that stays inside its first page request until the gate opens.
    void StartHeldRun() {
        // The callback holds its own share of the gate, so the gate lives as long as the callback
        // does. It has to be set before the run starts, or the first request could slip past.
        rig->Pages->OnFetch = [held = gate](const std::string&, PageKind) { held->Wait(); };
        // Gives the run a page to find once the gate opens, so that it ends with NothingFound
        // rather than as an unreachable site.
        EmptyListing(12);
        rig->StartRun({1}, {12});
        // qWaitFor() keeps handling events while it polls, so the window stays responsive until
        // the worker arrives, for at most ten seconds.
        QVERIFY(QTest::qWaitFor([this] { return gate->Reached(); }, 10000));
    }
    // The state the window returns to whichever way a run ended: inputs enabled, Cancel disabled,
    // status and progress cleared.
    void VerifyIdleAfterRun() {
        QVERIFY(w->btnAction->isEnabled() && w->btnClear->isEnabled() && w->lstCtgr->isEnabled() &&
                w->lstArea->isEnabled() && w->chkCtgr->isEnabled() && w->cmbArea->isEnabled());
        QVERIFY(!w->btnCancel->isEnabled());
        QCOMPARE(w->lblStatus->text(), QString());
        QCOMPARE(w->prgBar->value(), 0);
        // The override cursor is a stack, and null means that it is empty: one busy cursor set
        // without a matching restore would show up here.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
    // True when the file holds exactly the header line and its CRLF. A file that cannot be read
    // counts as empty text and gives false, so this also proves that the file exists.
    static bool HeaderOnly(const QString& path) {
        return ReadFile(path.toStdString()).value_or("") == CsvHeaderLine() + "\r\n";
    }

public slots:
    // The launcher signal: its progress, or -1 when the progress is hidden.
    void LauncherUpdate(const QString&, const QVariantMap& properties) {
        // A missing "progress-visible" entry reads as false and is recorded as -1, whatever
        // progress value comes with it.
        launcherProgress.push_back(properties.value(QStringLiteral("progress-visible")).toBool()
                                       ? properties.value(QStringLiteral("progress")).toDouble()
                                       : -1.0);
    }

private slots:
    void init() {
        // A used gate stays open, so each test and data row needs a new one.
        gate = std::make_shared<Gate>();
        rig = std::make_unique<WindowRig>();
        w = &rig->Start();
        launcherProgress.clear();
    }
    void cleanup() {
        gate->Open();  // a failed test must not leave the worker waiting
        rig.reset();
    }

    // In the "neither" row both choices are missing but only the category message is expected: the
    // category is checked first, and one message ends the attempt.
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
        w->lstCtgr->SetChecked(1, category);
        w->lstArea->SetChecked(12, area);
        w->btnAction->click();
        QCOMPARE(rig->Ui.Texts(), QStringList{message});
        const MessageRequest& box = rig->Ui.Messages[0].Request;
        QVERIFY(box.Caption == QStringLiteral("Error") && box.Icon == MsgIcon::Information &&
                box.Topmost);
        // The choices are checked before the save dialog is shown, so a refused start asks for no
        // file name.
        QVERIFY(rig->Ui.SaveRequests.empty());
        QVERIFY(w->btnAction->isEnabled() && !w->btnCancel->isEnabled());
    }

    // The extension is matched without regard to case and the name kept as typed, so list.CSV is
    // unchanged. Another extension is kept and added to: list.txt becomes list.txt.csv.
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

        // One dialog is enough here because the resulting file does not exist yet, so no overwrite
        // question sends the user back.
        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{1});
        const SaveFileRequest& dialog = rig->Ui.SaveRequests[0];
        QCOMPARE(dialog.Title, QStringLiteral("取得情報の保存先を指定してください"));
        QCOMPARE(dialog.Filter, QStringLiteral("CSVファイル (*.csv)"));
        QCOMPARE(dialog.FileName, QStringLiteral("美容サロン一覧.csv"));
        QCOMPARE(w->OutputPath, OutputFile(written.toUtf8().constData()));
        QVERIFY(HeaderOnly(w->OutputPath));
        QCOMPARE(rig->Ui.Texts(), QStringList{NothingFound});
        const MessageRequest& box = rig->Ui.Messages[0].Request;
        QVERIFY(box.Caption == QStringLiteral("検索終了") && !box.Topmost);
        // The file was written with its header, but a run without results does not offer to open
        // it.
        QVERIFY(rig->Ui.Opened.empty());
        VerifyIdleAfterRun();
    }

    // Goes through both answers on one window: No leaves the old content and returns to the
    // dialog, where an empty name cancels; Yes then lets a run replace the file.
    void AnExistingFileIsReplacedOnlyAfterYes() {
        WriteFile(rig->File("list.csv"), "old");
        EmptyListing(12);
        // "list" is written as list.csv, which exists: No goes back to the dialog.
        rig->Ui.SaveAnswers = {OutputFile("list"), QString()};
        rig->Ui.Answers = {MsgAnswer::No};
        w->lstCtgr->SetChecked(1, true);
        w->lstArea->SetChecked(12, true);
        w->btnAction->click();
        QCOMPARE(rig->Ui.Texts(),
                 QStringList{QStringLiteral("list.csv は既に存在します。\n上書きしますか？")});
        QVERIFY(rig->Ui.Messages[0].Request.DefaultButton == MsgAnswer::No);
        // The first request was answered with "list", the second, after No, with an empty name.
        // That ends the loop without a run.
        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{2});
        QCOMPARE(ReadFile(rig->File("list.csv")), std::optional<std::string>("old"));
        QVERIFY(w->btnAction->isEnabled() && w->Worker == nullptr);

        rig->Ui.Answers = {MsgAnswer::Yes};
        // No indexes are passed because the marks set above are still in place.
        rig->StartRun({}, {}, QStringLiteral("list.csv"));
        QVERIFY(rig->WaitForIdle());
        QVERIFY(HeaderOnly(OutputFile("list.csv")));
    }

    // A folder with something in it takes the place of the file: it exists, so the overwrite
    // question comes and gets Yes, but removing it as a single file fails. This holds whatever
    // rights the test runs with.
    void AFileThatCannotBeDeletedStopsTheRun() {
        std::filesystem::create_directories(rig->File("list.csv/inside"));
        rig->Ui.Answers = {MsgAnswer::Yes};
        rig->StartRun({1}, {12}, QStringLiteral("list.csv"));
        // The overwrite question is recorded first, so the refusal is the last text.
        QCOMPARE(rig->Ui.Texts().last(),
                 QStringLiteral("選択されたファイルが他のアプリケーションで使用中の為\n"
                                "開くことができませんでした。"));
        QVERIFY(rig->Ui.Messages.back().Request.Topmost);
        QVERIFY(w->btnAction->isEnabled() && w->Worker == nullptr);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void CancelledDialogLeavesTheWindowUnchanged() {
        // An empty file name is how the rig plays a cancelled dialog.
        rig->Ui.SaveAnswers = {QString()};
        w->lstCtgr->SetChecked(1, true);
        w->lstArea->SetChecked(12, true);
        w->btnAction->click();
        QVERIFY(rig->Ui.Messages.empty());
        QVERIFY(w->btnAction->isEnabled() && w->Worker == nullptr);
    }

    void ACompletedRunOffersToOpenTheFile_data() {
        QTest::addColumn<bool>("fileRemoved");
        QTest::newRow("file there") << false;
        QTest::newRow("file gone") << true;
    }
    // The listing names one salon, which is enough for the run to end as completed and ask whether
    // to open the file. In the second row the file vanishes while that question is up, so Yes
    // leads to a message instead.
    void ACompletedRunOffersToOpenTheFile() {
        QFETCH(bool, fileRemoved);
        rig->Pages->Bodies[ListingUrl(1, 12)] = ListingPage({std::string(MainBase) + "/kr/slnH1/"});
        rig->Ui.Answers = {MsgAnswer::Yes};
        // The hook also runs for the "not found" message that follows. The file is gone by then,
        // and remove() returns false without throwing.
        rig->Ui.OnMessage = [&](const MessageRequest&) {
            if (fileRemoved) std::filesystem::remove(rig->File("list.csv"));
        };
        rig->StartRun({1}, {12});
        QVERIFY(rig->WaitForIdle());

        const MessageRequest& question = rig->Ui.Messages[0].Request;
        QCOMPARE(question.Text,
                 QStringLiteral("店舗情報の取得が完了しました。\n保存したファイルを開きますか？"));
        QCOMPARE(question.Caption, QStringLiteral("処理確認"));
        QVERIFY(question.Buttons == MsgButtons::YesNo && question.DefaultButton == MsgAnswer::No &&
                question.Icon == MsgIcon::Question && question.Topmost);
        if (fileRemoved) {
            QVERIFY(rig->Ui.Opened.empty());
            QCOMPARE(rig->Ui.Texts().last(),
                     QStringLiteral("該当するファイルが見つかりませんでした。"));
        } else {
            QCOMPARE(rig->Ui.Opened, std::vector<QString>{OutputFile("list.csv")});
            QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        }
        VerifyIdleAfterRun();
    }

    // Runs two failing ends in a row on one window, so the second run also shows that the first
    // one really unlocked it.
    void EachFailedEndIsReportedAndTheWindowUnlocked() {
        // No page answers at all: the site is unreachable.
        rig->StartRun({1}, {12});
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Texts(),
                 QStringList{QStringLiteral("サイトへのアクセスができませんでした。\r\n"
                                            "しばらく時間を置いてから再度実行してください。")});
        QVERIFY(rig->Ui.Messages[0].Request.Caption == QStringLiteral("Error") &&
                rig->Ui.Messages[0].Request.Topmost);
        VerifyIdleAfterRun();

        // The output file cannot be created.
        rig->Ui.Messages.clear();
        // The folder "missing" does not exist, so the file cannot be created in it. The pages are
        // still unreachable, yet only the file's message is expected.
        rig->StartRun({}, {}, QStringLiteral("missing/list.csv"));
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QVERIFY(rig->Ui.Messages[0].Request.Text.startsWith(QStringLiteral("出力ファイル")));
        QCOMPARE(rig->Ui.Messages[0].Request.Caption, QStringLiteral("Error"));
        VerifyIdleAfterRun();
    }

    void AWrongSiteAddressStopsTheRunBeforeItStarts() {
        // A slash at the end is enough to make the address invalid. The window is already up when
        // the file is written, so the address has to be read at the press of the button for this
        // to be noticed.
        rig->WriteConfig(std::string(MainBase) + "/", BuiltDatabasePassword);
        rig->StartRun({1}, {12});
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QVERIFY(rig->Ui.Messages[0].Request.Text.contains(QStringLiteral("MainSiteBase")));
        QCOMPARE(rig->Ui.Messages[0].Request.Caption, QStringLiteral("Error"));
        QVERIFY(rig->Ui.SaveRequests.empty());
        QVERIFY(w->btnAction->isEnabled() && w->Worker == nullptr);
    }

    // Two categories and three prefectures make six pairs, and each finished pair moves the bar by
    // one step. The window's bar is checked in any case, the launcher's only where a session bus
    // exists.
    void ProgressRunsOverEveryPair() {
        const bool bus = w->TaskbarAvailable;
        if (bus)
            QVERIFY(QDBusConnection::sessionBus().connect(
                QString(), QString::fromLatin1(LauncherEntryPath),
                QString::fromLatin1(LauncherEntryInterface), QStringLiteral("Update"), this,
                SLOT(LauncherUpdate(QString, QVariantMap))));
        std::vector<int> positions;
        // valueChanged is emitted only when the value differs, so the list holds each position
        // once, in order.
        connect(w->prgBar, &QProgressBar::valueChanged, this,
                [&](int value) { positions.push_back(value); });
        for (int category : {1, 3})
            for (int prefecture : {2, 12, 26})
                rig->Pages->Bodies[ListingUrl(category, prefecture)] = ListingPage({});
        rig->StartRun({1, 3}, {2, 12, 26});
        QVERIFY(rig->WaitForIdle());

        // One step for each of the 2 x 3 pairs, then the reset to 0 at the end of the run.
        QCOMPARE(positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
        QCOMPARE(w->prgBar->maximum(), 6);
        if (!bus) QSKIP("no session bus: the launcher progress is not shown");
        // The launcher signals come back over the bus after the run has ended, so the test waits
        // for all seven: six steps and the hiding.
        QVERIFY(QTest::qWaitFor([&] { return launcherProgress.size() >= 7; }, 5000));
        const std::vector<double> expected = {1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0,
                                              5 / 6.0, 1.0,     -1.0};
        QCOMPARE(launcherProgress.size(), expected.size());
        // qFuzzyCompare() works relative to the size of its values and is of no use around zero.
        // Adding 2 moves the range from -1..1 to 1..3.
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY(qFuzzyCompare(launcherProgress[i] + 2, expected[i] + 2));
    }

    // Fills the run state by hand and asks for the text directly, so no worker is involved.
    void StatusTextNamesCategoryAreaAndCounts() {
        w->State.CategoryIndex = 0;
        // The state keeps the area name as Shift-JIS bytes, so the label's text also proves the
        // conversion back.
        w->State.AreaName = Utf8ToShiftJis("東京都");
        w->State.DoneCount = 3;
        w->State.ResultCount = 120;
        w->ShowProgressStatus();
        QCOMPARE(w->lblStatus->text(), QStringLiteral("ヘアサロン - 東京都 : 3/120件 取得中..."));
        // The label grows to the left: the whole text is shown.
        QVERIFY(w->lblStatus->width() >= w->lblStatus->sizeHint().width());
        // QRect::right() is left + width - 1, hence the -1: the right edge stays at 325 however
        // long the text is.
        QCOMPARE(w->lblStatus->geometry().right(), 310 + 16 - 1);
    }

    void ARunShowsTheRegionItemAsItsAreaName() {
        // Held in the second pair's request, after the first pair's status.
        auto requests = std::make_shared<std::atomic<int>>(0);
        // The first request passes and the second is held. The counter is atomic because the
        // callback runs on the worker while the test goes on, and it is shared so that it lives as
        // long as the callback.
        rig->Pages->OnFetch = [held = gate, requests](const std::string&, PageKind) {
            if (++*requests == 2) held->Wait();
        };
        w->cmbArea->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which stands for a user's choice, so the
        // test emits it to have the list refilled with regions.
        emit w->cmbArea->activated(1);
        rig->StartRun({1, 3}, {8});
        QVERIFY(QTest::qWaitFor([this] { return gate->Reached(); }, 10000));
        // Retried because the status reaches the window after the worker has moved on. It still
        // names category 1 and region 8, the first pair, although the second is being requested.
        QTRY_COMPARE(w->lblStatus->text(),
                     QStringLiteral("ネイルサロン - 九州・沖縄エリア : 0/0件 取得中..."));
        gate->Open();
        QVERIFY(rig->WaitForIdle());
    }

    // Checks the lock while the worker is held, then answers No to the cancel question: the
    // outcome stays Normal and the run ends with its usual message.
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
        QCOMPARE(w->State.Outcome, RunOutcome::Normal);
        QVERIFY(w->Running && w->btnCancel->isEnabled());

        gate->Open();
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Texts().last(), NothingFound);
    }

    // Yes only marks the run as cancelled; it goes on running until the held request returns. The
    // end then adds no message, and the file with its header stays.
    void ACancelledRunEndsSilentlyAndKeepsItsFile() {
        StartHeldRun();
        rig->Ui.Answers = {MsgAnswer::Yes};
        w->btnCancel->click();
        QCOMPARE(w->State.Outcome, RunOutcome::Cancelled);
        // A second press while the stop is under way is ignored.
        w->btnCancel->click();
        // Still the one question from the first press, although a Yes would have been ready for
        // another.
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QVERIFY(w->Running && !w->btnAction->isEnabled());

        gate->Open();
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QVERIFY(HeaderOnly(OutputFile("list.csv")));
        VerifyIdleAfterRun();
    }

    void AClickBetweenTheWorkersEndAndItsDeliveryIsIgnored() {
        StartHeldRun();
        // The moment after the worker has cleared Running and before its end has
        // reached the window (the worker is held, so it writes nothing meanwhile).
        w->Running = false;
        // With Running false the press must do nothing, not even ask, although Worker is still set
        // and the button still enabled.
        w->btnCancel->click();
        QVERIFY(rig->Ui.Messages.empty());
        QVERIFY(w->Worker != nullptr && w->btnCancel->isEnabled());
        // Put back before the gate opens, so that the rest of the run starts from the state it
        // had.
        w->Running = true;
        gate->Open();
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Texts(), QStringList{NothingFound});
    }

    // close() does not return until its question is answered, and the hook lets the whole run
    // finish inside that question. The Yes then comes when there is no run left to wait for, and
    // must still save the settings and request the end once.
    void YesToCloseAfterTheRunEndedDuringTheQuestionStillEnds() {
        StartHeldRun();
        // The run ends while the close question is open (its own event loop).
        rig->Ui.OnMessage = [this](const MessageRequest& request) {
            // The end-of-run message calls this hook too, from inside WaitForIdle(). Without the
            // check it would wait a second time within the first wait.
            if (request.Caption != QStringLiteral("終了確認")) return;
            gate->Open();
            QVERIFY(rig->WaitForIdle());
        };
        rig->Ui.Answers = {MsgAnswer::Yes};
        QVERIFY(!w->close());
        QCOMPARE(rig->Ui.Texts().last(), NothingFound);
        QCOMPARE(rig->TerminateRequests, 1);
        QVERIFY(std::filesystem::exists(rig->Paths.SettingsFile));
    }

    // After No the close is refused and the run carries on to its normal end, with no request to
    // terminate left over.
    void CloseDuringARunAndNoKeepsWindowAndRun() {
        StartHeldRun();
        rig->Ui.Answers = {MsgAnswer::No};
        QVERIFY(!w->close());
        QCOMPARE(rig->Ui.Texts(),
                 QStringList{QStringLiteral("取得処理の実行中ですが終了しますか？")});
        QCOMPARE(rig->Ui.Messages[0].Request.Caption, QStringLiteral("終了確認"));
        QVERIFY(w->isVisible() && w->Running);
        QCOMPARE(w->State.Outcome, RunOutcome::Normal);
        gate->Open();
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->TerminateRequests, 0);
    }

    void CloseDuringARunAndYesSavesAndEndsAfterTheWorker() {
        StartHeldRun();
        // Starts as true so that the check below fails unless the signal arrives and finds the
        // worker stopped.
        bool workerRunningAtEnd = true;
        connect(w, &TFrmMain::TerminateRequested, this, [&] { workerRunningAtEnd = w->Running; });
        rig->Ui.Answers = {MsgAnswer::Yes};
        QVERIFY(!w->close());
        // Yes only notes the wish to close. Saving the settings and requesting the end wait for
        // the worker, as the next two checks show.
        QCOMPARE(w->State.Outcome, RunOutcome::ClosePending);
        QCOMPARE(rig->TerminateRequests, 0);
        QVERIFY(!std::filesystem::exists(rig->Paths.SettingsFile));

        gate->Open();
        QVERIFY(QTest::qWaitFor([this] { return rig->TerminateRequests > 0; }, 10000));
        QCOMPARE(rig->TerminateRequests, 1);
        QVERIFY(!workerRunningAtEnd);
        // One digit for each category: only index 1 is ticked, so the second of the six digits is
        // 1.
        QVERIFY(ReadFile(rig->Paths.SettingsFile).value_or("").find("Category=010000") !=
                std::string::npos);
        // The window stays locked after this end, unlike after the others, since the program is
        // about to finish.
        QVERIFY(!w->btnCancel->isEnabled() && !w->btnAction->isEnabled());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The application's end closes the window, asking nothing more.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        // Returns when the quit queued above is handled; it had to be queued first because exec()
        // blocks.
        QCoreApplication::exec();
        QVERIFY(!w->isVisible());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
    }
};

}  // namespace kel::test

// Supplies main() with the application object and runs the private slots. The .moc include below
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(kel::test::RunControlTest)
#include "frm_main_run_test.moc"
