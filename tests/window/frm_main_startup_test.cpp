// Start-up: one instance per user, and the database check once the window is shown.
#include <QProcess>
#include <QTest>
#include <filesystem>

#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

// Checks the two ways in which the program ends right after starting. The database cases build a
// rig inside the test, because its paths, configuration and settings have to be in place before
// Start(). The instance case runs the built program twice as separate processes that share one
// private runtime folder.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Three causes with one expected result: no file, a file with other content, and a proper
    // database opened with a password that does not fit.
    void AnUnusableDatabaseEndsTheProgramAfterTheWindowIsShown_data() {
        QTest::addColumn<QString>("database");  // "missing", "not a database" or "built"
        QTest::addColumn<QString>("password");
        QTest::newRow("missing") << "missing" << BuiltDatabasePassword;
        QTest::newRow("not a database") << "not a database" << BuiltDatabasePassword;
        QTest::newRow("wrong password") << "built"
                                        << "wrong1";
    }
    void AnUnusableDatabaseEndsTheProgramAfterTheWindowIsShown() {
        QFETCH(QString, database);
        QFETCH(QString, password);
        WindowRig rig;
        // The "built" row keeps the path the rig came with. The other two point to a new path,
        // which only the "not a database" row fills.
        if (database != QStringLiteral("built"))
            rig.Paths.DatabaseFile = rig.File("db/kel_data.db");
        if (database == QStringLiteral("not a database"))
            WriteFile(rig.Paths.DatabaseFile, "not a database");
        rig.WriteConfig(MainBase, password.toStdString());
        // These settings would tick all six categories if they were loaded, so the count of 0
        // below shows that start-up stopped before that.
        const std::string settings = "[Config]\r\nAreasel=1\r\nCategory=111111\r\nArea=1\r\n";
        WriteFile(rig.Paths.SettingsFile, settings);

        TFrmMain& w = rig.Start();

        QCOMPARE(rig.Ui.Messages.size(), std::size_t{1});
        // Each recorded message carries whether the window was visible when it came up.
        const auto& [box, windowShown] = rig.Ui.Messages[0];
        QCOMPARE(box.Text, QStringLiteral(
                               "DBファイルの設定が正しくありません。\n管理者に確認してください。"));
        QCOMPARE(box.Caption, QStringLiteral("設定エラー"));
        QVERIFY(box.Icon == MsgIcon::Information && box.Topmost);
        QVERIFY(windowShown);
        QCOMPARE(rig.TerminateRequests, 1);
        QCOMPARE(w.lstCtgr->CheckedCount(), 0);  // the settings were not loaded
        // The application's end closes the window without the close-time save.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        QCoreApplication::exec();
        QVERIFY(!w.isVisible());
        rig.Window.reset();
        // Compared only after the window is destroyed, so a save made while closing or destroying
        // it would be noticed.
        QCOMPARE(ReadFile(rig.Paths.SettingsFile), std::optional<std::string>(settings));
    }

    void ASecondInstanceEndsAtOnceWithCodeOne() {
        // A private runtime folder keeps the lock apart from a copy of the program already in use.
        // It is declared before the processes, so they are destroyed before it.
        TempDir runtime;
        // A runtime folder is expected to be open to its owner only.
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(runtime.Path()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString program = QStringLiteral(KELMORA_BIN_DIR "/kelmora");

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // The second start must wait for the lock file; otherwise either process could be the
        // first to take it.
        QVERIFY(QTest::qWaitFor(
            [&] { return std::filesystem::exists(runtime.File("Kelmora_Search.lock")); }, 10000));

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        // The second instance must leave without disturbing the first.
        QVERIFY(first.state() == QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::StartupTest)
#include "frm_main_startup_test.moc"
