// The main window: the selection panel, the run buttons, the status line and the
// progress bar. It asks the user what a run needs, starts it through the run
// controller and tells the user how it ended.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "common/text.h"
#include "common/timer.h"
#include "data_files.h"
#include "desktop_notifier.h"
#include "dialogs.h"
#include "eliding_label.h"
#include "postal/postal_lookup.h"
#include "run_controller.h"
#include "run_messages.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kel {

class PageSource;
class RunPreparation;
class SelectionPanel;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    MainWindow(Dialogs& dialogs, DataFiles files);
    ~MainWindow() override;

    // Shows the window (restored if minimised) above the others and active.
    void bringToFront();

    // Where runs get their pages; empty (the default): the network through the page file.
    void setPageSource(std::shared_ptr<PageSource> pages) { pages_ = std::move(pages); }
    // Where the end of a long run is told when the window is not in front; the
    // desktop's notification service by default.
    void setNotifier(std::shared_ptr<Notifier> notifier) { notifier_ = std::move(notifier); }
    // Where runs take their elapsed time and time left from; the steady clock by default.
    void setRunClock(ClockSource clock) { runTimer_.Now = std::move(clock); }
    // How runs wait (pauses, retries, cool-downs); the clock by default.
    void setRunSleep(decltype(Timer::Sleep) sleep) { runTimer_.Sleep = std::move(sleep); }

    // A page that takes longer than this gets the waiting notice on the status line.
    static constexpr int SlowPageMs = 5000;
    // Progress bar steps per category and area pair.
    static constexpr int StepsPerPair = 1000;
    // A run that took longer than this and ends while the window is not in front
    // is told by a desktop notification.
    static constexpr std::chrono::seconds NotifyAfter{60};

