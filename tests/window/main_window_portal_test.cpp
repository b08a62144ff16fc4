// Whole runs from the window against the sample portal over the network: the file
// is the one the command line writes for the same selection.
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "support/environment.h"
#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

// Runs the window's fetch end to end against one sample portal that serves the tests of this
// class. Each test builds a fresh rig, writes a configuration whose site addresses point at the
// portal, removes the rig's page source and starts a run from selected list items. It then waits
// for the window to become idle before reading the recorded message boxes and the files left on
// disk. The portal has to exist before the first test, because the configuration text is built
// from its addresses.
class PortalRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SamplePortal> portal;

    // The file with the portal's addresses put back as the golden files' placeholders.
    std::string Portable(std::string text) const {
        // The search restarts at the beginning after each replacement and ends because neither
        // placeholder contains an address. Both addresses must be non-empty: an empty one would
        // match at position 0 forever.
        for (const auto& [address, placeholder] :
             {std::pair{portal->Base(), "@@BASE@@"}, {portal->HttpBase(), "@@HTTPBASE@@"}})
            for (std::size_t at; (at = text.find(address)) != std::string::npos;)
                text.replace(at, address.size(), placeholder);
        return text;
    }

private slots:
    void initTestCase() {
        test::SetEnvironment("KELMORA_TEST_PAUSE_MS", "0");  // honoured for 127.0.0.1 only
        portal = std::make_unique<SamplePortal>(KELMORA_SAMPLE_SITE_DIR,
                                                std::vector<std::string>{"--bad-certificates"});
    }
    void cleanupTestCase() { portal.reset(); }

    // A site whose certificate cannot be verified is named with the reason,
    // rather than advised to be tried again later.
    void ACertificateThatCannotBeVerifiedIsNamed() {
        WindowRig rig;
        // Only MainSiteBase gets the expired address; ClinicSiteBase keeps the one the golden runs
        // use.
        WriteFile(rig.Paths.ConfigFiles.back().Path,
                  "[Site]\r\nMainSiteBase=" + portal->ExpiredBase() +
                      "\r\nClinicSiteBase=" + portal->Base() + "\r\nCaFile=" + portal->CaFile() +
                      "\r\n[Database]\r\nPassword=" + BuiltDatabasePassword() + "\r\n");
        rig.Start();
        rig.Window->setPageSource(nullptr);
        rig.StartRun({1}, {12});
        QVERIFY(rig.WaitForIdle(60000));

        // A failed QCOMPARE leaves the test function, so Messages[0] below is read only when it
        // exists.
        QCOMPARE(rig.Ui.Messages.size(), std::size_t{1});
        const MessageRequest& box = rig.Ui.Messages[0].Request;
        QVERIFY2(box.Text.startsWith(QStringLiteral("サイトの証明書を確認できませんでした")),
                 qPrintable(box.Text));
        QVERIFY2(box.Text.contains(QStringLiteral("127.0.0.1")) &&
                     box.Text.contains(QString::fromLatin1(ExpiredCertificateWords)),
                 qPrintable(box.Text));
        // This phrase belongs to the unreachable-site message, which must not appear here.
        QVERIFY(!box.Text.contains(QStringLiteral("しばらく時間を置いてから")));
        QCOMPARE(box.Caption, QStringLiteral("エラー"));
    }

    void WholeRunWritesTheGoldenFile_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<std::vector<int>>("categories");
        QTest::addColumn<std::vector<int>>("areas");
        QTest::addColumn<QString>("golden");
        // The numbers are list positions, and the mode decides what an area position means: 12 is
        // Tokyo in mode 0, while 8 is the Kyushu and Okinawa region in mode 1.
        QTest::newRow("all stores")
            << 0 << std::vector<int>{0, 1, 3, 5} << std::vector<int>{12, 39} << "all_stores.csv";
        QTest::newRow("new listings")
            << 1 << std::vector<int>{0, 2, 4, 5} << std::vector<int>{2, 8} << "new_listings.csv";
    }
    void WholeRunWritesTheGoldenFile() {
        QFETCH(int, mode);
        QFETCH(std::vector<int>, categories);
        QFETCH(std::vector<int>, areas);
        QFETCH(QString, golden);
        WindowRig rig;
        WriteFile(rig.Paths.ConfigFiles.back().Path,
                  "[Site]\r\nMainSiteBase=" + portal->Base() +
                      "\r\nClinicSiteBase=" + portal->Base() + "\r\nCaFile=" + portal->CaFile() +
                      "\r\n[Database]\r\nPassword=" + BuiltDatabasePassword() + "\r\n");
        Controls& w = rig.Start();
        rig.Window->setPageSource(nullptr);  // the network, through the page file
        // The mode comes before the selection, since the area positions refer to that mode's list.
        userPickMode(w.cmbArea, mode);
        rig.StartRun(categories, areas);
        QVERIFY(rig.WaitForIdle(60000));

        QCOMPARE(rig.Ui.Messages.size(), std::size_t{1});
        QVERIFY2(rig.Ui.Texts()[0].startsWith(QStringLiteral("店舗情報の取得が完了しました。")),
                 qPrintable(rig.Ui.Texts()[0]));
        const std::optional<std::string> expected =
            ReadFile(KELMORA_FIXTURE_DIR "/golden/" + golden.toStdString());
        // Checked before the dereference below, as reading an empty optional is undefined.
        QVERIFY(expected.has_value());
        QVERIFY(Portable(ReadFile(rig.File("list.csv")).value_or("")) == *expected);
        QVERIFY(!std::filesystem::exists(rig.Paths.PageFile));
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::PortalRunTest)
#include "main_window_portal_test.moc"
