// A damaged settings file: the window starts without a message and with a
// plausible selection, and closing it writes a file the next start reads back.
#include <QTest>

#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

namespace {

int CheckedCount(const CheckListBox* list) {
    int checked = 0;
    for (int i = 0; i < list->Count(); ++i) checked += list->Checked(i) ? 1 : 0;
    return checked;
}

}  // namespace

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
        TFrmMain* w = &rig.Start();
        QVERIFY(rig.Ui.Messages.empty());
        QTEST(CheckedCount(w->lstCtgr), "categories");
        QTEST(CheckedCount(w->lstArea), "areas");

        w->lstCtgr->SetChecked(2, true);
        w = &rig.Restart();
        QVERIFY(rig.Ui.Messages.empty());
        QVERIFY(w->lstCtgr->Checked(2));
        QTEST(CheckedCount(w->lstArea), "areas");
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::SettingsFileFaultTest)
#include "settings_file_fault_test.moc"