signals:
    // The application should end (its message loop quits).
    void terminateRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The window's parts, built once by the constructor in this order.
    // The run buttons in their grid, for the selection panel to place.
    QWidget* buildButtons();
    // The category and area lists with their boxes, `buttons` beside them.
    void buildSelectionPanel(QWidget* buttons);
    // The status line, the whole run's line and the progress bar.
    void buildStatusArea();
    // The parts in the window at its designed size.
    void layOutWindow();
    void orderTabs();
    // The context menu's actions: about and comparing lists.
    void addContextActions();
    // The buttons and the run controller's signals to the window's handlers.
    void connectControls();
    // The waiting notice's timer and the whole run's clock.
    void setUpTimers();

    void scheduleStartupCheck();
    // Checks the data files once the window is on screen: a problem is shown and
    // ends the program; otherwise the database it opened is kept for the runs and
    // the settings are loaded.
    void runStartupCheck();
    bool confirmClose();
    void storeSettings();
    // The place and size the window had when it was last closed.
    void restorePlacement();
    void showAbout();

    void onClearClicked();

    // How a run treats the output file the user chose.
    enum class FileUse { New, Overwrite, Resume };
    // Starts a run once the selection, the settings, the locks and the files
    // the user chooses allow it; each refusal is shown and nothing starts.
    void startRun();
    // The selection has a category and an area; otherwise says which is missing.
    bool selectionComplete();
    // The sites from the settings, then the data folder's run lock; false: refused
    // (shown).
    bool readSitesAndLockFolder(RunPreparation& preparation);
    // The earlier list of an update, then the output file, as the user chooses them.
    std::optional<FileUse> chooseRunFiles();
    // The locks of the earlier list and of the output file; false: refused (shown).
    bool lockRunFiles(RunPreparation& preparation, FileUse use);
    // The busy window of a run that is starting.
    void showRunStarting();
    // Hands `setup` and the panel's selection to the run controller.
    void launchRun(RunSetup setup, FileUse use);
    void onCancelClicked();
    void handleRunEnded(RunOutcome outcome);
    // The window no longer shows a run going: cursor, timers and lines.
    void clearRunDisplay();
    // The end of a run the user closed the window during: its box, then the end.
    void closeAfterRun();
    // The bar full, or at the share a run cut short got.
    void showHowFarRunGot(RunOutcome outcome);
    // Shows the end due now, or flashes and notifies while the window is behind.
    void tellRunEnded(RunOutcome outcome);
    // What the run left on disk, for its end box and notice.
    RunFile endFile() const;
    // The box of the run's end (a close shows that of a cancel); gives the
    // answer other than opening the failure report.
    MsgAnswer showEndBox(RunOutcome outcome, const RunFile& file);
    // Shows the end box still due, then leaves the window idle.
    void showEndDue();
    // Asks for the output file until the user picks one that may be written
    // (with ".csv" as the run will write it) and says how, or cancels (nothing).
    std::optional<FileUse> chooseOutputPath();
    // What to do with the chosen file `path`, written in `encoding`; nothing: choose again.
    std::optional<FileUse> askFileUse(const QString& path, TextEncoding encoding);
    // An update run: startRun with the earlier list chosen first (see
    // main_window_update.cpp).
    void startUpdate();
    // Asks for the earlier list of an update until the user picks one of ours
    // or cancels (false).
    bool choosePreviousList();
    // Asks for the new list of an update: like chooseOutputPath, in the earlier
    // list's file type, the earlier list itself refused.
    std::optional<FileUse> chooseUpdatePath();
    // Compares two lists the user chooses into a changes file.
    void compareLists();
    // An existing list of ours the user picks in the open dialog titled `title`
    // (an error box says why another file will not do); nothing: cancelled.
    std::optional<QString> chooseList(const QString& title);
    // Shows `path` with the desktop's program for its type, or says why not.
    void openFile(const QString& path, OpenedFile kind);
    // The controls of the idle window enabled (true) or those of a run (false).
    void setIdleControls(bool idle);
    // Asks the application to end. Its quit closes the window, which then closes
    // without the close-time question and save.
    void terminateApplication();
    MsgAnswer showBox(const MessageRequest& request);

    void onProgressReset(int pairs);
    void onPairStarted(const QString& text);
    void onStatusChanged(const QString& text);
    // How far a run that ended early got, 0 to 1.
    double runShareGot() const;
    // The whole run's bar and line from the run's latest progress.
    void showWholeRun();
    // The whole run's line, its clock moved on by the time since the progress came.
    void showWholeRunLine();
    // A desktop notification of the run's end, when it was long and the window is behind.
    void notifyEnd(RunOutcome outcome, const RunFile& file);
    void setProgress(int value);
    void setStatus(const QString& text);
    void setStatus(const QList<LinePart>& parts);
    void onPageSlow();

    Dialogs& dialogs_;
    const DataFiles files_;
    SelectionPanel* panel_;
    QPushButton* actionButton_;
    QPushButton* clearButton_;
    QPushButton* cancelButton_;
    QPushButton* updateButton_;
    ElidingLabel* statusLabel_;
    QLabel* wholeRunLabel_;  // the whole run: pairs, salons, elapsed and time left
    QProgressBar* progressBar_;
    QTimer slowPageTimer_;
    QTimer wholeRunTicker_;      // moves the whole run's clock on between changes
    WholeRunProgress wholeRun_;  // the run's progress as it last came
    QElapsedTimer wholeRunAge_;  // since then
    QList<LinePart> status_;     // the status line without the waiting notice

    bool launcherAvailable_ = false;
    bool busyCursor_ = false;  // the busy cursor is pushed over the one in force before
    bool shown_ = false;
    bool startupCheckDue_ = false;  // shown, the start-up check not yet scheduled
    bool terminating_ = false;
    QString saveFolder_;                                    // where the last output file was saved
    TextEncoding outputEncoding_ = TextEncoding::ShiftJis;  // the file type chosen last
    QString outputPath_;
    // While an update run is being started: the earlier list and its encoding.
    bool updating_ = false;
    QString previousPath_;
    TextEncoding previousEncoding_ = TextEncoding::ShiftJis;
    QString carryOnPath_;  // the file of the last run, when it can be carried on from
    // A run's end whose box waits for the user to come back to the window.
    struct EndDue {
        RunOutcome Outcome;
        RunFile File;
        QList<LinePart> LastRun;
    };
    std::optional<EndDue> endDue_;
    // Salons gone through and salons the listings reported: the pairs before the
    // current one, and the current pair's latest figures.
    int salonsSeen_ = 0;
    int salonsListed_ = 0;
    int pairDone_ = 0;
    int pairCount_ = 0;
    bool allPagesRun_ = false;
    QDateTime runStartedAt_;   // the wall clock when the run started
    bool resumedRun_ = false;  // the run carries on from its file
    std::shared_ptr<PageSource> pages_;
    std::shared_ptr<Notifier> notifier_ = std::make_shared<DesktopNotifier>();
    Timer runTimer_;  // the runs' clock and waits (their test waits are read at each start)
    int pairsStarted_ = 0;
    std::unique_ptr<PostalDatabase> postalDatabase_;  // opened by the start-up check
    // A child found as "runController"; reset first in the destructor, so its
    // worker has ended before anything it uses goes.
    std::unique_ptr<RunController> run_;
};

}  // namespace kel
