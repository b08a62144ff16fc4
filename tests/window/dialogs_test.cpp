// The real dialog layer's message boxes: buttons, default button, topmost flag,
// icon and text as asked.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "dialogs.h"

namespace kel::test {

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void BoxIsBuiltAsAsked_data() {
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
        shown.sort();
        captions.sort();
        QCOMPARE(shown, captions);
        QTEST(box->defaultButton()->text(), "defaultCaption");
    }
};

}  // namespace kel::test

QTEST_MAIN(kel::test::DialogsTest)
#include "dialogs_test.moc"
