// The whole run in the window: its line below the pair's status, the bar over
// all pairs, and the desktop notification at the end of a long run.
#ifndef _WIN32
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "desktop_notifier.h"
#include "eliding_label.h"
#include "last_run_line.h"
#include "window_rig.h"

namespace kel::test {

namespace {

struct RecordingNotifier : Notifier {
    std::vector<Notice> Notices;
    std::function<void()> Activated;
    void notify(const Notice& notice, std::function<void()> activated) override {
        QCOMPARE(notice.Summary, QStringLiteral("ケルモラ"));
        Notices.push_back(notice);
        Activated = std::move(activated);
    }
};

}  // namespace

// Stands in for the desktop's notification service on the test's session bus.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    static constexpr uint Id = 41;
    QStringList Received;  // "summary|body"
    QStringList Actions;
    bool IconSent = false;
    int Urgency = -1;
    int Timeout = -2;

signals:
    void ActionInvoked(uint id, const QString& action);

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int timeout) {
        Received.append(summary + u'|' + body);
        Actions = actions;
        IconSent = hints.contains(QStringLiteral("image-data"));
        Urgency = hints.value(QStringLiteral("urgency")).toInt();
        Timeout = timeout;
        return Id;
    }
};

class WholeRunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowRig> rig;
    std::shared_ptr<Gate> gate;
    Controls* w = nullptr;
    QLabel* line = nullptr;
    std::shared_ptr<RecordingNotifier> notifier;

    // Two pairs of nail salons, 4 each; the worker held at request `held`.
    void StartTwoPairs(int held, const QString& file = QStringLiteral("list.csv")) {
        gate = std::make_shared<Gate>();
        // Page requests come from the worker alone, so the count needs no lock.
        rig->Pages->OnFetch = [g = gate, held, requests = 0](const std::string&, PageKind) mutable {
            if (++requests == held) g->Wait();
        };
        ServeListing(*rig->Pages, 2, 4);
        ServeListing(*rig->Pages, 12, 4);
        rig->StartRun({1}, {2, 12}, file);
        QVERIFY(QTest::qWaitFor([this] { return gate->Reached(); }, 10000));
    }
    // Lets the run end and waits for the window to be idle.
    void Finish() {
        gate->Open();
        QVERIFY(rig->WaitForIdle());
    }

