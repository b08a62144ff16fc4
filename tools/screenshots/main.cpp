// Shows the window idle, during a run, at the completion question (with pages
// that could not be read) and at the question about the existing file when the
// same file is chosen again, and saves a picture of each:
// kelmora-screenshots OUTPUT-FOLDER [dark|scale2|large] (see take.sh).
// With "dark" the application has a dark palette, as under a dark desktop theme,
// and only the idle window is pictured (window-dark.png); with "scale2" (run with
// QT_SCALE_FACTOR=2) only the idle window as window-scale2.png; with "large"
// (also run at scale factor 2) an 18 pt application font, the idle window as
// window-large.png and the save dialog as save-dialog-large.png; with "cooldown"
// a run whose first five listings answer 503, pictured during its cool-down
// (window-cooldown.png), at its end box with the pages missing
// (window-missing.png) and after it, with the last run's line (window-after.png).
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "check_list_box.h"
#include "common/paths.h"
#include "dialogs.h"
#include "main_window.h"
#include "platform/line_list.h"
#include "qt_translations.h"
#include "save_dialog.h"

namespace kel {
namespace {

constexpr const char* Base = "https://main.test";
constexpr int Salons = 120;

// A portal in memory: each listing page reports 120 salons; a detail page takes
// a moment until Fast is set, and every 40th answers 404 (gone: not tried again).
class ShowcasePages : public PageSource {
public:
    std::atomic<bool> Fast{false};
    // The listings of the first five prefectures answer 503 (a maintenance).
    std::atomic<bool> ListingsDown{false};

    Page Fetch(const std::string& url, PageKind kind) override {
        Page page;
        page.Download.Responded = true;
        page.Attempts = 1;
        const std::size_t prefecture = url.find("/pre0");
        if (kind == PageKind::Listing && ListingsDown && prefecture != std::string::npos &&
            url[prefecture + 5] <= '5') {
            page.Download.HttpStatus = 503;
            page.Download.Failure = DownloadFailure::HttpStatus;
            page.Download.Problem = "HTTP 503";
            page.Attempts = 4;
            return page;
        }
        if (kind != PageKind::Listing) {
            if (!Fast) std::this_thread::sleep_for(std::chrono::milliseconds(150));
            if (std::stoi(url.substr(url.find("slnH") + 4)) % 40 == 7) {
                page.Download.HttpStatus = 404;
                page.Download.Failure = DownloadFailure::HttpStatus;
                page.Download.Problem = "HTTP 404";
                return page;
            }
            page.Download.HttpStatus = 200;
            page.Lines =
                LineList(std::string("<html>\n<p class=\"detailTitle\">サロン</p>\n</html>\n"));
            return page;
        }
        std::string body = "<option><span class=\"numberOfResult\">" + std::to_string(Salons) +
                           "</span>件</option>\n";
        for (int i = 0; i < Salons; ++i)
            body += "<h3 class=\"slcHead\"><a href=\"" + std::string(Base) + "/kr/slnH" +
                    std::to_string(i) + "/\">サロン</a></h3>\n";
        page.Download.HttpStatus = 200;
        page.Lines = LineList(body);
        return page;
    }
};

bool Save(const QPixmap& picture, const QString& path) {
    const bool saved = !picture.isNull() && picture.save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", path.toUtf8().constData());
    return saved;
}

// Answers the save dialog twice with a file in the temporary folder, then
// cancels it, and pictures each box over the window before declining it: the
// completion question as window-complete.png, the question about an existing
// file of ours as window-resume.png.
class ShowcaseDialogs : public Dialogs {
public:
    ShowcaseDialogs(QString outputFile, QString pictureFolder)
        : outputFile_(std::move(outputFile)), pictureFolder_(std::move(pictureFolder)) {}
    // The picture of the end box, in the picture folder.
    QString EndPicture = QStringLiteral("/window-complete.png");

