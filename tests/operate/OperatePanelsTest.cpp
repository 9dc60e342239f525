// The operate windows driven as a user would: buttons, keys, and what reaches the operate buffer.
#include "FakeOperateHost.h"
#include "operate/frmOperItem.h"
#include "platform/ScriptedMessages.h"

#include <QPointer>
#include <QTest>
#include <QToolButton>

class OperatePanelsTest : public QObject
{
    Q_OBJECT
private slots:
    void throttleButtonsAndKeysReachTheEntry()
    {
        FakeOperateHost host;
        ScriptedMessages messages;
        host.addLoco(0);
        QPointer<frmOperItem> w = new frmOperItem(host, messages);
        QVERIFY(w->load(QStringLiteral("L1")));
        w->setWindowTitle(QStringLiteral("Item #1 - Addr 3 - Test Loco"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));

        auto buttons = w->findChildren<QToolButton *>();
        QTest::mouseClick(buttons.first(), Qt::LeftButton);  // F0: press and release
        host.tickAll();
        QCOMPARE(host.entries[0].wire.size(), 1);
        QCOMPARE(host.entries[0].wire.last().toHex(' '), QByteArray("05 01 93 10 03 90 93"));

        QTest::keyClick(w, Qt::Key_I);  // one major step up
        host.tickAll();
        QCOMPARE(host.entries[0].wire.last().toHex(' '), QByteArray("05 01 a2 00 03 02 10"));

        QTest::keyClick(w, Qt::Key_X);  // stop
        QTRY_VERIFY([&] {
            host.tickAll();
            return !w->model().stopBusy();
        }());
        if (!qEnvironmentVariableIsEmpty("MORVANE_SHOTS"))
            w->grab().save(qEnvironmentVariable("MORVANE_SHOTS") + QStringLiteral("/throttle.png"));
        QTest::keyClick(w, Qt::Key_X);  // second press closes
        QTRY_VERIFY(w.isNull());
        QCOMPARE(host.slotMap, QStringLiteral("DDDDDDDD"));
        QVERIFY(messages.asked().isEmpty());
    }
};

QTEST_MAIN(OperatePanelsTest)
#include "OperatePanelsTest.moc"
