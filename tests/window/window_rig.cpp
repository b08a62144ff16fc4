/*
 * Drives the real main window through its widgets while dialogs, pages and cool-downs are
 * replaced. WindowRig prepares the folder and configuration, Start builds and shows the window,
 * and StartRun queues a save answer before clicking the action button. ScriptedDialogs records
 * each request and takes its reply from queues that outlive a restart, so leftover answers reach
 * the next window. Controls holds plain pointers into the current window and is dropped before
 * that window is.
 */
#include "window_rig.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "eliding_label.h"
#include "support/sample_portal.h"

namespace kel::test {

// Records the box, runs the OnMessage hook, then picks the answer. The hook may call
// DismissRunQuestions, in which case the result is No and the queue is left untouched.
MsgAnswer ScriptedDialogs::ShowMessage(QWidget* owner, const MessageRequest& request) {
    Messages.push_back({request, owner != nullptr && owner->isVisible()});
    if (request.AboutRun) openRunQuestions_.push_back(false);
    if (OnMessage) OnMessage(request);
    if (request.AboutRun) {
        // Open questions form a stack: a box shown from within the hook has already removed its
        // own entry, so the last one belongs to this call.
        const bool dismissed = openRunQuestions_.back();
        openRunQuestions_.pop_back();
        if (dismissed) return MsgAnswer::No;
    }
    // A plain Ok notice takes nothing from Answers, so tests queue replies only for boxes with a
    // choice, including an Ok box with a report button.
    const bool choice = request.Buttons != MsgButtons::Ok || request.ReportButton;
    if (!choice) return MsgAnswer::Ok;
    if (Answers.empty()) return request.Buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    const MsgAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

std::optional<SaveFileChoice> ScriptedDialogs::AskSaveFile(QWidget*,
                                                           const SaveFileRequest& request) {
    SaveRequests.push_back(request);
    if (SaveAnswers.empty()) return std::nullopt;
    const QString answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    QString filter = request.SelectedFilter;
    // The file type is taken before the cancel check, so a cancelled dialog uses one up too. With
    // no answer queued the function has already returned and both queues stay in step.
    if (!SaveFilters.empty()) {
        filter = SaveFilters.front();
        SaveFilters.pop_front();
    }
    if (answer.isEmpty()) return std::nullopt;
    return SaveFileChoice{answer, filter};
}

std::optional<QString> ScriptedDialogs::AskOpenFile(QWidget*, const SaveFileRequest& request) {
    OpenRequests.push_back(request);
    if (OpenAnswers.empty()) return std::nullopt;
    const QString answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
}

QStringList ScriptedDialogs::Texts() const {
    QStringList texts;
    for (const Shown& shown : Messages) texts.append(shown.Request.Text);
    return texts;
}

std::string BuiltDatabase() { return std::string(KELMORA_BIN_DIR) + "/db/kel_data.db"; }

WindowRig::WindowRig() {
    std::filesystem::create_directories(Folder.File("db"));
    // The database is used where the build put it and is not copied into the temporary folder.
    Paths.DatabaseFile = BuiltDatabase();
    WriteConfig(MainBase, BuiltDatabasePassword());
    Pages->PageFilePath = Paths.PageFile;
}

void WindowRig::WriteConfig(const std::string& mainBase, const std::string& password) {
    WriteFile(Paths.ConfigFiles.back().Path, "[Site]\r\nMainSiteBase=" + mainBase +
                                                 "\r\nClinicSiteBase=" + ClinicBase +
                                                 "\r\n[Database]\r\nPassword=" + password + "\r\n");
}

namespace {

// Throws instead of returning null, so a control with a changed name or type stops the test with
// its name in the message.
template <typename Widget>
Widget* Find(QWidget* window, const char* name) {
    auto* widget = window->findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) throw std::runtime_error(std::string("no widget ") + name);
    return widget;
}

}  // namespace

Controls::Controls(QWidget* window)
    : lblStatus(Find<QLabel>(window, "lblStatus")),
      btnAction(Find<QPushButton>(window, "btnAction")),
      btnCancel(Find<QPushButton>(window, "btnCancel")),
      btnClear(Find<QPushButton>(window, "btnClear")),
      chkCtgr(Find<QCheckBox>(window, "chkCtgr")),
      chkArea(Find<QCheckBox>(window, "chkArea")),
      lstCtgr(Find<CheckListBox>(window, "lstCtgr")),
      lstArea(Find<CheckListBox>(window, "lstArea")),
      prgBar(Find<QProgressBar>(window, "prgBar")),
      cmbArea(Find<QComboBox>(window, "cmbArea")) {}

// Space acts on the current row, so the row is set first and stays there afterwards. A second call
// undoes the mark.
void userToggle(CheckListBox* list, int index) {
    list->setCurrentRow(index);
    QTest::keyClick(list, Qt::Key_Space);
}

// Steps with the arrow keys from the current mode. The index must exist in the list: at either end
// the keys stop moving and the loop would not finish.
void userPickMode(QComboBox* modes, int index) {
    modes->setFocus();
    while (modes->currentIndex() < index) QTest::keyClick(modes, Qt::Key_Down);
    while (modes->currentIndex() > index) QTest::keyClick(modes, Qt::Key_Up);
}

Controls& WindowRig::Start() {
    // The old controls point into the window replaced on the next line, so they go first.
    W.reset();
    Window = std::make_unique<MainWindow>(Ui, Paths);
    Window->setPageSource(Pages);
    // Looks up CoolDownWait at each call, so a test can replace it after the window has started.
    Window->setRunSleep([this](std::chrono::milliseconds step, const std::atomic<bool>* stop) {
        return CoolDownWait(step, stop);
    });
    QObject::connect(Window.get(), &MainWindow::terminateRequested,
                     [this] { ++TerminateRequests; });
    Window->show();
    if (!QTest::qWaitForWindowExposed(Window.get())) throw std::runtime_error("window not shown");
    QCoreApplication::processEvents();  // the start-up check posted on show
    W = std::make_unique<Controls>(Window.get());
    return *W;
}

Controls& WindowRig::Restart() {
    Window->close();
    W.reset();
    Window.reset();
    return Start();
}

void WindowRig::Quit() {
    // The quit is queued because it has no effect before exec runs the loop.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    QCoreApplication::exec();
}

// Adds to the marks already set and clears none, so empty lists run the present selection. It
// returns right after the click; callers wait with WaitForIdle.
void WindowRig::StartRun(const std::vector<int>& categories, const std::vector<int>& areas,
                         const QString& name) {
    for (int category : categories)
        if (!W->lstCtgr->isItemChecked(category)) userToggle(W->lstCtgr, category);
    for (int area : areas)
        if (!W->lstArea->isItemChecked(area)) userToggle(W->lstArea, area);
    Ui.SaveAnswers.push_back(QString::fromStdString(Folder.Path()) + u'/' + name);
    W->btnAction->click();
}

bool WindowRig::Idle() const { return W->btnAction->isEnabled() && !W->btnCancel->isEnabled(); }

bool WindowRig::WaitForIdle(int timeoutMs) {
    // qWaitFor keeps processing events while it polls, which lets the window finish its run; it
    // gives false on timeout.
    return QTest::qWaitFor([this] { return Idle(); }, timeoutMs);
}

std::string ListingUrl(int category, int prefecture) {
    static const char* const paths[] = {"", "/g-nail/", "/g-eyelash/", "/relax/", "/esthe/"};
    // The index counts from 0 and the page number from 1, padded to two digits: category 1 with
    // prefecture 12 ends in /g-nail/pre13/, prefecture 0 in pre01/.
    const std::string number = std::to_string(prefecture + 1);
    return std::string(MainBase) + paths[category] + "pre" + (number.size() < 2 ? "0" : "") +
           number + "/";
}

std::string ListingPage(const std::vector<std::string>& detailUrls) {
    std::string page = "<div>\n<option><span class=\"numberOfResult\">" +
                       std::to_string(detailUrls.size()) + "</span>件</option>\n";
    for (const std::string& url : detailUrls)
        page += "<h3 class=\"slcHead\"><a href=\"" + url + "\">サロン</a></h3>\n";
    return page + "</div>\n";
}

std::vector<std::string> ServeListing(MemoryPageSource& pages, int prefecture, int count) {
    std::vector<std::string> salons;
    // Prefecture 12 with i = 3 gives /kr/slnH1203/, so the addresses differ between salons of one
    // listing.
    for (int i = 0; i < count; ++i)
        salons.push_back(std::string(MainBase) + "/kr/slnH" + std::to_string(prefecture) + "0" +
                         std::to_string(i) + "/");
    for (const std::string& salon : salons) pages.Bodies[salon] = NamedSalonPage;
    pages.Bodies[ListingUrl(1, prefecture)] = ListingPage(salons);
    return salons;
}

QStringList CutCaptions(QWidget* window) {
    QStringList cut;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || qobject_cast<ElidingLabel*>(widget) != nullptr) continue;
        if (qobject_cast<QLabel*>(widget) == nullptr &&
            qobject_cast<QAbstractButton*>(widget) == nullptr)
            continue;
        // A font of 12 pixels needs a height of at least 16; the height hint is not used.
        const int lowest = QFontInfo(widget->font()).pixelSize() + 4;
        if (widget->width() < widget->sizeHint().width() || widget->height() < lowest)
            cut.append(QStringLiteral("%1 %2x%3 < %4x%5")
                           .arg(widget->objectName())
                           .arg(widget->width())
                           .arg(widget->height())
                           .arg(widget->sizeHint().width())
                           .arg(lowest));
    }
    return cut;
}

int countCsvRecords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // CP932 trail bytes are never '"' or LF, so the bytes can be scanned as they are.
    int lines = 0;
    // A doubled quote inside a field flips this twice and leaves it as it was.
    bool quoted = false;
    // Starting with a line end keeps an empty file at zero lines, and the result is then held at 0
    // instead of -1.
    char previous = '\n';
    char byte = 0;
    while (file.getChar(&byte)) {
        if (byte == '"') quoted = !quoted;
        if (byte == '\n' && !quoted) ++lines;
        previous = byte;
    }
    if (previous != '\n') ++lines;  // a last line without its line end
    return std::max(lines - 1, 0);  // the header line
}

}  // namespace kel::test
