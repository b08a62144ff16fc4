// The chosen output file: a file of ours is carried on from, overwritten or
// chosen again; any other existing file gets the overwrite question; a path that
// is no regular file is refused before anything else.
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <cerrno>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>  // mkfifo: Windows has no named pipes in its file system
#endif

#include "file_refusal.h"
#include "harvest/output/output_file.h"
#include "run_messages.h"
#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

namespace {

const std::string Header = CsvHeaderLine() + "\r\n";

// A record line as a run writes it, for the salon page `url`.
std::string Record(const std::string& url) {
    std::vector<std::string> values(23);
    values[22] = url;
    return BuildCsvLine(values) + "\r\n";
}

}  // namespace

class OutputFileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowRig> rig;
    Controls* w = nullptr;

    // The path as the window shows it (the system's separators).
    QString OutputFile(const char* name) const {
        return QDir::toNativeSeparators(QString::fromStdString(rig->File(name)));
    }
    std::string Content(const char* name) const { return ReadFile(rig->File(name)).value_or(""); }
    std::size_t DetailsFetched() const { return rig->Pages->FetchedUrls(PageKind::Detail).size(); }

    // Nail salons of 東京都: four salons, on one listing page or, with every
    // result page on, two salons each on two pages.
    std::vector<std::string> ServeSalons(bool allPages) {
        std::vector<std::string> salons = ServeListing(*rig->Pages, 12, 4);
        if (allPages) {
            const std::string first = ListingUrl(1, 12);
            const std::string second = first + "?page=2";
            rig->Pages->Bodies[first] = ListingPage({salons[0], salons[1]}) +
                                        "<a rel=\"next\" href=\"" + second + "\">次へ</a>\n";
            rig->Pages->Bodies[second] = ListingPage({salons[2], salons[3]});
            rig->Window->findChild<QCheckBox*>(QStringLiteral("chkAllPages"))->click();
        }
        return salons;
    }
    void RunTo(const char* name) {
        rig->StartRun({1}, {12}, QString::fromLatin1(name));
        QVERIFY(rig->WaitForIdle());
    }

