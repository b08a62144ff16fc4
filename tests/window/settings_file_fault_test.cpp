// A damaged settings file: the window starts without a message and with a
// plausible selection, and closing it writes a file the next start reads back.
#include <QTest>

#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

class SettingsFileFaultTest : public QObject {
    Q_OBJECT

private slots:
    void DamagedFileStartsCleanAndIsRewritten_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("categories");  // checked after the start
        QTest::addColumn<int>("areas");

        QByteArray binary;
        for (int round = 0; round < 16; ++round)
            for (int value = 0; value < 256; ++value) binary += static_cast<char>(value);
        const QByteArray huge(1024 * 1024, '1');

        QTest::newRow("empty") << QByteArray() << 0 << 0;
        QTest::newRow("binary") << binary << 0 << 0;
        QTest::newRow("binary after the section") << "[Config]\r\n" + binary << 0 << 0;
        // A mode that does not fit an integer counts as the all-stores mode.
        QTest::newRow("very long values")
            << "[Config]\r\nAreasel=" + huge + "\r\nCategory=" + huge + "\r\nArea=" + huge + "\r\n"
            << 6 << 47;
        QTest::newRow("keys without a section")
            << QByteArray("Category=111111\r\nArea=1\r\n") << 0 << 0;
        QTest::newRow("another section only")
            << QByteArray("[Other]\r\nCategory=111111\r\nArea=1\r\n") << 0 << 0;
    }

    void DamagedFileStartsCleanAndIsRewritten() {
        QFETCH(QByteArray, file);
        WindowRig rig;
        WriteFile(rig.Paths.SettingsFile, file.toStdString());
        Controls* w = &rig.Start();
        QVERIFY(rig.Ui.Messages.empty());
        QTEST(w->lstCtgr->checkedCount(), "categories");
        QTEST(w->lstArea->checkedCount(), "areas");

        if (!w->lstCtgr->isItemChecked(2)) userToggle(w->lstCtgr, 2);
        w = &rig.Restart();
        QVERIFY(rig.Ui.Messages.empty());
        QVERIFY(w->lstCtgr->isItemChecked(2));
        QTEST(w->lstArea->checkedCount(), "areas");
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::SettingsFileFaultTest)
#include "settings_file_fault_test.moc"