private slots:
    void init() {
        rig = std::make_unique<WindowRig>();
        w = &rig->Start();
        line = rig->Window->findChild<QLabel*>(QStringLiteral("lblWholeRun"));
        QVERIFY(line);
        notifier = std::make_shared<RecordingNotifier>();
        rig->Window->setNotifier(notifier);
    }
    void cleanup() {
        if (gate) gate->Open();  // a failed test must not leave the worker waiting
        rig.reset();
        gate.reset();
    }

    void TheLineShowsTheWholeRunBelowThePairsStatus() {
        // The line drops its parts as Wine's wider fonts leave it less room.
        KELMORA_LINUX_ONLY_CASE(
            "Wine's fonts are not the ones the window's size was designed with");
        QVERIFY(line->isHidden());
        const QSize idle = rig->Window->size();
        // Held in the first pair's second salon: no pair done, no estimate yet.
        StartTwoPairs(3);
        QTRY_VERIFY(line->isVisible());
        QTRY_VERIFY2(QRegularExpression(
                         QStringLiteral("^全体 0/2組・1件・経過 \\d+:\\d\\d:\\d\\d・残り 算出中$"))
                         .match(line->text())
                         .hasMatch(),
                     qPrintable(line->text()));
        QCOMPARE(rig->Window->size(), idle);  // the window keeps its size
        Finish();
        QVERIFY(line->isHidden());
        QVERIFY(line->text().isEmpty());

        // Held in the second pair's second salon: one pair done, five salons in the file.
        StartTwoPairs(8, QStringLiteral("second.csv"));
        QTRY_VERIFY2(
            QRegularExpression(
                QStringLiteral(
                    "^全体 1/2組・5件・経過 \\d+:\\d\\d:\\d\\d・残り約 \\d+:\\d\\d:\\d\\d$"))
                .match(line->text())
                .hasMatch(),
            qPrintable(line->text()));
        // Two listings and five salons read so far.
        QVERIFY2(line->toolTip().endsWith(QStringLiteral("読み込んだページ: 7")),
                 qPrintable(line->toolTip()));
        // The bar stands for the whole run: a pair and a quarter of two.
        QCOMPARE(w->prgBar->maximum(), 2 * MainWindow::StepsPerPair);
        QCOMPARE(w->prgBar->value(), MainWindow::StepsPerPair * 5 / 4);
        Finish();
    }

    void ATextTooWideForTheLineKeepsTheTimeLeft() {
        // A font too large for the whole text in the window's width.
        QFont large = line->font();
        large.setPixelSize(30);
        line->setFont(large);
        StartTwoPairs(8);
        QTRY_VERIFY2(QRegularExpression(QStringLiteral("^1/2組・5件・残り約 \\d+:\\d\\d:\\d\\d$"))
                         .match(line->text())
                         .hasMatch(),
                     qPrintable(line->text()));
        QVERIFY(line->toolTip().startsWith(QStringLiteral("全体 1/2組・5件・経過 ")));
        Finish();
    }

    void ARunEndingBehindOtherWindowsWaitsForTheUser_data() {
        QTest::addColumn<bool>("lengthy");
        QTest::addColumn<bool>("behind");
        QTest::addColumn<bool>("missing");  // a salon's page could not be read
        QTest::addColumn<bool>("notified");
        QTest::newRow("long, behind") << true << true << false << true;
        QTest::newRow("long, behind, pages missing") << true << true << true << true;
        QTest::newRow("long, in front") << true << false << false << false;
        QTest::newRow("short, behind") << false << true << false << false;
    }
    void ARunEndingBehindOtherWindowsWaitsForTheUser() {
        QFETCH(bool, lengthy);
        QFETCH(bool, behind);
        QFETCH(bool, missing);
        QFETCH(bool, notified);
        // The run's clock: a minute and a second passes at every look after the first.
        auto looks = std::make_shared<std::atomic<int>>(0);
        if (lengthy)
            rig->Window->setRunClock([looks] {
                return SteadyClock::now() +
                       std::chrono::seconds(61) * std::min(looks->fetch_add(1), 1000);
            });
        QWidget other;  // the window the user is typing in
        if (behind) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        } else {
            rig->Window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(rig->Window.get()));
        }
        bool boxOverItsWindow = false;
        rig->Ui.OnMessage = [&](const MessageRequest&) {
            boxOverItsWindow = rig->Window->isActiveWindow();
        };
        const std::vector<std::string> salons = ServeListing(*rig->Pages, 12, 4);
        if (missing) rig->Pages->Statuses[salons[0]] = 404;
        rig->StartRun({1}, {12});
        if (behind) {
            // The run has ended: its line is there, its box is not.
            QTRY_VERIFY(w->lblStatus->text().startsWith(QStringLiteral("前回の取得: ")));
            QTest::qWait(50);
            QVERIFY(rig->Ui.Messages.empty());
            QVERIFY(other.isActiveWindow());
        }
        QCOMPARE(notifier->Notices.size(), notified ? 1 : 0);
        if (notified) {
            const QString first =
                missing ? QStringLiteral("取得は終わりましたが、読み込めなかったページがあります。")
                        : QStringLiteral("店舗情報の取得が完了しました。");
            QCOMPARE(notifier->Notices[0].Body,
                     first +
                         QStringLiteral("\n保存したファイルには %1件の店舗情報があります。")
                             .arg(missing ? 3 : 4) +
                         (missing ? QStringLiteral("\n読み込めなかったページ: 1件") : QString()) +
                         QStringLiteral("\nlist.csv"));
            // Pages missing: the notice stays until dismissed.
            QCOMPARE(notifier->Notices[0].Lasting, missing);
            // Picking the notice brings the window forward, and its box opens there.
            notifier->Activated();
        } else if (behind) {
            rig->Window->activateWindow();
        }
        QVERIFY(rig->WaitForIdle());
        QCOMPARE(rig->Ui.Messages.size(), std::size_t{1});
        QVERIFY(boxOverItsWindow);
    }

    void TheSummaryIsTheRunsOwn() {
        // Five listings answer 503 (a cool-down before the sixth, and they stay
        // missing); the run's clock says it took 2 hours 5 minutes, and its end
        // box then stands unanswered for 3 hours more.
        for (int prefecture = 0; prefecture < 5; ++prefecture)
            rig->Pages->Statuses[ListingUrl(1, prefecture)] = 503;
        ServeListing(*rig->Pages, 5, 2);
        auto offset = std::make_shared<std::atomic<long long>>(0);
        rig->Window->setRunClock(
            [offset] { return SteadyClock::time_point{} + std::chrono::seconds(*offset); });
        rig->Pages->OnFetch = [offset](const std::string&, PageKind) {
            *offset = 2 * 3600 + 5 * 60;
        };
        QString endBox;
        rig->Ui.OnMessage = [&](const MessageRequest& request) {
            endBox = request.Text;
            *offset += 3 * 3600;
        };
        const QDateTime started = QDateTime::currentDateTime();
        rig->StartRun({1}, {0, 1, 2, 3, 4, 5});
        QVERIFY(rig->WaitForIdle());
        const QDateTime ended = started.addSecs(2 * 3600 + 5 * 60);

        QVERIFY2(endBox.contains(QStringLiteral("読み込めなかったページが 5件あります。")) &&
                     endBox.contains(QStringLiteral("サイトのメンテナンスで1回待機しました。")),
                 qPrintable(endBox));
        const QString line = w->lblStatus->text();
        const QString expected = QStringLiteral(
            "前回の取得: 完了・2件・読み込めなかったページ 5件・メンテナンスで1回待機・%1 "
            "終了（所要 2時間5分）");
        // The minute may turn while the test runs.
        QVERIFY2(line == expected.arg(ended.toString(QStringLiteral("H:mm"))) ||
                     line == expected.arg(ended.addSecs(60).toString(QStringLiteral("H:mm"))),
                 qPrintable(line));
    }

    void ALineTooLongShortensItsWordsBeforeItsCounts_data() {
        QTest::addColumn<QString>("room");  // the text whose width the label is given
        QTest::addColumn<QString>("shown");
        const QString whole = QStringLiteral(
            "前回の取得: 完了・27件（今回 5件追加）・読み込めなかったページ "
            "3件・メンテナンスで2回待機・14:05 終了（所要 3分12秒）");
        const QString first = QStringLiteral(
            "完了・27件（今回 5件追加）・読み込めなかったページ 3件・14:05 終了（所要 3分12秒）");
        const QString second = QStringLiteral("完了・27件（+5件）・未取得 3件・14:05 終了");
        QTest::newRow("room for all") << whole << whole;
        QTest::newRow("the words of rank 1 go") << first << first;
        QTest::newRow("then those of rank 2") << second << second;
        QTest::newRow("then the middle") << QStringLiteral("完了・27件（+5") << QString();
    }
    void ALineTooLongShortensItsWordsBeforeItsCounts() {
        QFETCH(QString, room);
        QFETCH(QString, shown);
        ElidingLabel label;
        label.setParts(
            lastRunLine({RunOutcome::PagesMissing, 27, 5, 3, 2,
                         QDateTime(QDate(2027, 1, 4), QTime(14, 5)), std::chrono::seconds(192)}));
        label.setContentsMargins(0, 0, 0, 0);
        label.resize(label.fontMetrics().horizontalAdvance(room), 20);
        if (shown.isEmpty()) {
            QVERIFY2(label.shownText().contains(u'…'), qPrintable(label.shownText()));
        } else {
            QCOMPARE(label.shownText(), shown);
        }
        // The whole line is the text, shown in the tooltip when cut.
        QVERIFY(label.text().startsWith(QStringLiteral("前回の取得: 完了・27件（今回 5件追加）")));
    }

    void TheDesktopNotifierCallsTheNotificationService() {
#ifdef _WIN32
        QSKIP("no session bus on Windows: the notifier shows a balloon in the notification area");
#else
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) QSKIP("no session bus");
        const QString name = QString::fromLatin1(NotificationsService);
        // Run by hand on the desktop's bus rather than the tests' own, a daemon may
        // answer (or be started) in the stand-in's place.
        if (bus.interface()->isServiceRegistered(name) ||
            bus.interface()->activatableServiceNames().value().contains(name))
            QSKIP("the session bus has a notification service of its own");
        // No service: nothing happens and nothing waits.
        DesktopNotifier().notify({QStringLiteral("ケルモラ"), QStringLiteral("なし")}, {});

        NotificationService service;
        QVERIFY(bus.registerObject(
            QString::fromLatin1(NotificationsPath), &service,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(name));
        DesktopNotifier notifier;
        bool activated = false;
        notifier.notify({QStringLiteral("ケルモラ"), QStringLiteral("完了"), true},
                        [&] { activated = true; });
        QTRY_COMPARE(service.Received, QStringList{QStringLiteral("ケルモラ|完了")});
        // The program's icon as image data, a lasting notice, the action that
        // brings the window forward.
        QVERIFY(service.IconSent);
        QCOMPARE(service.Timeout, 0);
        QCOMPARE(service.Urgency, 2);
        QCOMPARE(service.Actions, (QStringList{QStringLiteral("default"), QStringLiteral("表示")}));
        // Another notice's action is not ours.
        emit service.ActionInvoked(7, QStringLiteral("default"));
        QTest::qWait(50);
        QVERIFY(!activated);
        emit service.ActionInvoked(NotificationService::Id, QStringLiteral("default"));
        QTRY_VERIFY(activated);
        bus.unregisterService(name);
        bus.unregisterObject(QString::fromLatin1(NotificationsPath));
#endif
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::WholeRunTest)
#include "main_window_progress_test.moc"
