// The main window in a temporary folder with its data files, a scripted dialog
// layer that records every box and answers from a queue, and an in-memory portal.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "check_list_box.h"
#include "dialogs.h"
#include "main_window.h"
#include "support/built_database.h"
#include "support/harvest_fakes.h"
#include "support/temp_dir.h"

// Skips, in the Windows build, a test whose expectations hold on Linux only;
// `why` says what differs there.
#ifdef _WIN32
#define KELMORA_LINUX_ONLY_CASE(why) QSKIP(why)
#else
#define KELMORA_LINUX_ONLY_CASE(why)
#endif

namespace kel::test {

// Holds the worker inside a page request (the one that calls Wait) until opened.
class Gate {
public:
    void Wait() {
        std::unique_lock lock(mutex_);
        reached_ = true;
        opened_.wait(lock, [this] { return open_; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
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

class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        MessageRequest Request;
        bool OwnerVisible = false;
    };
    std::vector<Shown> Messages;
    std::vector<SaveFileRequest> SaveRequests;
    std::vector<QString> Opened;
    bool DesktopHasProgram = true;  // what OpenDocument reports

    // Answers for boxes with a choice, in order; an unexpected question gets No,
    // a notice with no answer queued Ok.
    std::deque<MsgAnswer> Answers;
    // Answers for the save dialog in order: a file name, or empty (cancel).
    std::deque<QString> SaveAnswers;
    // The file type chosen with each answer, in order; when none is queued, the
    // one the dialog shows first.
    std::deque<QString> SaveFilters;
    // Answers for the open dialog in order: a file name, or empty (cancel).
    std::deque<QString> OpenAnswers;
    std::vector<SaveFileRequest> OpenRequests;
    // Runs when a box is shown, before it is answered.
    std::function<void(const MessageRequest&)> OnMessage;

    MsgAnswer ShowMessage(QWidget* owner, const MessageRequest& request) override;
    std::optional<SaveFileChoice> AskSaveFile(QWidget* owner,
                                              const SaveFileRequest& request) override;
    std::optional<QString> AskOpenFile(QWidget* owner, const SaveFileRequest& request) override;
    bool OpenDocument(const QString& path) override {
        Opened.push_back(path);
        return DesktopHasProgram;
    }
    // The questions about the run open now (shown, their OnMessage running)
    // close, declined, as a real box would.
    void DismissRunQuestions() override {
        openRunQuestions_.assign(openRunQuestions_.size(), true);
    }

    QStringList Texts() const;

private:
    std::vector<bool> openRunQuestions_;  // of each open question about the run: dismissed
};

// The postal database built into the build's bin/db (its password: BuiltDatabasePassword()).
std::string BuiltDatabase();

// The window's controls, found by their object names as a user finds them by sight.
struct Controls {
    explicit Controls(QWidget* window);
    QLabel* lblStatus;
    QPushButton* btnAction;
    QPushButton* btnCancel;
    QPushButton* btnClear;
    QCheckBox* chkCtgr;
    QCheckBox* chkArea;
    CheckListBox* lstCtgr;
    CheckListBox* lstArea;
    QProgressBar* prgBar;
    QComboBox* cmbArea;
};

// Toggles an item's check mark the way the user does (space on the item).
void userToggle(CheckListBox* list, int index);
// Picks a mode in the drop-down as the user does.
void userPickMode(QComboBox* modes, int index);

struct WindowRig {
    TempDir Folder;
    DataFiles Paths = DataFiles::beside(Folder.Path() + "/");
    ScriptedDialogs Ui;
    std::shared_ptr<MemoryPageSource> Pages = std::make_shared<MemoryPageSource>();
    // How the runs' cool-downs wait (the pages are in memory: nothing else of a
    // run waits): by default not at all.
    decltype(Timer::Sleep) CoolDownWait = [](std::chrono::milliseconds, const std::atomic<bool>*) {
        return true;
    };
    std::unique_ptr<MainWindow> Window;
    std::unique_ptr<Controls> W;  // the current window's controls
    int TerminateRequests = 0;

    // db/ with config.ini (sites of the in-memory portal) and the postal database.
    WindowRig();
    void WriteConfig(const std::string& mainBase, const std::string& password);
    // Creates the window, shows it and lets the start-up check run.
    Controls& Start();
    // Closes the idle window (saving the settings) and starts a new one.
    Controls& Restart();
    // Ends the application's message loop as its quit does (closing the window).
    void Quit();
    std::string File(const std::string& relative) const { return Folder.File(relative); }

    // Checks the items (as the user would) and starts a run into `name` under the folder.
    void StartRun(const std::vector<int>& categories, const std::vector<int>& areas,
                  const QString& name = QStringLiteral("list.csv"));
    // Waits until the window is idle again.
    bool WaitForIdle(int timeoutMs = 20000);
    bool Idle() const;
};

// The captions of `window` not shown whole: a label or button narrower than it
// asks, or no taller than its font (CJK fonts ask for a line gap far above their
// glyphs); each with its sizes. The eliding status label cuts on purpose.
QStringList CutCaptions(QWidget* window);

// The record lines of a CSV file written by a run (its lines after the header;
// a line break inside quotes belongs to its record); 0 when it cannot be read.
int countCsvRecords(const QString& path);

// The listing URL of a salon category (1-4) for a prefecture index.
std::string ListingUrl(int category, int prefecture);
// A salon listing page reporting `count` salons, one link each to `detailUrls`.
std::string ListingPage(const std::vector<std::string>& detailUrls);
// Serves the nail salon listing of a prefecture with `count` salons, and each
// salon's page (a salon whose page cannot be read writes no record); gives the
// salons' URLs.
std::vector<std::string> ServeListing(MemoryPageSource& pages, int prefecture, int count);

}  // namespace kel::test
