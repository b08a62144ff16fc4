// An update from an earlier list in the window: the earlier list chosen first,
// then the new one (never the earlier list itself), the end box with what
// changed and its button to the changes file; and two lists compared.
#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "file_types.h"
#include "harvest/output/output_file.h"
#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

// Plays an update against a faked portal and scripted dialogs. Before each test, init runs a full
// listing into old.csv, so the tests start from a list the program itself wrote. ChangePortal then
// alters what the portal serves, and a test queues the answers for the open, save and message
// boxes before it triggers the command that will ask for them. What was fetched, asked, opened and
// written is read back from the rig afterwards.
class UpdateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowRig> rig;
    Controls* w = nullptr;
    std::vector<std::string> salons;
    // Its last path part, slnH1299, is the ID the comparison test looks for in the changes file.
    const std::string newSalon = std::string(MainBase) + "/kr/slnH1299/";

    QString File(const char* name) const { return QString::fromStdString(rig->File(name)); }
    std::string Content(const char* name) const { return ReadFile(rig->File(name)).value_or(""); }
    // Null when the window has no child of that name, so the first test checks the pointer before
    // it clicks.
    QPushButton* UpdateButton() const {
        return rig->Window->findChild<QPushButton*>(QStringLiteral("btnUpdate"));
    }

    // Since the earlier list: the second salon gone, a new one listed first.
    void ChangePortal() {
        // Call this only after init's run: old.csv must hold salons 0, 1 and 2, while the listing
        // now gives the new one, 0 and 2. One salon is then new, one is gone and two are carried
        // over, which are the counts the tests expect.
        rig->Pages->Bodies[newSalon] = NamedSalonPage;
        rig->Pages->Bodies[ListingUrl(1, 12)] = ListingPage({newSalon, salons[0], salons[2]});
    }

