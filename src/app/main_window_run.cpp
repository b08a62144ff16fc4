// The window's side of a run: starting it, stopping it, the progress display and
// telling the user how it ended.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

#include "check_list_box.h"
#include "common/config.h"
#include "file_refusal.h"
#include "file_types.h"
#include "harvest/output/resume.h"
#include "harvest/run/run_preparation.h"
#include "harvest/run/selection_lists.h"
#include "harvest/run/update_run.h"
#include "last_run_line.h"
#include "launcher_progress.h"
#include "main_window.h"
#include "platform/file_system.h"
#include "platform/write_access.h"
#include "postal/postal_lookup.h"
#include "run_messages.h"
#include "selection_panel.h"
#include "startup_check.h"

namespace kel {

namespace {

// The run went through every pair (some pages may be missing).
bool walkedEveryPair(RunOutcome outcome) {
    return outcome == RunOutcome::Normal || outcome == RunOutcome::PagesMissing;
}

// A run that ended so can be carried on from its file.
bool canCarryOn(RunOutcome outcome) {
    return outcome == RunOutcome::Cancelled || outcome == RunOutcome::SiteUnreachable ||
           outcome == RunOutcome::PagesMissing;
}

}  // namespace

void MainWindow::startRun() {
    if (!selectionComplete()) return;
    RunPreparation preparation(files_.PageFile, files_.RunLockFile);
    if (!readSitesAndLockFolder(preparation)) return;
    const std::optional<FileUse> use = chooseRunFiles();
    if (!use || !lockRunFiles(preparation, *use)) return;
    showRunStarting();
    launchRun(preparation.TakeSetup(), *use);
}

bool MainWindow::selectionComplete() {
    if (panel_->availableCheckedCategories() == 0) {
        showBox(errorBox(QStringLiteral("美容サロン分類は1つ以上を選択してください。")));
        return false;
    }
    if (panel_->areas()->checkedCount() == 0) {
        showBox(errorBox(QStringLiteral("エリアは1つ以上を選択してください。")));
        return false;
    }
    return true;
}

bool MainWindow::readSitesAndLockFolder(RunPreparation& preparation) {
    // The sites to harvest: a wrong entry stops the run before anything is asked.
    if (const std::optional<RunRefusal> refused = preparation.ReadConfig(files_.ConfigFiles)) {
        showBox(errorBox(QStringLiteral("設定に誤りがあるため、取得を開始できません。\n") +
                         QString::fromStdString(refused->Text) +
                         QStringLiteral("\n設定ファイル: ") +
                         existingConfigFiles(files_.ConfigFiles) +
                         QStringLiteral("\n管理者に確認してください。")));
        return false;
    }
    // The data folder's run lock comes before the save dialog: the user learns
    // that another run holds it before choosing a file, and a run that cannot
    // start never costs the user the file an earlier run wrote.
    if (const std::optional<RunRefusal> refused = preparation.TakeDataFolder()) {
        showBox(errorBox(QString::fromStdString(refused->Text)));
        return false;
    }
    return true;
}

std::optional<MainWindow::FileUse> MainWindow::chooseRunFiles() {
    if (updating_ && !choosePreviousList()) return std::nullopt;
    return updating_ ? chooseUpdatePath() : chooseOutputPath();
}

bool MainWindow::lockRunFiles(RunPreparation& preparation, FileUse use) {
    // Then the file's own lock, and a file to carry on from is read again now
    // that no other run can add to it. An existing file is kept as it is until
    // the run truncates it, so that the lock stays on the file that is written.
    if (updating_)
        if (const std::optional<RunRefusal> refused = preparation.TakePrevious(
                localPath(previousPath_), localPath(outputPath_), previousEncoding_)) {
            showBox(errorBox(QString::fromStdString(refused->Text)));
            return false;
        }
    if (const std::optional<RunRefusal> refused =
            preparation.TakeOutput(localPath(outputPath_), use == FileUse::Resume,
                                   updating_ ? previousEncoding_ : outputEncoding_)) {
        showBox(outputRefusedError(outputPath_, *refused));
        return false;
    }
    return true;
}

void MainWindow::showRunStarting() {
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    busyCursor_ = true;
    setIdleControls(false);
    progressBar_->setValue(0);
    setStatus(QStringLiteral("ページ情報を取得中です。しばらくお待ちください。"));
    statusLabel_->repaint();
    slowPageTimer_.start();
}

void MainWindow::launchRun(RunSetup setup, FileUse use) {
    if (postalDatabase_) postalDatabase_->SetMatching(PostalMatchingFor(setup.Sites));
    setup.Postal = postalDatabase_.get();
    setup.Pages = pages_;
    setup.Time = runTimer_;
    setup.Time.Waits = TestWaits::FromEnvironment();
    salonsSeen_ = salonsListed_ = pairDone_ = pairCount_ = 0;
    Selection selection = panel_->takeSelection();
    allPagesRun_ = selection.AllPages;
    runStartedAt_ = QDateTime::currentDateTime();
    resumedRun_ = use == FileUse::Resume;
    run_->start(std::move(selection), std::move(setup));
}

std::optional<MainWindow::FileUse> MainWindow::chooseOutputPath() {
    SaveFileRequest request{QStringLiteral("取得情報の保存先を指定してください"),
                            {fileTypeOf(TextEncoding::ShiftJis), fileTypeOf(TextEncoding::Utf8)},
                            QStringLiteral("美容サロン一覧.csv"),
                            saveDialogFolder(saveFolder_),
                            fileTypeOf(outputEncoding_)};
    // The file of a run cut short or with pages missing comes first: choosing
    // it again carries the run on.
    if (!carryOnPath_.isEmpty() && QFileInfo(carryOnPath_).isFile()) {
        request.FileName = QFileInfo(carryOnPath_).fileName();
        request.Folder = QFileInfo(carryOnPath_).absolutePath();
    }
    for (;;) {
        const std::optional<SaveFileChoice> choice = dialogs_.AskSaveFile(this, request);
        if (!choice) return std::nullopt;
        const QString& chosen = choice->Path;
        // The file type chosen is the file's encoding.
        outputEncoding_ = choice->Filter == fileTypeOf(TextEncoding::Utf8) ? TextEncoding::Utf8
                                                                           : TextEncoding::ShiftJis;
        request.SelectedFilter = fileTypeOf(outputEncoding_);
        // The run writes a ".csv" file: ".csv" is appended to any other extension.
        outputPath_ = QString::fromStdString(WithCsvExtension(chosen.toStdString()));
        // Asked about the file that will be written, ".csv" included.
        if (const std::optional<FileUse> use = askFileUse(outputPath_, outputEncoding_)) {
            saveFolder_ = QFileInfo(outputPath_).absolutePath();
            return use;
        }
        request.FileName = QFileInfo(chosen).fileName();
        request.Folder = QFileInfo(chosen).absolutePath();
    }
}

std::optional<MainWindow::FileUse> MainWindow::askFileUse(const QString& path,
                                                          TextEncoding encoding) {
    const std::string local = localPath(path);
    if (const std::optional<RunRefusal> refused = RunPreparation::CheckOutputPath(local)) {
        showBox(outputRefusedError(path, *refused));
        return std::nullopt;
    }
    if (KindOfPath(local) == PathKind::Missing) return FileUse::New;
    // A file that cannot be written (in use, read-only, on a read-only disk) is
    // left as it is, and the user chooses again.
    if (const int error = ExistingFileWriteError(local)) {
        showBox(fileRefusedError(path, error));
        return std::nullopt;
    }
    const QString name = QFileInfo(path).fileName();
    const ExistingOutput existing = ReadExistingOutput(local);
    if (existing.HasHeader && existing.Status == ExistingOutput::Kind::Resumable) {
        switch (showBox(resumeQuestion(name, existing.Records, existing.Encoding, encoding))) {
            case MsgAnswer::Resume:
                // Carried on only in the file's own encoding, which the
                // question offered: the file type follows the file (an
                // update's follows its earlier list, and the run says so).
                if (existing.Encoding && !updating_) outputEncoding_ = *existing.Encoding;
                return FileUse::Resume;
            case MsgAnswer::Overwrite:
                return FileUse::Overwrite;
            default:
                return std::nullopt;
        }
    }
    // One of ours that cannot be carried on from says why; any other file is
    // simply asked about.
    const QString problem =
        existing.HasHeader ? QString::fromStdString(existing.Problem) : QString();
    if (showBox(overwriteQuestion(name, problem)) == MsgAnswer::Yes) return FileUse::Overwrite;
    return std::nullopt;
}

void MainWindow::onCancelClicked() {
    // A stop under way, or a run whose end is on its way, needs no question.
    if (!run_->canCancel()) return;
    // No is the default: a stray Enter must not end a run of many hours.
    MessageRequest ask = question(QStringLiteral("取得処理を中断します。\nよろしいですか？"),
                                  QStringLiteral("中断確認"), MsgAnswer::No);
    ask.AboutRun = true;
    if (showBox(ask) == MsgAnswer::Yes) run_->cancel();
}

void MainWindow::handleRunEnded(RunOutcome outcome) {
    // The run's own end and length, on the run's clock: the boxes below may
    // stand unanswered for hours.
    const std::chrono::seconds took = run_->state().Whole.Elapsed;
    const QDateTime ended = runStartedAt_.addSecs(took.count());
    clearRunDisplay();
    if (run_->closeRequested()) {
        closeAfterRun();
        return;
    }
    showHowFarRunGot(outcome);
    if (walkedEveryPair(outcome)) QApplication::beep();
    const RunCounts& counts = run_->result().Counts;
    const QList<LinePart> lastRun =
        lastRunLine({outcome, counts.RecordsInFile(), resumedRun_ ? counts.RecordsWritten : -1,
                     counts.FailedPages, counts.CoolDowns, ended, took});
    // A run that can be carried on offers its file to the next one.
    carryOnPath_ = canCarryOn(outcome) ? outputPath_ : QString();

    endDue_ = EndDue{outcome, endFile(), lastRun};
    tellRunEnded(outcome);
}

void MainWindow::clearRunDisplay() {
    // A question about the run (cancel, close) has no object any more.
    dialogs_.DismissRunQuestions();
    if (busyCursor_) {
        QGuiApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    // The status line no longer says the run is going behind the boxes below.
    slowPageTimer_.stop();
    setStatus(QString());
    wholeRunTicker_.stop();
    wholeRunLabel_->clear();
    wholeRunLabel_->setToolTip(QString());
    wholeRunLabel_->hide();
}

void MainWindow::closeAfterRun() {
    // Closing during a run tells what a cancel tells before the program ends.
    cancelButton_->setEnabled(false);
    showEndBox(RunOutcome::Cancelled, endFile());
    storeSettings();
    terminateApplication();
}

void MainWindow::showHowFarRunGot(RunOutcome outcome) {
    // Every pair is done: the bar is full behind the box. After a cancel or a
    // give-up it shows how far the run got: the share of the pairs walked, of
    // whose salons those that could not be read are missing.
    if (walkedEveryPair(outcome) || outcome == RunOutcome::NothingFound)
        setProgress(progressBar_->maximum());
    if (outcome == RunOutcome::Cancelled || outcome == RunOutcome::SiteUnreachable)
        setProgress(static_cast<int>(runShareGot() * progressBar_->maximum()));
}

void MainWindow::tellRunEnded(RunOutcome outcome) {
    // The user is elsewhere (typing in another window): the taskbar entry
    // flashes and the notification tells the end; the box waits until the
    // user comes back, rather than taking the focus.
    if (!isActiveWindow()) {
        QApplication::alert(this, 0);  // until the window comes to the front
        notifyEnd(outcome, endDue_->File);
        setStatus(endDue_->LastRun);
        cancelButton_->setEnabled(false);  // nothing left to cancel
        return;
    }
    if (walkedEveryPair(outcome)) QApplication::alert(this, 0);
    showEndDue();
}

void MainWindow::showEndDue() {
    if (!endDue_) return;
    const EndDue end = *std::exchange(endDue_, std::nullopt);
    setStatus(QString());  // the run is over: nothing behind its box says it goes on
    // Only a box that offers to open the file answers Yes.
    if (showEndBox(end.Outcome, end.File) == MsgAnswer::Yes)
        openFile(end.File.Path, OpenedFile::Csv);
    if (launcherAvailable_) LauncherProgress::hide();
    progressBar_->setValue(0);
    // The last run stays in view until the next one starts.
    setStatus(end.LastRun);
    setIdleControls(true);
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Back in the window after a run ended behind it: its box now.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && endDue_)
        QMetaObject::invokeMethod(this, &MainWindow::showEndDue, Qt::QueuedConnection);
}

RunFile MainWindow::endFile() const {
    const RunCounts& counts = run_->result().Counts;
    RunFile file{outputPath_,
                 counts.RecordsInFile(),
                 counts.FailedPages,
                 counts.ForeignLinks,
                 QFile::decodeName(QByteArray::fromStdString(counts.ReportPath)),
                 QString::fromStdString(counts.ReportProblem)};
    file.CoolDowns = counts.CoolDowns;
    if (resumedRun_) file.Added = counts.RecordsWritten;
    if (!allPagesRun_) {
        file.SalonsSeen = salonsSeen_ + pairDone_;
        file.SalonsListed = salonsListed_ + pairCount_;
    }
    file.Update = QString::fromStdString(UpdateSummaryText(counts)).trimmed();
    file.ChangesPath = QFile::decodeName(QByteArray::fromStdString(counts.Update.ChangesPath));
    return file;
}

MsgAnswer MainWindow::showEndBox(RunOutcome outcome, const RunFile& file) {
    const MessageRequest box = endOfRunBox(outcome, run_->errorText(), file);
    // The report opens beside the box, which comes back for its own answer.
    MsgAnswer answer = showBox(box);
    for (; answer == MsgAnswer::OpenReport || answer == MsgAnswer::OpenChanges;
         answer = showBox(box))
        if (answer == MsgAnswer::OpenReport)
            openFile(file.ReportPath, OpenedFile::Report);
        else
            openFile(file.ChangesPath, OpenedFile::Changes);
    return answer;
}

void MainWindow::openFile(const QString& path, OpenedFile kind) {
    if (!QFileInfo::exists(path))
        showBox(errorBox(QStringLiteral("該当するファイルが見つかりませんでした。")));
    else if (!dialogs_.OpenDocument(path))
        showBox(noProgramError(kind, path));
}

void MainWindow::setIdleControls(bool idle) {
    actionButton_->setEnabled(idle);
    clearButton_->setEnabled(idle);
    updateButton_->setEnabled(idle);
    cancelButton_->setEnabled(!idle);
    panel_->setControlsEnabled(idle);
}

void MainWindow::notifyEnd(RunOutcome outcome, const RunFile& file) {
    if (run_->state().Whole.Elapsed <= NotifyAfter) return;
    // Pages missing or a portal that stayed down: the user should see it, whenever back.
    const bool lasting = outcome != RunOutcome::Normal && outcome != RunOutcome::NothingFound &&
                         outcome != RunOutcome::Cancelled;
    notifier_->notify(
        {QStringLiteral("ケルモラ"), endOfRunNotice(outcome, run_->errorText(), file), lasting},
        [this] { bringToFront(); });
}

void MainWindow::onProgressReset(int pairs) {
    // The second try is part of the run: the bar goes on where the walk left it.
    if (run_->state().RetryTotal > 0) {
        showWholeRun();
        return;
    }
    salonsSeen_ = salonsListed_ = pairDone_ = pairCount_ = 0;
    progressBar_->setRange(0, pairs * StepsPerPair);
    setProgress(0);
    showWholeRun();
    wholeRunLabel_->show();
    wholeRunTicker_.start();
    slowPageTimer_.start();
}

void MainWindow::onPairStarted(const QString&) {
    ++pairsStarted_;
    salonsSeen_ += pairDone_;
    salonsListed_ += pairCount_;
    pairDone_ = pairCount_ = 0;
    showWholeRun();
    // From the second pair on the status line names the pair being read, never
    // the one that has ended; the first keeps the run's opening words.
    if (pairsStarted_ > 1) setStatus(run_->statusParts());
    slowPageTimer_.start();
}

void MainWindow::onStatusChanged(const QString&) {
    setStatus(run_->statusParts());
    // Read while the worker waits for this call.
    pairDone_ = run_->state().DoneCount;
    pairCount_ = run_->state().ResultCount;
    showWholeRun();
    // During a cool-down nothing is asked of the portal, so nothing is awaited.
    if (run_->coolingDown())
        slowPageTimer_.stop();
    else
        slowPageTimer_.start();
}

double MainWindow::runShareGot() const {
    const WholeRunProgress& whole = run_->state().Whole;
    const double walked =
        whole.PairsTotal > 0 ? std::min((whole.PairsDone + whole.PairShare) / whole.PairsTotal, 1.0)
                             : 0.0;
    const RunCounts& counts = run_->result().Counts;
    const int got = counts.RecordsInFile();
    const int tried = got + counts.FailedPages;
    return tried > 0 ? walked * got / tried : walked;
}

void MainWindow::showWholeRun() {
    // The bar never goes back within a run: a pair whose later pages show more
    // salons than were known holds it until its share catches up.
    // Read while the worker waits for this call; the clock's ticks use the copy.
    wholeRun_ = run_->state().Whole;
    setProgress(std::max(progressBar_->value(),
                         static_cast<int>(wholeRun_.Fraction() * progressBar_->maximum())));
    wholeRunAge_.start();
    showWholeRunLine();
}

void MainWindow::showWholeRunLine() {
    const WholeRunProgress& whole = wholeRun_;
    const auto since =
        std::chrono::seconds(wholeRunAge_.isValid() ? wholeRunAge_.elapsed() / 1000 : 0);
    const QString text = QString::fromStdString(WholeRunText(whole, since));
    // A narrow window keeps what matters most: pairs, salons and the time left.
    const bool fits =
        wholeRunLabel_->fontMetrics().horizontalAdvance(text) <= wholeRunLabel_->width();
    wholeRunLabel_->setText(fits ? text : QString::fromStdString(WholeRunText(whole, since, true)));
    wholeRunLabel_->setToolTip(text +
                               QStringLiteral("\n読み込んだページ: %1").arg(whole.PagesRead));
}

void MainWindow::setProgress(int value) {
    progressBar_->setValue(value);
    if (launcherAvailable_)
        LauncherProgress::show(static_cast<quint64>(value),
                               static_cast<quint64>(progressBar_->maximum()));
}

void MainWindow::setStatus(const QString& text) { setStatus(QList<LinePart>{{text, {}, 0}}); }

void MainWindow::setStatus(const QList<LinePart>& parts) {
    status_ = parts;
    statusLabel_->setParts(parts);
}

void MainWindow::onPageSlow() {
    if (run_->isActive())
        statusLabel_->setParts(status_ +
                               QList<LinePart>{{QStringLiteral("　応答を待っています…"), {}, 1}});
}

}  // namespace kel
