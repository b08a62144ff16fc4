// Start-up: one instance per user, and the database check once the window is shown.
#include <QImage>
#include <QProcess>
#include <QTest>
#include <filesystem>

#include "single_instance.h"
#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

namespace {

// The environment of a window started as its own program: its runtime folder
// (where the one-window lock lives) is `runtime`, and it draws offscreen.
QProcessEnvironment WindowEnvironment(const TempDir& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.Path()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Each damaged data file: the message names the file and its path, shown over
    // the window with the error icon, then the end.
    void AnUnusableDataFileEndsTheProgramAfterTheWindowIsShown_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text");  // the message's first line
        QTest::addColumn<QString>("path");  // the file it names: "config" or "database"
        QTest::newRow("no database") << "no database"
                                     << "DBファイルの設定が正しくありません。"
                                     << "database";
        QTest::newRow("no config") << "no config"
                                   << "設定ファイルが見つかりません。"
                                   << "config";
        QTest::newRow("unreadable config") << "config is a folder"
                                           << "設定ファイルを読み込めませんでした。"
                                           << "config";
        QTest::newRow("no password") << "no password"
                                     << "設定ファイルの [Database] に Password がありません。"
                                     << "config";
        // As every run reads it: the user's file that empties the password is
        // named, not passed over for the shared file's.
        QTest::newRow("password emptied") << "password emptied over a shared one"
                                          << "設定ファイルの [Database] に Password がありません。"
                                          << "config";
        QTest::newRow("unreadable database") << "database is a folder"
                                             << "郵便番号データベースを読み込めませんでした。"
                                             << "database";
        QTest::newRow("damaged database") << "database is text"
                                          << "郵便番号データベースが壊れています。"
                                          << "database";
        // Settings that cannot be read as such, or a site that is no web
        // address, are named with the file and the line, before any run.
        const QString wrongConfig = QStringLiteral("設定ファイルに誤りがあります。");
        QTest::newRow("broken section line")
            << "[Site without its bracket" << wrongConfig << "config";
        QTest::newRow("NUL bytes") << "NUL bytes" << wrongConfig << "config";
        QTest::newRow("site not a web address") << "htps:/" << wrongConfig << "config";
        QTest::newRow("wrong password") << "wrong password"
                                        << "郵便番号データベースを開けませんでした。"
                                        << "config";
    }
    void AnUnusableDataFileEndsTheProgramAfterTheWindowIsShown() {
        QFETCH(QString, damage);
        WindowRig rig;
        const std::string localDatabase = rig.File("db/kel_data.db");
        if (damage == QStringLiteral("no database")) rig.Paths.DatabaseFile = localDatabase;
        if (damage == QStringLiteral("no config"))
            std::filesystem::remove(rig.Paths.ConfigFiles.back().Path);
        if (damage == QStringLiteral("config is a folder")) {
            std::filesystem::remove(rig.Paths.ConfigFiles.back().Path);
            std::filesystem::create_directory(rig.Paths.ConfigFiles.back().Path);
        }
        if (damage == QStringLiteral("no password"))
            WriteFile(rig.Paths.ConfigFiles.back().Path,
                      "[Site]\r\nMainSiteBase=https://a.example\r\n");
        if (damage == QStringLiteral("password emptied over a shared one")) {
            const std::string shared = rig.File("etc/config.ini");
            std::filesystem::create_directories(rig.File("etc"));
            std::filesystem::copy_file(rig.Paths.ConfigFiles.back().Path, shared);
            rig.Paths.ConfigFiles.insert(rig.Paths.ConfigFiles.begin(), {shared, rig.File("etc/")});
            rig.WriteConfig(MainBase, "");
        }
        if (damage == QStringLiteral("database is a folder")) {
            rig.Paths.DatabaseFile = localDatabase;
            std::filesystem::create_directory(localDatabase);
        }
        if (damage == QStringLiteral("database is text")) {
            rig.Paths.DatabaseFile = localDatabase;
            WriteFile(localDatabase, "not a database");
        }
        if (damage == QStringLiteral("wrong password")) rig.WriteConfig(MainBase, "wrong1");
        // The line named: the third of the config file the rig writes.
        QString line;
        const std::string config = ReadFile(rig.Paths.ConfigFiles.back().Path).value_or("");
        if (damage == QStringLiteral("[Site without its bracket")) {
            WriteFile(rig.Paths.ConfigFiles.back().Path,
                      "[Site\r\n" + config.substr(config.find('\n') + 1));
            line = QStringLiteral(" の 1行目: セクションの行が「]」で閉じていません");
        }
        if (damage == QStringLiteral("NUL bytes")) {
            WriteFile(rig.Paths.ConfigFiles.back().Path,
                      config + std::string("\0\0\0", 3) + "\r\n");
            line = QStringLiteral(" の 6行目: NUL 文字（0x00）が含まれています");
        }
        if (damage == QStringLiteral("htps:/")) {
            rig.WriteConfig("htps:/main.example", BuiltDatabasePassword());
            line = QStringLiteral(
                " の 2行目: MainSiteBase の値「htps:/main.example」が正しくありません");
        }
        const std::string settings = "[Config]\r\nAreasel=1\r\nCategory=111111\r\nArea=1\r\n";
        WriteFile(rig.Paths.SettingsFile, settings);

        Controls& w = rig.Start();

        QCOMPARE(rig.Ui.Messages.size(), std::size_t{1});
        const auto& [box, windowShown] = rig.Ui.Messages[0];
        QTEST(box.Text.section(u'\n', 0, 0), "text");
        QFETCH(QString, path);
        // The missing database keeps its long-standing two lines, then says what is missing.
        if (damage == QStringLiteral("no database"))
            QVERIFY2(box.Text.startsWith(QStringLiteral(
                         "DBファイルの設定が正しくありません。\n管理者に確認してください。\n\n"
                         "郵便番号データベースのファイルが見つかりません。")),
                     qPrintable(box.Text));
        QVERIFY2(box.Text.contains(QString::fromStdString(path == QStringLiteral("config")
                                                              ? rig.Paths.ConfigFiles.back().Path
                                                              : rig.Paths.DatabaseFile)),
                 qPrintable(box.Text));
        if (!line.isEmpty())
            QVERIFY2(
                box.Text.contains(QString::fromStdString(rig.Paths.ConfigFiles.back().Path) + line),
                qPrintable(box.Text));
        QCOMPARE(box.Caption, QStringLiteral("設定エラー"));
        QVERIFY(box.Icon == MsgIcon::Error && box.Topmost);
        QVERIFY(windowShown);
        QCOMPARE(rig.TerminateRequests, 1);
        QCOMPARE(w.lstCtgr->checkedCount(), 0);  // the settings were not loaded
        // The application's end closes the window without the close-time save.
        rig.Quit();
        QVERIFY(!rig.Window->isVisible());
        rig.Window.reset();
        QCOMPARE(ReadFile(rig.Paths.SettingsFile), std::optional<std::string>(settings));
    }