    MsgAnswer ShowMessage(QWidget* owner, const MessageRequest& request) override {
        const bool existingFile = request.Buttons == MsgButtons::ResumeOverwriteBack;
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, request);
        box->show();
        if (QTest::qWaitForWindowExposed(box.get())) {
            QTest::qWait(300);
            const QRect area =
                owner->frameGeometry().united(box->frameGeometry()).adjusted(-8, -8, 8, 8);
            Save(owner->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                 pictureFolder_ +
                     (existingFile ? QStringLiteral("/window-resume.png") : EndPicture));
        }
        box->close();
        return existingFile ? MsgAnswer::Back : MsgAnswer::No;
    }
    std::optional<SaveFileChoice> AskSaveFile(QWidget*, const SaveFileRequest& request) override {
        if (++asked_ > 2) return std::nullopt;
        return SaveFileChoice{outputFile_, request.SelectedFilter};
    }
    std::optional<QString> AskOpenFile(QWidget*, const SaveFileRequest&) override {
        return std::nullopt;
    }
    bool OpenDocument(const QString&) override { return true; }

private:
    QString outputFile_;
    QString pictureFolder_;
    int asked_ = 0;
};

// A dark desktop theme's colours.
QPalette DarkPalette() {
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

template <typename Widget>
Widget* Find(QWidget& window, const char* name) {
    return window.findChild<Widget*>(QString::fromLatin1(name));
}

// Nail salons of 北海道 to 山形県, the first five listings down: the run cools
// down before the sixth (held there for its picture), reads it, and ends with
// the five pages missing.
int ShowCoolDown(MainWindow& window, ShowcasePages& pages, ShowcaseDialogs& dialogs,
                 const QString& outputFolder) {
    pages.ListingsDown = true;
    pages.Fast = true;
    dialogs.EndPicture = QStringLiteral("/window-missing.png");
    std::atomic<bool> cooling{false};
    std::atomic<bool> release{false};
    // The pages are in memory: only the cool-down waits.
    window.setRunSleep([&](std::chrono::milliseconds, const std::atomic<bool>* stop) {
        cooling = true;
        while (!release && !*stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !*stop;
    });
    auto* categories = Find<CheckListBox>(window, "lstCtgr");
    auto* areas = Find<CheckListBox>(window, "lstArea");
    for (int category = 0; category < 6; ++category)
        categories->setItemChecked(category, category == 1);
    for (int prefecture = 0; prefecture < 47; ++prefecture)
        areas->setItemChecked(prefecture, prefecture < 6);
    areas->scrollToItem(areas->item(0), QAbstractItemView::PositionAtTop);
    Find<QPushButton>(window, "btnAction")->click();
    if (!QTest::qWaitFor([&] { return cooling.load(); }, 20000)) return 1;
    QTest::qWait(300);
    bool saved = Save(window.grab(), outputFolder + QStringLiteral("/window-cooldown.png"));
    // The portal is back for the rest of the run and its second try.
    pages.ListingsDown = false;
    release = true;
    window.activateWindow();  // the end box opens over the window in front
    auto* action = Find<QPushButton>(window, "btnAction");
    if (!QTest::qWaitFor([&] { return action->isEnabled(); }, 60000)) return 1;
    QTest::qWait(200);
    saved = Save(window.grab(), outputFolder + QStringLiteral("/window-after.png")) && saved;
    return saved && QFile::exists(outputFolder + dialogs.EndPicture) ? 0 : 1;
}

int Showcase(const QString& outputFolder, const QString& variant) {
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString() + "/";
    std::filesystem::create_directories(root + "db");
    // The build's own postal database and its password, from beside this tool.
    const ProgramPaths built = PortablePaths(ExecutableDir());
    const std::string password =
        ReadConfigValue(built.ConfigFiles, "Database", "Password").value_or("");
    std::ofstream(root + ConfigFile)
        << "[Site]\r\nMainSiteBase=" << Base << "\r\nClinicSiteBase=https://clinic.test\r\n"
        << "[Database]\r\nPassword=" << password << "\r\n";
    DataFiles paths = DataFiles::beside(root);
    paths.DatabaseFile = built.DatabaseFile;

    ShowcaseDialogs dialogs(folder.path() + QStringLiteral("/美容サロン一覧.csv"), outputFolder);
    auto pages = std::make_shared<ShowcasePages>();
    MainWindow window(dialogs, paths);
    window.setPageSource(pages);
    window.move(24, 24);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::qWait(200);  // the start-up check

    auto* categories = Find<CheckListBox>(window, "lstCtgr");
    auto* areas = Find<CheckListBox>(window, "lstArea");
    for (int category : {1, 4}) categories->setItemChecked(category, true);
    for (int prefecture : {12, 13}) areas->setItemChecked(prefecture, true);
    categories->highlight(1);
    areas->highlight(12);
    areas->scrollToItem(areas->item(8), QAbstractItemView::PositionAtTop);
    areas->setFocus();
    QTest::qWait(200);
    const QString idle = variant.isEmpty() ? QStringLiteral("idle") : variant;
    bool saved = Save(window.grab(), outputFolder + QStringLiteral("/window-%1.png").arg(idle));
    if (variant == QStringLiteral("large")) {
        const std::unique_ptr<QFileDialog> dialog =
            MakeSaveDialog(&window, {QStringLiteral("取得情報の保存先を指定してください"),
                                     {QStringLiteral("CSV（Shift-JIS・Excel向け） (*.csv)"),
                                      QStringLiteral("CSV（UTF-8・全文字保持） (*.csv)")},
                                     QStringLiteral("美容サロン一覧.csv"),
                                     folder.path(),
                                     {}});
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get())) return 1;
        QTest::qWait(500);  // the folder's entries
        saved =
            Save(dialog->grab(), outputFolder + QStringLiteral("/save-dialog-large.png")) && saved;
    }
    if (variant == QStringLiteral("cooldown"))
        return ShowCoolDown(window, *pages, dialogs, outputFolder);
    if (!variant.isEmpty()) return saved ? 0 : 1;

    Find<QCheckBox>(window, "chkAllPages")->setChecked(true);
    Find<QPushButton>(window, "btnAction")->click();
    // The status line shows the third salon of the first pair.
    auto* status = Find<QLabel>(window, "lblStatus");
    if (!QTest::qWaitFor([&] { return status->text().contains(QStringLiteral(" : 3/")); }, 20000))
        return 1;
    QTest::qWait(100);
    saved = Save(window.grab(), outputFolder + QStringLiteral("/window-running.png")) && saved;

    pages->Fast = true;
    window.activateWindow();  // the end box opens over the window in front
    auto* action = Find<QPushButton>(window, "btnAction");
    if (!QTest::qWaitFor([&] { return action->isEnabled(); }, 60000)) return 1;
    // The same file chosen again: the question whether to carry on from it.
    action->click();
    for (const char* picture : {"/window-complete.png", "/window-resume.png"})
        saved = QFile::exists(outputFolder + QString::fromLatin1(picture)) && saved;
    return saved ? 0 : 1;
}

}  // namespace
}  // namespace kel

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const kel::QtTranslations translations(QLocale::system());
    const QString variant = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (argc < 2 || argc > 3 ||
        !(variant.isEmpty() || variant == QStringLiteral("dark") ||
          variant == QStringLiteral("scale2") || variant == QStringLiteral("large") ||
          variant == QStringLiteral("cooldown"))) {
        std::fprintf(stderr,
                     "usage: kelmora-screenshots OUTPUT-FOLDER [dark|scale2|large|cooldown]\n");
        return 2;
    }
    if (variant == QStringLiteral("large")) {
        QFont large = QApplication::font();
        large.setPointSize(18);
        QApplication::setFont(large);
    }
    if (variant == QStringLiteral("dark")) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(kel::DarkPalette());
    }
    return kel::Showcase(QString::fromLocal8Bit(argv[1]), variant);
}
