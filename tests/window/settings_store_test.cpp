// The settings file: the last selection read at start-up and written on close.
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "support/sample_portal.h"
#include "window_placement.h"
#include "window_rig.h"

namespace kel::test {

namespace {

// Joins the zero-based positions of the checked items in ascending order, such as "0,5", and gives
// an empty string when nothing is checked. Comparing the whole string also catches marks that
// should not be there.
std::string Indexes(const CheckListBox* list) {
    std::string checked;
    for (int i = 0; i < list->count(); ++i)
        if (list->isItemChecked(i)) checked += (checked.empty() ? "" : ",") + std::to_string(i);
    return checked;
}

}  // namespace

// Each case that opens a window builds its own WindowRig, so settings written in one temporary
// folder do not reach another case. The usual path is to write a file, start the window, act
// through its controls, then close or restart it and look at both the file and the new window.
// Pointers taken from a window are stale after Restart, which is why the cases assign w again.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void LoadAppliesEachValue_data() {
        QTest::addColumn<QString>("file");  // empty: no settings file
        QTest::addColumn<QString>("categories");
        QTest::addColumn<bool>("allCategories");
        QTest::addColumn<int>("categoryRow");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("areaCount");
        QTest::addColumn<QString>("areas");
        QTest::addColumn<bool>("allAreas");
        QTest::addColumn<int>("areaRow");