    void TheWindowShowsTheApplicationIcon() {
        WindowRig rig;
        rig.Start();
        // Drawn from the built-in SVG (the icon engine must be there): the pink
        // frame beside the white sheet, not an empty or missing picture.
        const QImage icon = rig.Window->windowIcon().pixmap(QSize(64, 64)).toImage();
        // Checked first so that both sample points, at x 4 and x 28 on row 32, lie inside the
        // image.
        QCOMPARE(icon.size(), QSize(64, 64));
        const QColor frame = icon.pixelColor(4, 32);
        const QColor sheet = icon.pixelColor(28, 32);
        QVERIFY2(frame.alpha() == 255 && frame.red() > 150 && frame.green() < 120,
                 qPrintable(frame.name(QColor::HexArgb)));
        QCOMPARE(sheet, QColor(Qt::white));
    }

    void ASecondInstanceEndsAtOnceWithCodeOne() {
        KELMORA_LINUX_ONLY_CASE(
            "the window's folders come from Windows' known folders, which the test cannot move");
        TempDir runtime;
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
        const QProcessEnvironment environment = WindowEnvironment(runtime);
        const QString program = QStringLiteral(KELMORA_BIN_DIR "/kelmora");

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QVERIFY(QTest::qWaitFor(
            [&] { return std::filesystem::exists(runtime.File("Kelmora_Search.lock")); }, 10000));

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(first.state() == QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    // A window that was killed leaves no lock the next start has to wait out.
    void AKilledWindowsLockIsFreeAtOnce() {
        KELMORA_LINUX_ONLY_CASE(
            "the window's folders come from Windows' known folders, which the test cannot move");
        TempDir runtime;
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
        const QProcessEnvironment environment = WindowEnvironment(runtime);
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(QStringLiteral(KELMORA_BIN_DIR "/kelmora"), {});
        QVERIFY(first.waitForStarted());
        const std::string lock = runtime.File("Kelmora_Search.lock");
        QVERIFY(QTest::qWaitFor([&] { return std::filesystem::exists(lock); }, 10000));
        SingleInstance held(QString::fromStdString(lock));
        QVERIFY(!held.claim());
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        SingleInstance next(QString::fromStdString(lock));
        QVERIFY(next.claim());
    }

    // A second start while the window is minimised brings the running window
    // forward instead of seeming to do nothing.
    void ASecondStartBringsTheRunningWindowForward() {
        KELMORA_LINUX_ONLY_CASE(
            "the window's folders come from Windows' known folders, which the test cannot move");
        TempDir runtime;
        std::filesystem::permissions(runtime.Path(), std::filesystem::perms::owner_all);
        WindowRig rig;
        rig.Start();
        SingleInstance running(QString::fromStdString(runtime.File("Kelmora_Search.lock")));
        QVERIFY(running.claim());
        running.listen();
        connect(&running, &SingleInstance::anotherStartRequested, rig.Window.get(),
                &MainWindow::bringToFront);
        rig.Window->showMinimized();
        QTRY_VERIFY(rig.Window->isMinimized());

        QProcess second;
        const QProcessEnvironment environment = WindowEnvironment(runtime);
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(KELMORA_BIN_DIR "/kelmora"), {});
        QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(second.exitCode(), 1);
        QTRY_VERIFY(!rig.Window->isMinimized() && rig.Window->isVisible());
        QTRY_VERIFY(rig.Window->isActiveWindow());
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::StartupTest)
#include "main_window_startup_test.moc"
