// Run control: starting a run, stopping it from the cancel button or the close
// box, its end, and the progress routines the worker runs on the main thread.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <future>

#include "common/config.h"
#include "common/text.h"
#include "frm_main.h"
#include "harvest/selection_lists.h"

namespace kel {

namespace {

MessageRequest ErrorBox(const QString& text) {
    return {text,           QStringLiteral("Error"), MsgIcon::Information,
            MsgButtons::Ok, MsgAnswer::Ok,           true};
}

MessageRequest Question(const QString& text, const QString& caption,
                        MsgAnswer defaultButton = MsgAnswer::Yes) {
    return {text, caption, MsgIcon::Question, MsgButtons::YesNo, defaultButton, true};
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TFrmMain::~TFrmMain() {
    {
        const std::lock_guard lock(dispatchMutex_);
        closing_ = true;
    }
    if (Worker) Worker->Terminate();
    // Calls the worker posted before closing_ was set release it without running.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    Worker.reset();
    endedWorker_.reset();
    if (SavedCursor) QGuiApplication::restoreOverrideCursor();
}

void TFrmMain::btnActionClick() {
    if (lstCtgr->CheckedCount() == 0) {
        ShowBox(ErrorBox(QStringLiteral("美容サロン分類は1つ以上を選択してください。")));
        return;
    }
    if (lstArea->CheckedCount() == 0) {
        ShowBox(ErrorBox(QStringLiteral("エリアは1つ以上を選択してください。")));
        return;
    }
    // The sites to harvest: a wrong entry stops the run before anything is asked.
    const ConfigResult config = LoadConfig(paths_.ConfigFiles);
    if (!config.Value) {
        ShowBox(ErrorBox(QStringLiteral("設定に誤りがあるため、取得を開始できません。\n") +
                         QString::fromUtf8(config.Error) +
                         QStringLiteral("\n管理者に確認してください。")));
        return;
    }
    if (!ChooseOutputPath()) return;

    if (QFileInfo::exists(OutputPath) && !QFile::remove(OutputPath)) {
        ShowBox(ErrorBox(QStringLiteral(
            "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。")));
        return;
    }

    State.Outcome = RunOutcome::Normal;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    SavedCursor = true;
    SetIdleControls(false);
    prgBar->setValue(0);
    SetStatusColourToWindowText();
    SetStatusCaption(QStringLiteral("ページ情報を取得中です。しばらくお待ちください。"));
    lblStatus->repaint();

    if (Worker) return;
    if (!Adocn)
        Adocn =
            std::make_unique<PostalDatabase>(paths_.DatabaseFile, config.Value->DatabasePassword);
    RunSetup setup;
    setup.Sites = *config.Value;
    setup.OutputPath = LocalPath(OutputPath);
    setup.PageFilePath = paths_.PageFile;
    setup.RunLockPath = paths_.RunLockFile;
    setup.Postal = Adocn.get();
    setup.Pages = RunPages;
    StartWorker(std::move(setup));
}

bool TFrmMain::ChooseOutputPath() {
    OutputPath = QStringLiteral("美容サロン一覧.csv");
    SaveFileRequest request{QStringLiteral("取得情報の保存先を指定してください"),
                            QStringLiteral("CSVファイル (*.csv)"), OutputPath};
    for (;;) {
        const std::optional<QString> chosen = dialogs_.AskSaveFile(this, request);
        if (!chosen) return false;
        // The run writes a ".csv" file: ".csv" is appended to any other extension.
        OutputPath = QString::fromUtf8(WithCsvExtension(chosen->toUtf8().toStdString()));
        // Asked for the file that will be replaced, ".csv" included.
        if (!QFileInfo::exists(OutputPath)) return true;
        const MsgAnswer answer =
            ShowBox({QFileInfo(OutputPath).fileName() +
                         QStringLiteral(" は既に存在します。\n上書きしますか？"),
                     QStringLiteral("上書き確認"), MsgIcon::Warning, MsgButtons::YesNo,
                     MsgAnswer::No, true});
        if (answer == MsgAnswer::Yes) return true;
        request.FileName = *chosen;
    }
}

Selection TFrmMain::TakeSelection() const {
    Selection selection;
    for (int i = 0; i < lstCtgr->Count(); ++i)
        selection.CategoryChecked.push_back(lstCtgr->Checked(i));
    for (int i = 0; i < lstArea->Count(); ++i) {
        selection.AreaChecked.push_back(lstArea->Checked(i));
        selection.AreaItems.push_back(Utf8ToShiftJis(lstArea->ItemText(i).toUtf8().toStdString()));
    }
    selection.AreaMode = cmbArea->currentIndex();
    return selection;
}

void TFrmMain::StartWorker(RunSetup setup) {
    endedWorker_.reset();  // the previous run's worker has made its last call
    HarvestResult = HarvestState::NothingYet;
    RunError = RunOutcome::Normal;
    RunErrorText.clear();
    Running = true;  // before the thread starts: a cancel click meanwhile is a stop request
    try {
        Worker = std::make_unique<TMyThread>(*this, State, TakeSelection(), std::move(setup));
        Worker->Start();
    } catch (const std::exception& error) {
        Worker.reset();
        RunErrorText = std::string("取得処理を開始できませんでした。\n") + error.what();
        RunError = RunOutcome::RunFailed;
        Running = false;
        EndRunOnMainThread();
    }
}

void TFrmMain::ReapWorker() {
    // Inside the worker's last call (a box of the end of the run is open) the
    // worker still waits for it; the call posts another reap when it returns.
    if (!inWorkerCall_) endedWorker_.reset();
}

void TFrmMain::btnCancelClick(QObject* sender) {
    if (!Running) {
        // The worker has left its run but its end has not arrived yet: that call,
        // not this click, ends the run.
        if (sender != nullptr && Worker) return;
        endedWorker_ = std::move(Worker);
        State.Outcome = OutcomeOfRun(State.Outcome, RunError, HarvestResult);
        FinishRun(State.Outcome);
        return;
    }
    switch (State.Outcome) {
        case RunOutcome::Normal:
            if (ShowBox(Question(QStringLiteral("取得処理を中断します。\nよろしいですか？"),
                                 QStringLiteral("中断確認"))) == MsgAnswer::Yes) {
                State.Outcome = RunOutcome::Cancelled;
                if (Worker) Worker->Terminate();
            }
            break;
        case RunOutcome::CloseRequested:
            if (Worker) Worker->Terminate();
            State.Outcome = RunOutcome::ClosePending;
            break;
        default:
            // A stop is under way: the run ends when the worker reports its end.
            break;
    }
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    event->setAccepted(terminating_ || FormCloseQuery());
}

void TFrmMain::TerminateApplication() {
    terminating_ = true;
    emit TerminateRequested();
}

bool TFrmMain::FormCloseQuery() {
    if (!btnCancel->isEnabled()) {
        SaveSettings();
        return true;
    }
    if (ShowBox(Question(QStringLiteral("取得処理の実行中ですが終了しますか？"),
                         QStringLiteral("終了確認"))) == MsgAnswer::Yes) {
        State.Outcome = State.Outcome == RunOutcome::CloseRequested ? RunOutcome::ClosePending
                                                                    : RunOutcome::CloseRequested;
        btnCancelClick(btnCancel);
    }
    // The application ends through FinishRun once the worker has ended.
    return false;
}

void TFrmMain::FinishRun(RunOutcome outcome) {
    if (SavedCursor) {
        QGuiApplication::restoreOverrideCursor();
        SavedCursor = false;
    }
    switch (outcome) {
        case RunOutcome::Normal:
            QApplication::beep();
            QApplication::alert(this, 0);  // until the window comes to the front
            if (ShowBox(Question(QString::fromUtf8(EndMessage(outcome, RunErrorText)) +
                                     QStringLiteral("\n保存したファイルを開きますか？"),
                                 QStringLiteral("処理確認"), MsgAnswer::No)) == MsgAnswer::Yes) {
                if (QFileInfo::exists(OutputPath))
                    dialogs_.OpenDocument(OutputPath);
                else
                    ShowBox(ErrorBox(QStringLiteral("該当するファイルが見つかりませんでした。")));
            }
            break;
        case RunOutcome::NothingFound:
            ShowBox({QString::fromUtf8(EndMessage(outcome, RunErrorText)),
                     QStringLiteral("検索終了"), MsgIcon::Information, MsgButtons::Ok,
                     MsgAnswer::Ok, false});
            break;
        case RunOutcome::CloseRequested:
        case RunOutcome::ClosePending:
            btnCancel->setEnabled(false);
            SaveSettings();
            TerminateApplication();
            return;
        case RunOutcome::SiteUnreachable:
        case RunOutcome::OutputFileError:
        case RunOutcome::RunFailed:
            ShowBox(ErrorBox(QString::fromUtf8(EndMessage(outcome, RunErrorText))));
            break;
        default:
            break;
    }
    if (TaskbarAvailable) taskbar_.SetTaskbarProgressState(tbpsNone);
    SetStatusCaption(QString());
    prgBar->setValue(0);
    SetIdleControls(true);
}

void TFrmMain::SetIdleControls(bool idle) {
    btnAction->setEnabled(idle);
    btnClear->setEnabled(idle);
    btnCancel->setEnabled(!idle);
    for (QWidget* control : {static_cast<QWidget*>(chkCtgr), static_cast<QWidget*>(chkArea),
                             static_cast<QWidget*>(cmbArea), static_cast<QWidget*>(lstCtgr),
                             static_cast<QWidget*>(lstArea)})
        control->setEnabled(idle);
}

void TFrmMain::ResetProgress() {
    prgBar->setValue(0);
    prgBar->setMinimum(0);
    prgBar->setMaximum(State.ProgressTotal);
}

void TFrmMain::StepProgress() {
    prgBar->setValue(prgBar->value() + 1);
    if (TaskbarAvailable)
        taskbar_.SetTaskbarProgressValue(static_cast<quint64>(prgBar->value()),
                                         static_cast<quint64>(prgBar->maximum()));
}

void TFrmMain::ShowProgressStatus() {
    SetStatusCaption(QString::fromUtf8(ProgressStatusText(State)));
}

void TFrmMain::EndRunOnMainThread() { btnCancelClick(nullptr); }

void TFrmMain::RunOnMainThread(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    // Owned by both sides: the worker may return as soon as it is set.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
        const std::lock_guard lock(dispatchMutex_);
        if (closing_) return;
        QMetaObject::invokeMethod(
            this,
            [this, &call, done] {
                // Pairs with the worker's lock above: what it wrote before the call
                // is seen here (the event queue's own locking is Qt's).
                { const std::lock_guard seen(dispatchMutex_); }
                if (!closing_) {
                    inWorkerCall_ = true;
                    call();
                    inWorkerCall_ = false;
                }
                done->set_value();
                // The worker whose run has just ended is joined once it is free to end.
                if (endedWorker_)
                    QMetaObject::invokeMethod(this, &TFrmMain::ReapWorker, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    finished.wait();
}

}  // namespace kel
