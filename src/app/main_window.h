// The main window: the selection panel, the run buttons, the status line and the
// progress bar. It asks the user what a run needs, starts it through the run
// controller and tells the user how it ended.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "data_files.h"
#include "dialogs.h"
#include "extract/postal_lookup.h"
#include "run_controller.h"
#include "run_messages.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kel {

class PageSource;
class SelectionPanel;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    MainWindow(Dialogs& dialogs, DataFiles files);
    ~MainWindow() override;

    // Where runs get their pages; empty (the default): the network through the page file.
    void setPageSource(std::shared_ptr<PageSource> pages) { pages_ = std::move(pages); }
    void setCoolDownWait(RunSetup::CoolDownWaiter wait) { coolDownWait_ = std::move(wait); }

    // A page that takes longer than this gets the waiting notice on the status line.
    static constexpr int SlowPageMs = 5000;
    // Progress bar steps per category and area pair.
    static constexpr int StepsPerPair = 1000;

signals:
    // The application should end (its message loop quits).
    void terminateRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void scheduleStartupCheck();
    // Checks the data files once the window is on screen: a problem is shown and
    // ends the program; otherwise the database is prepared and the settings loaded.
    void runStartupCheck();
    // Prepares the connection that runs use (it opens at the first lookup).
    void openPostalDatabase(const std::string& password);
    bool confirmClose();
    void storeSettings();
    void showAbout();

    void onClearClicked();
    void startRun();
    void onCancelClicked();
    void handleRunEnded(RunOutcome outcome);
    // How a run treats the output file the user chose.
    enum class FileUse { New, Overwrite, Resume };
    // Asks for the output file until the user picks one that may be written
    // (with ".csv" as the run will write it) and says how, or cancels (nothing).
    std::optional<FileUse> chooseOutputPath();
    // What to do with the chosen file `path`; nothing: choose again.
    std::optional<FileUse> askFileUse(const QString& path);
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
    void onStatusChanged(const QString& text, int done, int count);
    void setProgress(int value);
    void setStatus(const QString& text);
    void onPageSlow();

    Dialogs& dialogs_;
    const DataFiles files_;
    SelectionPanel* panel_;
    QPushButton* btnAction_;
    QPushButton* btnClear_;
    QPushButton* btnCancel_;
    QLabel* lblStatus_;
    QProgressBar* prgBar_;
    QTimer slowPageTimer_;
    QString status_;  // the status text without the waiting notice

    bool launcherAvailable_ = false;
    bool busyCursor_ = false;  // the busy cursor is pushed over the one in force before
    bool shown_ = false;
    bool terminating_ = false;
    QString saveFolder_;  // where the last output file was saved
    QString outputPath_;
    int pairsStarted_ = 0;
    std::shared_ptr<PageSource> pages_;
    RunSetup::CoolDownWaiter coolDownWait_;           // empty: the clock
    std::unique_ptr<PostalDatabase> postalDatabase_;  // opened at the first lookup of a run
    // A child found as "runController"; reset first in the destructor, so its
    // worker has ended before anything it uses goes.
    std::unique_ptr<RunController> run_;
};

}  // namespace kel
