// Shows the window idle, during a run and at the completion question, and saves
// a picture of each: kelmora-screenshots OUTPUT-FOLDER (see take.sh).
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

#include "common/paths.h"
#include "dialogs.h"
#include "frm_main.h"
#include "platform/ini_file.h"
#include "platform/line_list.h"

namespace kel {
namespace {

constexpr const char* Base = "https://main.test";
constexpr int Salons = 120;

// A portal in memory: each listing page reports 120 salons; a detail page takes
// a moment until Fast is set.
class ShowcasePages : public PageSource {
public:
    std::atomic<bool> Fast{false};

    Page Fetch(const std::string& url, PageKind kind) override {
        if (kind != PageKind::Listing) {
            if (!Fast) std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return {};
        }
        std::string page = "<option><span class=\"numberOfResult\">" + std::to_string(Salons) +
                           "</span>件</option>\n";
        for (int i = 0; i < Salons; ++i)
            page += "<h3 class=\"slcHead\"><a href=\"" + std::string(Base) + "/kr/slnH" +
                    std::to_string(i) + "/\">サロン</a></h3>\n";
        (void)url;
        return {true, LineList(page)};
    }
};

bool Save(const QPixmap& picture, const QString& path) {
    const bool saved = !picture.isNull() && picture.save(path);
    std::fprintf(stderr, "%s %s\n", saved ? "saved" : "could not save", path.toUtf8().constData());
    return saved;
}

// Answers the save dialog with a file in the temporary folder and pictures the
// completion question over the window before answering No.
class ShowcaseDialogs : public Dialogs {
public:
    ShowcaseDialogs(QString outputFile, QString picture)
        : outputFile_(std::move(outputFile)), picture_(std::move(picture)) {}

    MsgAnswer ShowMessage(QWidget* owner, const MessageRequest& request) override {
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, request);
        box->show();
        if (QTest::qWaitForWindowExposed(box.get())) {
            QTest::qWait(300);
            const QRect area =
                owner->frameGeometry().united(box->frameGeometry()).adjusted(-8, -8, 8, 8);
            Save(owner->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()),
                 picture_);
        }
        box->close();
        return MsgAnswer::No;
    }
    std::optional<QString> AskSaveFile(QWidget*, const SaveFileRequest&) override {
        return outputFile_;
    }
    void OpenDocument(const QString&) override {}

private:
    QString outputFile_;
    QString picture_;
};

int Showcase(const QString& outputFolder) {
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
    FrmMainPaths paths = FrmMainPaths::Beside(root);
    paths.DatabaseFile = built.DatabaseFile;

    ShowcaseDialogs dialogs(folder.path() + QStringLiteral("/美容サロン一覧.csv"),
                            outputFolder + QStringLiteral("/window-complete.png"));
    auto pages = std::make_shared<ShowcasePages>();
    TFrmMain window(dialogs, paths);
    window.RunPages = pages;
    window.move(24, 24);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::qWait(200);  // the start-up check

    for (int category : {1, 4}) window.lstCtgr->SetChecked(category, true);
    for (int prefecture : {12, 13}) window.lstArea->SetChecked(prefecture, true);
    window.lstCtgr->Highlight(1);
    window.lstArea->Highlight(12);
    window.lstArea->scrollToItem(window.lstArea->item(8), QAbstractItemView::PositionAtTop);
    QTest::qWait(200);
    bool saved = Save(window.grab(), outputFolder + QStringLiteral("/window-idle.png"));

    window.btnAction->click();
    // The status line shows the third salon of the first pair.
    if (!QTest::qWaitFor([&] { return window.lblStatus->text().contains(QStringLiteral(" : 3/")); },
                         20000))
        return 1;
    QTest::qWait(100);
    saved = Save(window.grab(), outputFolder + QStringLiteral("/window-running.png")) && saved;

    pages->Fast = true;
    if (!QTest::qWaitFor([&] { return window.btnAction->isEnabled(); }, 60000)) return 1;
    return saved && QFile::exists(outputFolder + QStringLiteral("/window-complete.png")) ? 0 : 1;
}

}  // namespace
}  // namespace kel

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("ケルモラ"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelmora-screenshots OUTPUT-FOLDER\n");
        return 2;
    }
    return kel::Showcase(QString::fromLocal8Bit(argv[1]));
}
