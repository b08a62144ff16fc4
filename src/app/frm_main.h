// The main window: the selection controls, the run control and the progress
// display. The class is split across files by concern: frm_main.cpp (components),
// frm_main_startup.cpp, frm_main_selection.cpp, frm_main_settings.cpp and
// frm_main_run.cpp.
#pragma once

#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "check_list_box.h"
#include "common/paths.h"
#include "dialogs.h"
#include "extract/postal_lookup.h"
#include "harvest/front_end.h"
#include "harvest/my_thread.h"
#include "harvest/run_report.h"
#include "harvest/run_state.h"
#include "launcher_progress.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kel {

// The data files of the window.
struct FrmMainPaths {
    std::string SettingsFile;
    std::string DatabaseFile;
    std::vector<ConfigSource> ConfigFiles;  // later files win key by key
    std::string PageFile;
    std::string RunLockFile;  // empty: PageFile + ".lock"

    // The files the start-up decided on.
    static FrmMainPaths From(const ProgramPaths& paths);
    // The portable files under `folder` (ending in "/").
    static FrmMainPaths Beside(const std::string& folder);
};

class TFrmMain : public QWidget, public FrontEnd {
    Q_OBJECT

public:
    TFrmMain(Dialogs& dialogs, FrmMainPaths paths);
    ~TFrmMain() override;

    // Components, in declaration order.
    QLabel* lblStatus;
    QPushButton* btnAction;
    QPushButton* btnCancel;
    QCheckBox* chkCtgr;
    QCheckBox* chkArea;
    CheckListBox* lstCtgr;
    CheckListBox* lstArea;
    QProgressBar* prgBar;
    QComboBox* cmbArea;
    QPushButton* btnClear;

    // Run fields.
    std::unique_ptr<TMyThread> Worker;
    bool TaskbarAvailable = false;
    QString OutputPath;
    RunState State;
    // Where runs get their pages; empty: the network through the page file.
    std::shared_ptr<PageSource> RunPages;

    // Selection controls.
    void chkCtgrClick();
    void chkAreaClick();
    void lstCtgrClickCheck();
    void lstAreaClickCheck();
    void cmbAreaClick();
    void btnClearClick();
    void FillAreaList();

    // Settings file.
    void LoadSettings();
    void SaveSettings();

    // Start-up.
    void StartupCheck();

    // Run control. `sender` is btnCancel for a click, null for the end of a run.
    void btnActionClick();
    void btnCancelClick(QObject* sender);
    void FinishRun(RunOutcome outcome);

    // Run by the worker on the main thread.
    void ResetProgress() override;
    void StepProgress() override;
    void ShowProgressStatus() override;
    void EndRunOnMainThread() override;
    void RunOnMainThread(const std::function<void()>& call) override;

signals:
    // The application should end (its message loop quits).
    void TerminateRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();

    MsgAnswer ShowBox(const MessageRequest& request);
    // lblStatus keeps its right edge and grows to the left with its text.
    void SetStatusCaption(const QString& caption);
    void SetStatusColourToWindowText();
    // The controls of the idle window enabled (true) or those of a run (false).
    void SetIdleControls(bool idle);
    // Asks for the output file until the user picks one that may be written
    // (with ".csv" as the run will write it) or cancels.
    bool ChooseOutputPath();
    Selection TakeSelection() const;
    void StartWorker(RunSetup setup);
    // Asks the application to end. Its quit closes the window, which then closes
    // without the close-time question and save.
    void TerminateApplication();
    // Joins the worker whose run has ended.
    void ReapWorker();

    Dialogs& dialogs_;
    const FrmMainPaths paths_;
    LauncherProgress taskbar_;
    bool DatabasePresent = false;
    std::string DatabasePassword;
    std::unique_ptr<PostalDatabase> Adocn;  // opened at the first lookup of a run
    bool SavedCursor = false;  // the busy cursor is pushed over the one in force before
    bool shown_ = false;
    bool terminating_ = false;
    std::unique_ptr<TMyThread> endedWorker_;  // ended, joined once its last call has returned
    bool inWorkerCall_ = false;               // a call of the worker is running

    // Calls from the worker onto the main thread. Once closing_ is set no call is
    // posted any more, and those already posted return without running.
    std::mutex dispatchMutex_;
    bool closing_ = false;
};

}  // namespace kel
