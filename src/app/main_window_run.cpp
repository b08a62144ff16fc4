// The window's side of a run: starting it, stopping it, the progress display and
// telling the user how it ended.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "check_list_box.h"
#include "common/config.h"
#include "extract/postal_lookup.h"
#include "harvest/existing_output.h"
#include "harvest/run_lock.h"
#include "harvest/selection_lists.h"
#include "launcher_progress.h"
#include "main_window.h"
#include "platform/file_system.h"
#include "run_messages.h"
#include "selection_panel.h"
#include "startup_check.h"

namespace kel {

namespace {

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void MainWindow::startRun() {
    if (panel_->availableCheckedCategories() == 0) {
        showBox(errorBox(QStringLiteral("美容サロン分類は1つ以上を選択してください。")));
        return;
    }
    if (panel_->areas()->checkedCount() == 0) {
        showBox(errorBox(QStringLiteral("エリアは1つ以上を選択してください。")));
        return;
    }
    // The sites to harvest: a wrong entry stops the run before anything is asked.
    const ConfigResult config = LoadConfig(files_.ConfigFiles);
    if (!config.Value) {
        showBox(errorBox(QStringLiteral("設定に誤りがあるため、取得を開始できません。\n") +
                         QString::fromStdString(config.Error) + QStringLiteral("\n設定ファイル: ") +
                         existingConfigFiles(files_.ConfigFiles) +
                         QStringLiteral("\n管理者に確認してください。")));
        return;
    }
    const std::optional<FileUse> use = chooseOutputPath();
    if (!use) return;

    // The data folder's run lock comes before the file is touched: a run that
    // cannot start must not cost the user the file an earlier run wrote.
    std::string refusal;
    std::unique_ptr<FileLock> runLock = TakeRunLock(files_.RunLockFile, files_.PageFile, refusal);
    if (!runLock) {
        showBox(errorBox(QString::fromStdString(refusal)));
        return;
    }
    std::shared_ptr<const ExistingOutput> resume;
    if (*use == FileUse::Resume) {
        // Read again now that no other run of this data folder can add to it.
        auto existing =
            std::make_shared<ExistingOutput>(ReadExistingOutput(localPath(outputPath_)));
        if (existing->Status == ExistingOutput::Kind::Refused) {
            showBox(resumeRefusedError(outputPath_, QString::fromStdString(existing->Problem)));
            return;
        }
        resume = std::move(existing);
    } else if (QFileInfo::exists(outputPath_) && !QFile::remove(outputPath_)) {
        showBox(errorBox(QStringLiteral(
            "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。")));
        return;
    }

    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    busyCursor_ = true;
    setIdleControls(false);
    prgBar_->setValue(0);
    setStatus(QStringLiteral("ページ情報を取得中です。しばらくお待ちください。"));
    lblStatus_->repaint();
    slowPageTimer_.start();

    RunSetup setup;
    setup.Sites = *config.Value;
    setup.OutputPath = localPath(outputPath_);
    setup.PageFilePath = files_.PageFile;
    setup.RunLockPath = files_.RunLockFile;
    if (postalDatabase_) postalDatabase_->SetMatching(PostalMatchingFor(*config.Value));
    setup.Postal = postalDatabase_.get();
    setup.Pages = pages_;
    setup.CoolDownWait = coolDownWait_;
    setup.RunLock = std::move(runLock);
    setup.Resume = std::move(resume);
    run_->start(panel_->takeSelection(), std::move(setup));
}

std::optional<MainWindow::FileUse> MainWindow::chooseOutputPath() {
    SaveFileRequest request{QStringLiteral("取得情報の保存先を指定してください"),
                            QStringLiteral("CSVファイル (*.csv)"),
                            QStringLiteral("美容サロン一覧.csv"), saveDialogFolder(saveFolder_)};
    for (;;) {
        const std::optional<QString> chosen = dialogs_.AskSaveFile(this, request);
        if (!chosen) return std::nullopt;
        // The run writes a ".csv" file: ".csv" is appended to any other extension.
        outputPath_ = QString::fromStdString(WithCsvExtension(chosen->toStdString()));
        // Asked about the file that will be written, ".csv" included.
        if (const std::optional<FileUse> use = askFileUse(outputPath_)) {
            saveFolder_ = QFileInfo(outputPath_).absolutePath();
            return use;
        }
        request.FileName = QFileInfo(*chosen).fileName();
        request.Folder = QFileInfo(*chosen).absolutePath();
    }
}

std::optional<MainWindow::FileUse> MainWindow::askFileUse(const QString& path) {
    const std::string local = localPath(path);
    switch (KindOfPath(local)) {
        case PathKind::Missing:
            return FileUse::New;
        case PathKind::Other:
            // Opening a named pipe would wait for a reader; a folder or a device is no CSV file.
            showBox(notRegularFileError(path));
            return std::nullopt;
        case PathKind::RegularFile:
            break;
    }
    const QString name = QFileInfo(path).fileName();
    const ExistingOutput existing = ReadExistingOutput(local);
    if (existing.HasHeader && existing.Status == ExistingOutput::Kind::Resumable) {
        switch (showBox(resumeQuestion(name, existing.Records))) {
            case MsgAnswer::Resume:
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
    if (showBox(question(QStringLiteral("取得処理を中断します。\nよろしいですか？"),
                         QStringLiteral("中断確認"))) == MsgAnswer::Yes)
        run_->cancel();
}

void MainWindow::handleRunEnded(RunOutcome outcome) {
    if (busyCursor_) {
        QGuiApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    // The status line no longer says the run is going behind the boxes below.
    slowPageTimer_.stop();
    setStatus(QString());
    switch (outcome) {
        case RunOutcome::CloseRequested:
        case RunOutcome::ClosePending:
            btnCancel_->setEnabled(false);
            storeSettings();
            terminateApplication();
            return;
        case RunOutcome::Normal:
        case RunOutcome::PagesMissing:
            QApplication::beep();
            QApplication::alert(this, 0);  // until the window comes to the front
            break;
        default:
            break;
    }
    const RunCounts& counts = run_->Counts;
    const RunFile file{outputPath_, counts.RecordsInFile(), counts.FailedPages,
                       QFile::decodeName(QByteArray::fromStdString(counts.ReportPath)),
                       counts.ReportWritten};
    const MessageRequest box = endOfRunBox(outcome, run_->errorText(), file);
    // The report opens beside the box, which comes back for its own answer.
    MsgAnswer answer = showBox(box);
    for (; answer == MsgAnswer::OpenReport; answer = showBox(box))
        openFile(file.ReportPath, OpenedFile::Report);
    if (box.Buttons == MsgButtons::YesNo && answer == MsgAnswer::Yes)
        openFile(outputPath_, OpenedFile::Csv);
    if (launcherAvailable_) LauncherProgress::hide();
    prgBar_->setValue(0);
    setIdleControls(true);
}

void MainWindow::openFile(const QString& path, OpenedFile kind) {
    if (!QFileInfo::exists(path))
        showBox(errorBox(QStringLiteral("該当するファイルが見つかりませんでした。")));
    else if (!dialogs_.OpenDocument(path))
        showBox(noProgramError(kind, path));
}

void MainWindow::setIdleControls(bool idle) {
    btnAction_->setEnabled(idle);
    btnClear_->setEnabled(idle);
    btnCancel_->setEnabled(!idle);
    panel_->setControlsEnabled(idle);
}

void MainWindow::onProgressReset(int pairs) {
    pairsStarted_ = 0;
    prgBar_->setRange(0, pairs * StepsPerPair);
    setProgress(0);
    slowPageTimer_.start();
}

void MainWindow::onPairStarted(const QString& text) {
    ++pairsStarted_;
    setProgress((pairsStarted_ - 1) * StepsPerPair);
    // From the second pair on the status line names the pair being read, never
    // the one that has ended; the first keeps the run's opening words.
    if (pairsStarted_ > 1) setStatus(text);
    slowPageTimer_.start();
}

void MainWindow::onStatusChanged(const QString& text, int done, int count) {
    setStatus(text);
    // The pairs done, and of the current pair the share of its salons handed over.
    const int share = count > 0 ? std::min(done, count) * StepsPerPair / count : 0;
    setProgress(std::max(pairsStarted_ - 1, 0) * StepsPerPair + share);
    // During a cool-down nothing is asked of the portal, so nothing is awaited.
    if (run_->coolingDown())
        slowPageTimer_.stop();
    else
        slowPageTimer_.start();
}

void MainWindow::setProgress(int value) {
    prgBar_->setValue(value);
    if (launcherAvailable_)
        LauncherProgress::show(static_cast<quint64>(value),
                               static_cast<quint64>(prgBar_->maximum()));
}

void MainWindow::setStatus(const QString& text) {
    status_ = text;
    lblStatus_->setText(text);
}

void MainWindow::onPageSlow() {
    if (run_->isActive()) lblStatus_->setText(status_ + QStringLiteral("　応答を待っています…"));
}

}  // namespace kel