        // Builds a [Config] section with the three selection keys. An empty argument still writes
        // its key, so those rows test an empty value and not a missing key.
        const auto ini = [](const char* areasel, const char* category, const QString& area) {
            return QStringLiteral("[Config]\r\nAreasel=") + QString::fromUtf8(areasel) +
                   QStringLiteral("\r\nCategory=") + QString::fromUtf8(category) +
                   QStringLiteral("\r\nArea=") + area + QStringLiteral("\r\n");
        };
        // Serves two purposes: as the file column it means that no file is written, as an argument
        // of ini it gives an empty Area value.
        const QString none;
        // 47 marks, one for each prefecture: 12 zeros, a one and 34 zeros, so index 12 is the
        // checked one.
        const QString tokyo = QString(12, u'0') + u'1' + QString(34, u'0');
        QTest::newRow("no file") << none << "" << false << 0 << 0 << 47 << "" << false << 0;
        QTest::newRow("six categories") << ini("0", "111111", none) << "0,1,2,3,4,5" << true << 0
                                        << 0 << 47 << "" << false << 0;
        // A value shorter than the list is accepted: the one mark applies to item 0 and the other
        // five categories stay unchecked.
        QTest::newRow("one character")
            << ini("0", "1", none) << "0" << false << 0 << 0 << 47 << "" << false << 0;
        // Letters check nothing, and a useless Category value does not keep the Area value from
        // being applied.
        QTest::newRow("letters") << ini("0", "abcdef", tokyo) << "" << false << 0 << 0 << 47 << "12"
                                 << false << 12;
        // The current row follows the first checked item, here 2, and falls back to row 0 when
        // nothing is checked.
        QTest::newRow("third category")
            << ini("0", "001000", none) << "2" << false << 2 << 0 << 47 << "" << false << 0;
        QTest::newRow("regions") << ini("1", "000001", QStringLiteral("001000000")) << "5" << false
                                 << 5 << 1 << 9 << "2" << false << 2;
        // Mode 1 has nine regions, so of these 47 marks the first nine count. They are eight zeros
        // and a one, which checks index 8; the 38 ones behind them are ignored.
        QTest::newRow("regions from 47 marks")
            << ini("1", "", QStringLiteral("000000001") + QString(38, u'1')) << "" << false << 0
            << 1 << 9 << "8" << false << 8;
        QTest::newRow("all regions") << ini("1", "", QString(9, u'1')) << "" << false << 0 << 1 << 9
                                     << "0,1,2,3,4,5,6,7,8" << true << 0;
        // Mode 5 leaves the drop-down without a selection (-1), yet the list is still filled with
        // the 47 prefectures and takes its marks. Text and -1, in the next two rows, select mode 0
        // instead.
        QTest::newRow("mode out of range")
            << ini("5", "", tokyo) << "" << false << 0 << -1 << 47 << "12" << false << 12;
        QTest::newRow("mode not a number")
            << ini("x", "", tokyo) << "" << false << 0 << 0 << 47 << "12" << false << 12;
        QTest::newRow("mode -1") << ini("-1", "", tokyo) << "" << false << 0 << 0 << 47 << "12"
                                 << false << 12;
    }

    void LoadAppliesEachValue() {
        QFETCH(QString, file);
        WindowRig rig;
        // An empty column skips the write altogether, so the window starts with the file absent,
        // which differs from a file of zero bytes.
        if (!file.isEmpty()) WriteFile(rig.Paths.SettingsFile, file.toStdString());
        Controls& w = rig.Start();

        // QTEST compares with the named column of the current data row, so these names must match
        // those added in the _data function.
        QTEST(QString::fromStdString(Indexes(w.lstCtgr)), "categories");
        QTEST(w.chkCtgr->isChecked(), "allCategories");
        QTEST(w.lstCtgr->currentRow(), "categoryRow");
        QTEST(w.cmbArea->currentIndex(), "mode");
        QTEST(w.lstArea->count(), "areaCount");
        QTEST(QString::fromStdString(Indexes(w.lstArea)), "areas");
        QTEST(w.chkArea->isChecked(), "allAreas");
        QTEST(w.lstArea->currentRow(), "areaRow");
        QVERIFY(rig.Ui.Messages.empty());
    }

    void CloseWritesAllKeysAndRestartRestoresThem() {
        WindowRig rig;
        // Another section and key of the file stay as they are.
        WriteFile(rig.Paths.SettingsFile, "[Other]\r\nKey=Value\r\n");
        Controls* w = &rig.Start();
        userToggle(w->lstCtgr, 0);
        userToggle(w->lstCtgr, 5);
        userToggle(w->lstArea, 12);

        // The file is read while the window object still exists, so the settings must have been
        // written by the close itself and not by the destructor.
        QVERIFY(rig.Window->close());
        // In mode 0 the same 47 marks are expected twice, under Area for the current mode and
        // under AreaPrefectures for the mode's own marks.
        const std::string area47 = std::string(12, '0') + "1" + std::string(34, '0');
        // The keys of old first; each mode's marks, the file type and the window's place after
        // them.
        QVERIFY(
            ReadFile(rig.Paths.SettingsFile)
                .value_or("")
                .starts_with(
                    "[Other]\r\nKey=Value\r\n[Config]\r\nAreasel=0\r\nCategory=100001\r\nArea=" +
                    area47 + "\r\nAllPages=0\r\nAreaPrefectures=" + area47 +
                    "\r\nAreaRegions=000000000\r\nEncoding=cp932\r\nWindowLeft="));

        w = &rig.Restart();
        QCOMPARE(Indexes(w->lstCtgr), std::string("0,5"));
        QCOMPARE(Indexes(w->lstArea), std::string("12"));
        // The last category toggled was 5, but the row comes back as 0, the first checked item.
        QCOMPARE(w->lstCtgr->currentRow(), 0);
        QCOMPARE(w->lstArea->currentRow(), 12);

        // The regions of mode 1 are saved with their mode, and the all-pages box.
        userPickMode(w->cmbArea, 1);
        // The list now holds regions, so index 2 is the third of nine and is saved as 001000000.
        userToggle(w->lstArea, 2);
        // Controls has no member for this box, so it is looked up by name, and again after the
        // restart because the first one is destroyed with its window.
        auto* allPages = rig.Window->findChild<QCheckBox*>(QStringLiteral("chkAllPages"));
        QVERIFY(!allPages->isChecked());
        allPages->click();
        w = &rig.Restart();
        QCOMPARE(w->cmbArea->currentIndex(), 1);
        QCOMPARE(Indexes(w->lstArea), std::string("2"));
        QVERIFY(rig.Window->findChild<QCheckBox*>(QStringLiteral("chkAllPages"))->isChecked());
        QVERIFY(ReadFile(rig.Paths.SettingsFile)
                    .value_or("")
                    .find("Areasel=1\r\nCategory=100001\r\nArea=001000000\r\nAllPages=1\r\n") !=
                std::string::npos);
        // The prefectures kept their own marks across the restart.
        userPickMode(w->cmbArea, 0);
        QCOMPARE(Indexes(w->lstArea), std::string("12"));
    }

    // The window comes back where and as large as it was; a place that no screen
    // shows any more is not taken, nor a size below the window's minimum.
    void TheWindowsPlaceAndSizeSurviveARestart_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("placed");  // the stored place is taken
        QTest::addColumn<QSize>("size");   // empty: the window's minimum
        QTest::newRow("on screen") << QRect(120, 90, 420, 300) << true << QSize(420, 300);
        QTest::newRow("off every screen")
            << QRect(-9000, -9000, 420, 300) << false << QSize(420, 300);
        // The place is on the screen and is kept, while the size is raised; the empty QSize stands
        // for the minimum size hint, which is known once the window exists.
        QTest::newRow("too small") << QRect(120, 90, 20, 10) << true << QSize();
        // Saved at another scale factor: fitted to the screen it opens on.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The offset of 100, 80 lies on the screen, but a window cut down to the full screen size
        // has to move to the corner to fit. Hence the stored place is expected not to survive.
        QTest::newRow("larger than the screen")
            << QRect(screen.topLeft() + QPoint(100, 80), screen.size() * 2) << false
            << screen.size();
    }
    void TheWindowsPlaceAndSizeSurviveARestart() {
        QFETCH(QRect, stored);
        QFETCH(bool, placed);
        QFETCH(QSize, size);
        WindowRig rig;
        WriteFile(rig.Paths.SettingsFile,
                  QStringLiteral("[Config]\r\nWindowLeft=%1\r\nWindowTop=%2\r\nWindowWidth=%3\r\n"
                                 "WindowHeight=%4\r\n")
                      .arg(stored.x())
                      .arg(stored.y())
                      .arg(stored.width())
                      .arg(stored.height())
                      .toStdString());
        rig.Start();
        // Compares two truth values: when placed is false the window must be somewhere other than
        // the stored point, wherever that is.
        QCOMPARE(rig.Window->pos() == stored.topLeft(), placed);
        QCOMPARE(rig.Window->size(), size.isEmpty() ? rig.Window->minimumSizeHint() : size);

        // Moved and resized by the user, it is kept so at the next start.
        rig.Window->setGeometry(150, 100, 450, 320);
        // Read back instead of assuming 150, 100, because setGeometry places the area inside the
        // window frame while pos includes the frame.
        const QPoint place = rig.Window->pos();
        rig.Restart();
        QCOMPARE(rig.Window->pos(), place);
        QCOMPARE(rig.Window->size(), QSize(450, 320));
    }

    // On a 1280 x 800 screen (a second one to its right): a saved place and size
    // that do not fit are fitted, moved as little as needed.
    void ASavedPlaceIsFittedToItsScreen_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        const QRect laptop(0, 0, 1280, 800);
        const QRect right(1280, 0, 1920, 1080);
        QTest::newRow("fits") << QRect(100, 50, 700, 560) << laptop << QRect(100, 50, 700, 560);
        // Both sides exceed the screen, so the size is cut to 1280 x 800 and the corner is the one
        // place left.
        QTest::newRow("scale 2: twice as large")
            << QRect(100, 50, 1400, 1120) << laptop << QRect(0, 0, 1280, 800);
        // The right edge would be at 600 + 700 = 1300 and the bottom at 500 + 560 = 1060, so left
        // becomes 1280 - 700 = 580 and top 800 - 560 = 240.
        QTest::newRow("bottom edge below the screen")
            << QRect(600, 500, 700, 560) << laptop << QRect(580, 240, 700, 560);
        // Left stays at 2480, since 2480 + 700 = 3180 is within the right edge at 1280 + 1920 =
        // 3200. Only the top moves, to 1080 - 560 = 520.
        QTest::newRow("on the second screen")
            << QRect(1200 + 1280, 900, 700, 560) << right << QRect(2480, 520, 700, 560);
    }
    void ASavedPlaceIsFittedToItsScreen() {
        QFETCH(QRect, saved);
        QFETCH(QRect, available);
        QTEST(fitToScreen(saved, available), "fitted");
    }

    // The first window reads 5 and shows no selection, its close inside Restart writes -1, and the
    // second window reads that -1 as mode 0.
    void ModeOutOfRangeIsSavedAsNoSelection() {
        WindowRig rig;
        WriteFile(rig.Paths.SettingsFile, "[Config]\r\nAreasel=5\r\n");
        rig.Start();
        Controls& w = rig.Restart();
        QVERIFY(ReadFile(rig.Paths.SettingsFile)
                    .value_or("")
                    .starts_with("[Config]\r\nAreasel=-1\r\n"));
        QCOMPARE(w.cmbArea->currentIndex(), 0);  // -1 counts as mode 0
        QCOMPARE(w.lstArea->count(), 47);
    }

    // Where the save dialog opens: the folder saved to last (kept in the settings
    // file after the other keys) while it exists, else the documents folder where
    // there is one, else home.
    void TheSaveDialogOpensWhereTheLastFileWent() {
        KELMORA_LINUX_ONLY_CASE(
            "the window's folders come from Windows' known folders, which the test cannot move");
        WindowRig rig;
        TempDir home;
        // Both variables are set before the window starts. The configuration folder moves too,
        // because a user-dirs file there could name another documents folder.
        qputenv("HOME", QByteArray::fromStdString(home.Path()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.File(".config")));
        const auto folderAsked = [&rig] { return rig.Ui.SaveRequests.back().Folder.toStdString(); };
        const auto askOnce = [&rig](Controls& w) {
            // The empty answer makes the scripted dialog record the request and then cancel, so
            // the folder can be checked without a run starting.
            rig.Ui.SaveAnswers.push_back(QString());  // cancel the dialog
            w.btnAction->click();
        };
        Controls* w = &rig.Start();
        userToggle(w->lstCtgr, 1);
        userToggle(w->lstArea, 12);
        askOnce(*w);
        QCOMPARE(folderAsked(), home.Path());
        // Created while the window is open: the folder is worked out at each click and not once at
        // start-up.
        std::filesystem::create_directory(home.File("Documents"));
        askOnce(*w);
        QCOMPARE(folderAsked(), home.File("Documents"));

        // The UTF-8 file type chosen: the file is UTF-8, and the choice is kept.
        std::filesystem::create_directory(rig.File("out"));
        // Category 1 and prefecture 12 match the items checked above. The listing has no salons,
        // so no salon page has to be served.
        rig.Pages->Bodies[ListingUrl(1, 12)] = ListingPage({});
        const QString utf8Type = rig.Ui.SaveRequests.back().Filters.at(1);
        // Queued only now, because each queued save answer, even a cancelled one, takes a file
        // type from this queue.
        rig.Ui.SaveFilters.push_back(utf8Type);
        rig.StartRun({}, {}, QStringLiteral("out/list.csv"));
        QVERIFY(rig.WaitForIdle());
        QVERIFY(ReadFile(rig.File("out/list.csv")).value_or("").starts_with("\xEF\xBB\xBF"));
        w = &rig.Restart();
        QVERIFY(ReadFile(rig.Paths.SettingsFile)
                    .value_or("")
                    .find("\r\nArea=" + std::string(12, '0') + "1" + std::string(34, '0') +
                          "\r\nAllPages=0\r\nSaveFolder=" + rig.File("out") +
                          "\r\nAreaPrefectures=") != std::string::npos);
        QVERIFY(ReadFile(rig.Paths.SettingsFile).value_or("").find("\r\nEncoding=utf-8\r\n") !=
                std::string::npos);
        // No items are toggled in the new window; the marks restored from the file are enough to
        // reach the dialog.
        askOnce(*w);
        QCOMPARE(folderAsked(), rig.File("out"));
        QCOMPARE(rig.Ui.SaveRequests.back().SelectedFilter, utf8Type);

        // With the saved folder gone, the next click falls back to the documents folder in the
        // same window.
        std::filesystem::remove_all(rig.File("out"));
        askOnce(*w);
        QCOMPARE(folderAsked(), home.File("Documents"));
    }

    // The parent folder of the settings file does not exist. Closing must still succeed, and must
    // not create that folder on the way.
    void NothingIsWrittenWithoutTheDataFolder() {
        WindowRig rig;
        rig.Paths.SettingsFile = rig.File("missing/kel.ini");
        Controls& w = rig.Start();
        userToggle(w.lstCtgr, 1);
        QVERIFY(rig.Window->close());
        QVERIFY(!std::filesystem::exists(rig.File("missing")));
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::SettingsTest)
#include "settings_store_test.moc"
