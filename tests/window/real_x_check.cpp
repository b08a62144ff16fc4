// Under a real X server with a window manager, at scale factor 2 and with an
// 18 pt application font (real_x_check.sh sets them up): the main window and
// the save dialog fit the screen, no caption of the main window is cut, and the
// save dialog shows its buttons, its file-type row and Japanese file types.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "save_dialog.h"
#include "support/sample_portal.h"
#include "window_rig.h"

namespace kel::test {

namespace {

QString Describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// `widget` lies whole within `room` (global coordinates).
void VerifyInside(const QWidget* widget, const QRect& room, const char* what) {
    const QRect frame = widget->isWindow()
                            ? widget->frameGeometry()
                            : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    QVERIFY2(room.contains(frame), qPrintable(QString::fromLatin1(what) + u' ' + Describe(frame) +
                                              QStringLiteral(" not within ") + Describe(room)));
}

}  // namespace

class RealXCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowRig> rig;

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X server (run by real_x_check.sh)");
        QFont large = QApplication::font();
        large.setPointSize(18);
        QApplication::setFont(large);
        rig = std::make_unique<WindowRig>();
        rig->Start();
        // Let the window manager place and frame it.
        QVERIFY(QTest::qWaitForWindowExposed(rig->Window.get()));
        QTest::qWait(500);
    }
    void cleanupTestCase() { rig.reset(); }

    void TheMainWindowFitsTheScreenWithEveryCaptionWhole() {
        const QRect room = rig->Window->screen()->availableGeometry();
        VerifyInside(rig->Window.get(), room, "main window");
        QVERIFY2(CutCaptions(rig->Window.get()).isEmpty(),
                 qPrintable(CutCaptions(rig->Window.get()).join(u',')));
    }

    // A start-up problem's box opens over the middle of the window, not where
    // the window was before the window manager placed it.
    void AStartUpBoxIsCentredOnTheWindow() {
        WindowRig broken;
        broken.Paths.DatabaseFile = broken.File("db/kel_data.db");  // missing
        QPoint boxCentre;
        broken.Ui.OnMessage = [&](const MessageRequest& request) {
            boxCentre = MakeMessageBox(broken.Window.get(), request)->geometry().center();
        };
        broken.Start();
        // The check runs at the first paint, which a loaded machine may delay.
        QTRY_COMPARE_WITH_TIMEOUT(broken.Ui.Messages.size(), std::size_t{1}, 10000);
        const QPoint offset = boxCentre - broken.Window->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void TheSaveDialogFitsTheScreenInJapanese() {
        TempDir folder;
        std::filesystem::create_directory(folder.File("前回の一覧"));
        WriteFile(folder.File("店舗一覧.csv"), std::string(2048, 'x'));
        const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(
            rig->Window.get(), {QStringLiteral("取得情報の保存先を指定してください"),
                                {QStringLiteral("CSV（Shift-JIS・Excel向け） (*.csv)"),
                                 QStringLiteral("CSV（UTF-8・全文字保持） (*.csv)")},
                                QStringLiteral("美容サロン一覧.csv"),
                                QString::fromStdString(folder.Path()),
                                {}});
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::qWait(500);
        const QRect room = dialog->screen()->availableGeometry();
        VerifyInside(dialog.get(), room, "save dialog");
        const QRect inside = dialog->frameGeometry();
        for (QAbstractButton* button :
             dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->buttons())
            VerifyInside(button, inside, qPrintable(button->text()));
        VerifyInside(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")), inside,
                     "file type row");

        auto* model = dialog->findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        const QModelIndex entry = model->index(QString::fromStdString(folder.File("前回の一覧")));
        QTRY_COMPARE(model->type(entry), QStringLiteral("フォルダー"));
        dialog->close();
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::RealXCheck)
#include "real_x_check.moc"