private slots:
    void init() {
        rig = std::make_unique<WindowRig>();
        w = &rig->Start();
    }
    void cleanup() { rig.reset(); }

    void AFileOfOursOffersToCarryOnFromIt_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("allPages");
        QTest::addColumn<int>("fetched");  // salon pages the second run reads
        QTest::newRow("carry on") << int(MsgAnswer::Resume) << false << 2;
        QTest::newRow("carry on, every result page") << int(MsgAnswer::Resume) << true << 2;
        QTest::newRow("overwrite") << int(MsgAnswer::Overwrite) << false << 4;
        QTest::newRow("back to the dialog") << int(MsgAnswer::Back) << false << 0;
    }
    void AFileOfOursOffersToCarryOnFromIt() {
        QFETCH(int, answer);
        QFETCH(bool, allPages);
        QFETCH(int, fetched);
        const std::vector<std::string> salons = ServeSalons(allPages);
        RunTo("whole.csv");  // the file of a run that nothing went wrong in

        // A run in which the last two salons' pages did not answer.
        const std::string third = rig->Pages->Bodies[salons[2]];
        for (int salon : {2, 3}) rig->Pages->Bodies.erase(salons[salon]);
        RunTo("list.csv");
        const std::string earlier = Content("list.csv");
        QCOMPARE(countCsvRecords(OutputFile("list.csv")), 2);
        QVERIFY(std::filesystem::exists(rig->File("list.csv.failed.tsv")));

        // The portal answers again; the same file is chosen.
        for (int salon : {2, 3}) rig->Pages->Bodies[salons[salon]] = third;
        rig->Ui.Messages.clear();
        rig->Ui.SaveRequests.clear();
        const std::size_t before = DetailsFetched();
        rig->Ui.Answers = {MsgAnswer(answer)};
        rig->StartRun({}, {}, QStringLiteral("list.csv"));
        QVERIFY(rig->WaitForIdle());

        const MessageRequest& asked = rig->Ui.Messages[0].Request;
        QVERIFY2(asked.Text.startsWith(QStringLiteral("list.csv は既に存在します。\n")),
                 qPrintable(asked.Text));
        QVERIFY(asked.Text.contains(QStringLiteral("2件の店舗情報があります（Shift-JIS）")));
        QVERIFY(asked.ResumeText.isEmpty());
        // The run with pages missing offered its file first.
        QCOMPARE(rig->Ui.SaveRequests[0].FileName, QStringLiteral("list.csv"));
        QVERIFY(asked.Buttons == MsgButtons::ResumeOverwriteBack &&
                asked.DefaultButton == MsgAnswer::Resume);
        QCOMPARE(DetailsFetched() - before, std::size_t(fetched));
        if (MsgAnswer(answer) == MsgAnswer::Back) {
            // Asked again, then cancelled: nothing was touched.
            QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{2});
            QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
            QVERIFY(Content("list.csv") == earlier);
            QVERIFY(std::filesystem::exists(rig->File("list.csv.failed.tsv")));
            return;
        }
        // Carried on or written afresh, the file is the one of a run that never
        // lost a page, and the earlier run's report is gone.
        QVERIFY(Content("list.csv") == Content("whole.csv"));
        QVERIFY(!std::filesystem::exists(rig->File("list.csv.failed.tsv")));
        const QString end = rig->Ui.Messages[1].Request.Text;
        QVERIFY2(end.contains(QStringLiteral("4件の店舗情報")), qPrintable(end));
        // A resume tells what it added, in its box and on the last run's line.
        const bool resumed = MsgAnswer(answer) == MsgAnswer::Resume;
        QCOMPARE(end.contains(QStringLiteral("（今回の取得で 2件を追加）")), resumed);
        QCOMPARE(w->lblStatus->text().contains(QStringLiteral("・4件（今回 2件追加）・")), resumed);
        // A completed run offers the default name again.
        rig->Ui.SaveAnswers = {QString()};  // the dialog cancelled
        w->btnAction->click();
        QCOMPARE(rig->Ui.SaveRequests.back().FileName, QStringLiteral("美容サロン一覧.csv"));
    }

    void AFileOfTheOtherTypeOffersWhatWorks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("utf8");  // the file written
        QTest::newRow("carry on in the file's type") << int(MsgAnswer::Resume) << true;
        QTest::newRow("overwrite in the type chosen") << int(MsgAnswer::Overwrite) << false;
    }
    void AFileOfTheOtherTypeOffersWhatWorks() {
        QFETCH(int, answer);
        QFETCH(bool, utf8);
        ServeListing(*rig->Pages, 12, 2);
        const std::string start = CsvFileStart(TextEncoding::Utf8);
        WriteFile(rig->File("list.csv"), start);
        rig->Ui.Answers = {MsgAnswer(answer)};
        rig->StartRun({1}, {12});  // the Shift-JIS type
        QVERIFY(rig->WaitForIdle());
        const MessageRequest& asked = rig->Ui.Messages[0].Request;
        QVERIFY2(asked.Text.contains(QStringLiteral("0件の店舗情報があります（UTF-8）")) &&
                     asked.Text.contains(QStringLiteral("選択したファイルの種類は Shift-JIS です")),
                 qPrintable(asked.Text));
        QCOMPARE(asked.ResumeText, QStringLiteral("UTF-8で続きから取得"));
        // Asked once, then run: nothing refused afterwards.
        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{1});
        QCOMPARE(countCsvRecords(OutputFile("list.csv")), 2);
        QCOMPARE(Content("list.csv").starts_with(start), utf8);
    }

    void AFileChangedWhileAskedIsNotCarriedOnFrom() {
        WriteFile(rig->File("list.csv"), Header);
        const std::string damaged = Header + "not a record\r\n" + Record("https://main.test/a/");
        rig->Ui.OnMessage = [&](const MessageRequest& request) {
            if (request.Buttons == MsgButtons::ResumeOverwriteBack)
                WriteFile(rig->File("list.csv"), damaged);
        };
        rig->Ui.Answers = {MsgAnswer::Resume};
        rig->StartRun({1}, {12});
        const QString refusal = rig->Ui.Texts().last();
        QVERIFY2(refusal.startsWith(QStringLiteral("「") + OutputFile("list.csv") +
                                    QStringLiteral("」の続きから取得できません。2行目")),
                 qPrintable(refusal));
        QVERIFY(refusal.endsWith(QStringLiteral("ファイルは変更していません。")));
        QVERIFY(Content("list.csv") == damaged);
        QVERIFY(rig->Pages->Fetched().empty());
        QVERIFY(rig->Idle());
    }

    // Any other existing file gets the plain question; No goes back to the dialog
    // and leaves the file as it was, Yes replaces it.
    void AnyOtherFileIsReplacedOnlyAfterYes_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("question");
        const QString plain = QStringLiteral("list.csv は既に存在します。\n上書きしますか？");
        QTest::newRow("not ours") << QByteArray("name,tel\r\nA,1\r\n") << plain;
        QTest::newRow("empty") << QByteArray() << plain;
        QTest::newRow("ours, damaged on line 3")
            << QByteArray::fromStdString(Header + Record("https://main.test/a/") + "\"x\"y\r\n" +
                                         Record("https://main.test/b/"))
            << QStringLiteral(
                   "list.csv は既に存在します。\n"
                   "このファイルは続きから取得できません。"
                   "3行目が、このプログラムの書き出す形式ではありません。\n"
                   "上書きしますか？");
    }
    void AnyOtherFileIsReplacedOnlyAfterYes() {
        QFETCH(QByteArray, content);
        QFETCH(QString, question);
        WriteFile(rig->File("list.csv"), content.toStdString());
        rig->Pages->Bodies[ListingUrl(1, 12)] = ListingPage({});
        // "list" is written as list.csv, which exists: No goes back to the dialog.
        rig->Ui.SaveAnswers = {OutputFile("list"), QString()};
        rig->Ui.Answers = {MsgAnswer::No};
        userToggle(w->lstCtgr, 1);
        userToggle(w->lstArea, 12);
        w->btnAction->click();
        QCOMPARE(rig->Ui.Texts(), QStringList{question});
        const MessageRequest& asked = rig->Ui.Messages[0].Request;
        QVERIFY(asked.Buttons == MsgButtons::YesNo && asked.DefaultButton == MsgAnswer::No);
        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{2});
        QCOMPARE(ReadFile(rig->File("list.csv")),
                 std::optional<std::string>(content.toStdString()));
        QVERIFY(rig->Idle());

        rig->Ui.Answers = {MsgAnswer::Yes};
        RunTo("list.csv");
        QVERIFY(Content("list.csv") == Header);
    }

    void APathThatIsNoRegularFileIsRefused_data() {
        QTest::addColumn<QString>("kind");
#ifndef _WIN32
        QTest::newRow("named pipe") << "fifo";
#endif
        QTest::newRow("folder") << "folder";
    }
    void APathThatIsNoRegularFileIsRefused() {
        QFETCH(QString, kind);
        const std::string path = rig->File("list.csv");
#ifndef _WIN32
        if (kind == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        else
#endif
            std::filesystem::create_directories(path + "/inside");
        rig->StartRun({1}, {12});  // the dialog is then asked again, and cancelled

        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        const MessageRequest& refusal = rig->Ui.Messages[0].Request;
        QCOMPARE(refusal.Text, notRegularFileError(OutputFile("list.csv")).Text);
        QVERIFY(refusal.Text.contains(QStringLiteral("通常のファイルではない")));
        QCOMPARE(refusal.Caption, QStringLiteral("エラー"));
        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{2});
        QVERIFY(rig->Pages->Fetched().empty());
        QVERIFY(rig->Idle());
        QCOMPARE(std::filesystem::is_fifo(path), kind == QStringLiteral("fifo"));
    }

    void APathThatCannotBeLookedUpIsRefusedWithItsCause() {
        KELMORA_LINUX_ONLY_CASE("Windows gives a name too long for its folders another cause");
        const QString name = QString(300, u'a') + QStringLiteral(".csv");
        rig->StartRun({1}, {12}, name);  // the dialog is then asked again, and cancelled

        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        const QString text = rig->Ui.Messages[0].Request.Text;
        // The path as it was chosen: the engine's message names it so.
        QVERIFY2(text.contains(QStringLiteral("出力ファイル「") +
                               QString::fromStdString(rig->File("")) + name) &&
                     text.contains(QStringLiteral("長すぎます")),
                 qPrintable(text));
        QVERIFY(rig->Pages->Fetched().empty());
        QVERIFY(rig->Idle());
    }

    // A file that cannot be written is named with the real cause and left as it
    // is; the dialog is asked again.
    void AFileThatCannotBeWrittenIsNamedWithItsCause() {
        const std::string path = rig->File("list.csv");
        WriteFile(path, Header);
        const QString local = QString::fromStdString(path);
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), local}) != 0)
            QSKIP("chattr +i is not possible here");
        struct Mutable {
            QString Path;
            ~Mutable() {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), Path});
            }
        } restore{local};
        rig->StartRun({1}, {12});

        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        const MessageRequest& refusal = rig->Ui.Messages[0].Request;
        QVERIFY2(
            refusal.Text.startsWith(
                QStringLiteral(
                    "選択されたファイルに書き込む権限がない為\n開くことができませんでした。\n") +
                OutputFile("list.csv")),
            qPrintable(refusal.Text));
        QVERIFY(refusal.Caption == QStringLiteral("エラー") && refusal.Icon == MsgIcon::Error);
        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{2});
        QVERIFY(Content("list.csv") == Header);
        QVERIFY(rig->Idle());
    }

    void EachCauseHasItsOwnFirstLine_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("in use") << EBUSY << "選択されたファイルが他のアプリケーションで使用中の為";
        QTest::newRow("no permission") << EACCES << "選択されたファイルに書き込む権限がない為";
        QTest::newRow("read-only file system")
            << EROFS << "選択されたファイルが読み取り専用の場所にある為";
        QTest::newRow("other") << EIO << "選択されたファイルを開くことができませんでした。";
    }
    void EachCauseHasItsOwnFirstLine() {
        QFETCH(int, error);
        const QString text = fileRefusedError(QStringLiteral("/data/一覧.csv"), error).Text;
        QTEST(text.section(u'\n', 0, 0), "firstLine");
        // The path as the system writes it.
        const QString shown = QDir::toNativeSeparators(QStringLiteral("/data/一覧.csv"));
        QVERIFY2(text.contains(u'\n' + shown + u'\n'), qPrintable(text));
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::OutputFileTest)
#include "main_window_output_file_test.moc"