private slots:
    void init() {
        rig = std::make_unique<WindowRig>();
        w = &rig->Start();
        // The earlier list: the three nail salons of 東京都.
        salons = ServeListing(*rig->Pages, 12, 3);
        // Row 1 is ネイルサロン and row 12 is 東京都, both counted from zero; they match the listing page
        // that ChangePortal later replaces.
        rig->StartRun({1}, {12}, QStringLiteral("old.csv"));
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(countCsvRecords(File("old.csv")), 3);
        // The first run leaves its own end box and save request behind. Without clearing them,
        // index 0 and the counts in the tests would refer to that run.
        rig->Ui.Messages.clear();
        rig->Ui.SaveRequests.clear();
    }
    void cleanup() { rig.reset(); }

    void AnUpdateReadsOnlyTheNewSalonsAndItsEndBoxOpensTheChanges() {
        QVERIFY(UpdateButton() && UpdateButton()->isEnabled());
        ChangePortal();
        // init's run has already fetched detail pages, so the count is taken here and only what
        // comes after it is compared.
        const std::size_t before = rig->Pages->FetchedUrls(PageKind::Detail).size();
        rig->Ui.OpenAnswers = {File("old.csv")};
        rig->Ui.SaveAnswers = {File("new.csv")};
        // The first answer opens the changes file, after which the box is shown again and takes
        // the second. That is why two messages are expected below.
        rig->Ui.Answers = {MsgAnswer::OpenChanges, MsgAnswer::No};
        UpdateButton()->click();
        QVERIFY(rig->WaitForIdle());

        // The earlier list first, then the new one beside it, in its file type.
        QCOMPARE(rig->Ui.OpenRequests.size(), std::size_t{1});
        QVERIFY(rig->Ui.OpenRequests[0].Title.contains(QStringLiteral("前回のリスト")));
        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{1});
        QCOMPARE(rig->Ui.SaveRequests[0].Filters, QStringList{fileTypeOf(TextEncoding::ShiftJis)});
        QCOMPARE(rig->Ui.SaveRequests[0].FileName, QStringLiteral("old_更新.csv"));

        const std::vector<std::string> fetched = rig->Pages->FetchedUrls(PageKind::Detail);
        QCOMPARE(std::vector<std::string>(fetched.begin() + before, fetched.end()),
                 std::vector<std::string>{newSalon});
        // Two salons carried over and one newly read make 3; the one that is gone is not in the
        // new list.
        QCOMPARE(countCsvRecords(File("new.csv")), 3);
        const std::string changes = Content("new.csv.changes.csv");
        // The file is written in Shift-JIS, so the UTF-8 literals are converted before the bytes
        // are searched.
        QVERIFY2(changes.find(Utf8ToShiftJis("\"新規\",")) != std::string::npos &&
                     changes.find(Utf8ToShiftJis("\"掲載終了\",")) != std::string::npos,
                 changes.c_str());

        const MessageRequest& end = rig->Ui.Messages.at(0).Request;
        for (const char* line : {"新規掲載: 1件", "掲載終了: 1件",
                                 "前回のリストから引き継いだ店舗: 2件", "今回読み込んだ店舗: 1件"})
            QVERIFY2(end.Text.contains(QString::fromUtf8(line)), qPrintable(end.Text));
        QVERIFY(end.ChangesButton);
        // The changes file opened, and the box came back for its own answer.
        QCOMPARE(rig->Ui.Opened, std::vector<QString>{File("new.csv.changes.csv")});
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{2});
        // A full run's box has no such button.
        rig->Ui.Messages.clear();
        rig->StartRun({}, {}, QStringLiteral("full.csv"));
        QVERIFY(rig->WaitForIdle());
        QVERIFY(!rig->Ui.Messages.at(0).Request.ChangesButton);
    }

    void TheEarlierListIsNeverTheNewFileNorIsAFileThatIsNoListOfOurs() {
        const std::string earlier = Content("old.csv");
        WriteFile(rig->File("other.csv"), "店舗名,電話番号\r\nA,1\r\n");
        const std::size_t before = rig->Pages->Fetched().size();
        // Each refusal asks again instead of ending the command: other.csv is turned down and
        // old.csv taken, then the save name is turned down and the second save request is
        // cancelled. Two requests of each kind and two messages result.
        rig->Ui.OpenAnswers = {File("other.csv"), File("old.csv")};
        rig->Ui.SaveAnswers = {File("old"), QString()};  // old.csv as written, then cancel
        UpdateButton()->click();

        const QStringList texts = rig->Ui.Texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].contains(QStringLiteral("このプログラムが書き出したリストではない")),
                 qPrintable(texts[0]));
        QVERIFY2(texts[1].contains(QStringLiteral("「%1」は前回のリストです")
                                       .arg(QDir::toNativeSeparators(File("old.csv")))),
                 qPrintable(texts[1]));
        QCOMPARE(rig->Ui.OpenRequests.size(), std::size_t{2});
        QCOMPARE(rig->Ui.SaveRequests.size(), std::size_t{2});
        // Neither the refused name nor the cancel may touch the earlier list, byte for byte.
        QVERIFY(Content("old.csv") == earlier);
        QCOMPARE(rig->Pages->Fetched().size(), before);
        QVERIFY(rig->Idle());
    }

    void TwoListsAreComparedIntoAChangesFile() {
        // The portal changes before the second full run, so now.csv differs from old.csv by one
        // salon added and one removed.
        ChangePortal();
        rig->StartRun({}, {}, QStringLiteral("now.csv"));
        QVERIFY(rig->WaitForIdle());
        rig->Ui.Messages.clear();
        // Taken after the run for now.csv; the comparison works from the two files alone and must
        // not fetch a page.
        const std::size_t before = rig->Pages->Fetched().size();
        rig->Ui.OpenAnswers = {File("old.csv"), File("now.csv")};
        rig->Ui.SaveAnswers = {File("changes.csv")};
        // Yes to the result box opens the changes file, as the check on Opened shows.
        rig->Ui.Answers = {MsgAnswer::Yes};
        rig->Window->findChild<QAction*>(QStringLiteral("actCompare"))->trigger();

        QCOMPARE(rig->Pages->Fetched().size(), before);
        QCOMPARE(rig->Ui.SaveRequests.back().FileName, QStringLiteral("now_変化一覧.csv"));
        const QString text = rig->Ui.Texts().value(0);
        QVERIFY2(text.startsWith(QStringLiteral("新規掲載: 1件\n変更: 0件\n掲載終了: 1件\n")),
                 qPrintable(text));
        QCOMPARE(rig->Ui.Opened, std::vector<QString>{File("changes.csv")});
        const std::string changes = Content("changes.csv");
        QVERIFY(changes.find(Utf8ToShiftJis("\"新規\",\"slnH1299\"")) != std::string::npos);
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::UpdateTest)
#include "main_window_update_test.moc"
