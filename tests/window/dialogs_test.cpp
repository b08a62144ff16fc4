// The real dialog layer's message boxes: buttons, default button, topmost flag,
// icon and text as asked.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "dialogs.h"
#include "qt_translations.h"

namespace kel::test {

// Each private slot is a test, or the data for one, that Qt Test finds through the meta-object.
// The boxes are built but never run with exec(), so no test waits for a user.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before BoxIsBuiltAsAsked and runs that slot once for each row; a QFETCH
    // there must name a column added here, with the same type.
    void BoxIsBuiltAsAsked_data() {
        // The enums travel as int and are cast back when the request is built, so they need no
        // registration as Qt meta-types.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<bool>("topmost");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("defaultCaption");
        const QStringList yesNo{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")};
        QTest::newRow("question, Yes first") << int(MsgButtons::YesNo) << int(MsgAnswer::Yes)
                                             << true << yesNo << QStringLiteral("はい(&Y)");
        QTest::newRow("question, No first") << int(MsgButtons::YesNo) << int(MsgAnswer::No) << true
                                            << yesNo << QStringLiteral("いいえ(&N)");
        QTest::newRow("notice") << int(MsgButtons::Ok) << int(MsgAnswer::Ok) << false
                                << QStringList{QStringLiteral("OK")} << QStringLiteral("OK");
    }
    void BoxIsBuiltAsAsked() {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(bool, topmost);
        const MessageRequest request{QStringLiteral("一行目\r\n二行目"),
                                     QStringLiteral("確認"),
                                     MsgIcon::Question,
                                     MsgButtons(buttons),
                                     MsgAnswer(defaultButton),
                                     topmost};
        const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, request);

        QCOMPARE(box->text(), QStringLiteral("一行目\n二行目"));
        QCOMPARE(box->windowTitle(), QStringLiteral("確認"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost);
        QFETCH(QStringList, captions);
        QStringList shown;
        for (QAbstractButton* button : box->buttons()) shown.append(button->text());
        // Button order can follow the platform's style, so both lists are sorted and only the
        // captions themselves count.
        shown.sort();
        captions.sort();
        QCOMPARE(shown, captions);
        QTEST(box->defaultButton()->text(), "defaultCaption");
    }

    // The question about an existing file of ours, with the report button added:
    // each button answers as its text says, and a box closed otherwise goes back.
    void EachButtonGivesItsAnswer() {
        const MessageRequest request{QStringLiteral("本文"),
                                     QStringLiteral("上書き確認"),
                                     MsgIcon::Question,
                                     MsgButtons::ResumeOverwriteBack,
                                     MsgAnswer::Resume,
                                     true,
                                     true};
        const std::vector<std::pair<QString, MsgAnswer>> buttons{
            {QStringLiteral("続きから取得"), MsgAnswer::Resume},
            {QStringLiteral("上書き"), MsgAnswer::Overwrite},
            {QStringLiteral("戻る"), MsgAnswer::Back},
            {QStringLiteral("失敗一覧を開く"), MsgAnswer::OpenReport}};
        for (const auto& [text, answer] : buttons) {
            // A new box for each button, so that no click carries over from the round before.
            const std::unique_ptr<QMessageBox> box = MakeMessageBox(nullptr, request);
            // Three buttons from ResumeOverwriteBack and one for the report, which the request's
            // last true asks for.
            QCOMPARE(box->buttons().size(), 4);
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("続きから取得"));
            // click() acts at once, so the answer can be read without an event loop.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == text) button->click();
            QVERIFY2(AnswerOf(*box) == answer, qPrintable(text));
        }
        // Nothing is clicked: the answer falls to Back, not to the default button's Resume.
        const std::unique_ptr<QMessageBox> closed = MakeMessageBox(nullptr, request);
        QVERIFY(AnswerOf(*closed) == MsgAnswer::Back);
    }

    void BoxIsCentredOnItsWindow() {
        QWidget owner;
        owner.setGeometry(40, 30, 600, 400);
        owner.show();
        // The window's frame is reliable only once the window system has shown it, and the centre
        // is measured against that frame.
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const std::unique_ptr<QMessageBox> box =
            MakeMessageBox(&owner, {QStringLiteral("本文"), QStringLiteral("Error"),
                                    MsgIcon::Information, MsgButtons::Ok, MsgAnswer::Ok, true});
        // The Manhattan length adds the two offsets, so 1 px each way passes; whole-pixel centres
        // of odd and even sizes can differ by rounding.
        const QPoint offset = box->geometry().center() - owner.frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void QtOwnTextsFollowTheJapaneseLocale() {
        // Taken before the translations are loaded, so it serves as the text to compare with.
        const QString english = QCoreApplication::translate("QFileDialog", "File &name:");
        {
            // Lives in a block of its own: its end must take the translation out again, which the
            // last comparison checks.
            const QtTranslations translations(QLocale(QLocale::Japanese, QLocale::Japan));
            QVERIFY(translations.loaded());
            const QString japanese = QCoreApplication::translate("QFileDialog", "File &name:");
            QVERIFY2(japanese != english, qPrintable(japanese));
        }
        QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), english);
    }
};

}  // namespace kel::test

// Creates the QApplication that widgets need before the tests run.
QTEST_MAIN(kel::test::DialogsTest)
#include "dialogs_test.moc"
