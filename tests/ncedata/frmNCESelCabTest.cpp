// The cab range window as the user types into it: corrections on key release and on leaving a box, Back Up's
// refusals with the corrected box selected, and Cancel's "00" answer even after a refusal.
#include "TestMain.h"
#include "ncedata/frmNCESelCab.h"

#include "platform/ScriptedMessages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class frmNCESelCabTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAreAcceptedAsEightCabs()
    {
        ScriptedMessages messages;
        frmNCESelCab dlg(messages);
        dlg.show();
        dlg.cmdCabSelOK_Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.firstCab(), QStringLiteral("02"));
        QCOMPARE(dlg.lastCab(), QStringLiteral("09"));
        QVERIFY(messages.asked().isEmpty());
    }

    void typingIsCorrectedAsKeysAreReleased()
    {
        ScriptedMessages messages;
        frmNCESelCab dlg(messages);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, 60000));
        QLineEdit *last = dlg.txtLastCab();
        last->setFocus();
        last->clear();
        QTest::keyClicks(last, QStringLiteral("9x9"));
        QCOMPARE(last->text(), QStringLiteral("63")); // the letter dropped, 99 above 63
        QLineEdit *first = dlg.txtFirstCab();
        first->setFocus();
        QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(first, Qt::Key_Backspace);
        QCOMPARE(first->text(), QStringLiteral("01")); // emptied: 01 as soon as the key is released
        QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(first, Qt::Key_7);
        last->setFocus(); // leaving the first box
        QCOMPARE(first->text(), QStringLiteral("07"));
    }

    void backUpRefusesAndCorrectsThenCancelAnswersNothing()
    {
        ScriptedMessages messages;
        frmNCESelCab dlg(messages);
        dlg.show();
        dlg.txtFirstCab()->setText(QStringLiteral("10"));
        dlg.txtLastCab()->setText(QStringLiteral("18"));
        dlg.cmdCabSelOK_Click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.txtLastCab()->text(), QStringLiteral("17")); // at once; the message once Back Up has returned
        QVERIFY(QTest::qWaitFor([&] { return !messages.asked().isEmpty(); }, 60000));
        QCoreApplication::processEvents();
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(messages.asked()[0].title, QStringLiteral("Entry Value Error"));
        QCOMPARE(messages.asked()[0].message,
                 QStringLiteral("Cannot select more than Eight  \r\n\r\n (8) NCE Cabs in backup set   "));
        QCOMPARE(dlg.txtLastCab()->text(), QStringLiteral("17"));
        QCOMPARE(dlg.txtLastCab()->selectedText(), QStringLiteral("17"));
        QCOMPARE(dlg.firstCab(), QStringLiteral("10"));
        dlg.cmdCabSelQuit_Click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.firstCab(), QStringLiteral("00"));
        QCOMPARE(dlg.lastCab(), QStringLiteral("00"));
    }
};

MORVANE_QTEST_MAIN(frmNCESelCabTest)
#include "frmNCESelCabTest.moc"
