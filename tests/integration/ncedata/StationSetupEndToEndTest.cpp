// As a user would, against a simulated PowerPro and a PowerCab behind the USB interface: NCE > Command Station
// Setup reads the station's setup area into the window, an edited clock is transferred and lands in the station's
// memory, and the window gives the polls and menus back; on the PowerPro a new baud rate restarts the station and
// the program finds it again at its new rate, and a factory reset with its code brings the factory setup back. A
// station that changes under the open window (another kind, or the same kind restarted with other memory) is
// written nothing, and the user is told why.
#include "TestMain.h"
#include "../common/ProgramStation.h"

#include "link/ConnectionWatch.h"
#include "ncedata/SetupNumberBox.h"
#include "ncedata/StationSetupMenus.h"
#include "ncedata/frmNCECmndSetup.h"
#include "ncedata/frmNCESysReset.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The pauses after a reset command stay as they are: the server sends it on a later tick of its own, and the
// link must not be dropped before it has gone out.
SetupDelays quick()
{
    SetupDelays d;
    d.afterDisconnect = d.beforeClose = d.cancelHide = d.beforeCode = d.afterHardDisconnect = d.afterHardConnect =
        std::chrono::milliseconds(50);
    return d;
}

// The program with the quick pauses, started and connected to the station.
void start(ProgramStation &p)
{
    p.load();
    p.parts->stationSetup().setDelays(quick());
    p.start();
}

// NCE > Command Station Setup, and the window it opens once the area has been read.
frmNCECmndSetup *openSetup(ProgramStation &p)
{
    p.entry(QStringLiteral("mnuNCESetupCmnd"))->trigger();
    StationSetupMenus &setup = p.parts->stationSetup();
    if (!QTest::qWaitFor([&] { return setup.setupWindow() && setup.setupWindow()->isVisible(); }, 60000))
        return nullptr;
    return setup.setupWindow();
}

void type(QWidget *form, const char *name, const QString &text)
{
    auto *box = form->findChild<SetupNumberBox *>(QLatin1String(name));
    QVERIFY2(box, name);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    box->leaveCheck();
}

} // namespace

class StationSetupEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void readEditAndTransfer_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<uint>("hourAt");
        QTest::addColumn<uint>("stoppedAt");
        QTest::newRow("PowerPro") << "powerpro" << 0xDC03u << 0xDC0Du;
        QTest::newRow("PowerCab") << "powercab" << 0x0044u << 0x0050u;
    }
    void readEditAndTransfer()
    {
        QFETCH(QString, system);
        QFETCH(uint, hourAt);
        QFETCH(uint, stoppedAt);
        ProgramStation p(system);
        QVERIFY(p.stationStarted());
        start(p);
        QVERIFY2(p.waitIdle(), qPrintable(p.why()));

        QPointer<frmNCECmndSetup> form = openSetup(p);
        QVERIFY2(form, qPrintable(p.why()));
        // The factory clock: ratio 4, 12:00 in 12-hour mode; polls off and the NCE menu locked while it is open.
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("txtClockRatio"))->text(), QStringLiteral("04"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("txtClockHour"))->text(), QStringLiteral("12"));
        QVERIFY(!p.window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(p.state.link().bPollSuspended);

        // 15:20 in 12-hour mode and the clock stopped.
        type(form, "txtClockHour", QStringLiteral("15"));
        type(form, "txtClockMinute", QStringLiteral("20"));
        form->findChild<QRadioButton *>(QStringLiteral("optClockRun_0"))->setChecked(true);
        form->cmdNCECmndOK_Click();
        QVERIFY(QTest::qWaitFor([&] { return form.isNull(); }, 60000));
        QVERIFY2(QTest::qWaitFor([&] { return p.sim.dump(hourAt, 3) == QByteArray("\x14\x03\x50", 3); }, 60000),
                 p.sim.dump(hourAt, 3).toHex().constData());
        QVERIFY(QTest::qWaitFor([&] { return p.sim.dump(stoppedAt, 1) == QByteArray(1, '\x01'); }, 60000));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 120000), qPrintable(p.why()));
        QVERIFY(!p.state.link().bPollSuspended);

        // Read again: the window shows what was written.
        form = openSetup(p);
        QVERIFY(form);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("txtClockHour"))->text(), QStringLiteral("15"));
        QVERIFY(form->findChild<QRadioButton *>(QStringLiteral("optClockRun_0"))->isChecked());
        form->cmdNCECmndQuit_Click();
        QVERIFY(QTest::qWaitFor([&] { return form.isNull() && p.idle(); }, 60000));
    }

    void aStationChangedUnderTheWindowIsWrittenNothing_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("kind"); // what the program finds the second station to be
        QTest::addColumn<QString>("told");
        QTest::newRow("SB5, then a PowerCab") << "sb5" << "powercab" << int(nce::SystemKind::PowerCab)
                                              << ConnectionWatch::StationChangedNotWritten;
        QTest::newRow("PowerCab, restarted with other values") << "powercab" << "powercab"
                                                               << int(nce::SystemKind::PowerCab)
                                                               << ConnectionWatch::ConnectionLostNotWritten;
    }
    void aStationChangedUnderTheWindowIsWrittenNothing()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(int, kind);
        QFETCH(QString, told);
        ProgramStation p(first);
        QVERIFY(p.stationStarted());
        start(p);
        QVERIFY2(p.waitIdle(), qPrintable(p.why()));
        QPointer<frmNCECmndSetup> form = openSetup(p);
        QVERIFY2(form, qPrintable(p.why()));
        type(form, "txtPkts_0", QStringLiteral("7"));

        QVERIFY(p.sim.restartAs(then));
        // The new station's own packet counts (a PowerCab's at 004C-004F and 0054), unlike the window's.
        p.sim.poke(0x004C, QByteArray::fromHex("09090909"));
        p.sim.poke(0x0054, QByteArray::fromHex("09"));
        QVERIFY(QTest::qWaitFor([&] { return !p.state.link().bConnected; }, 180000));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return p.state.link().bConnected && p.state.link().bSystemFound &&
                                int(p.state.link().iSystemType) == kind;
                     },
                     180000),
                 qPrintable(p.why()));
        const QByteArray before = p.sim.dump(0x0030, 48);
        const qsizetype sent = p.sim.received().size();
        const qsizetype shown = p.messages.asked().size();

        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cmdNCECmndOK")), Qt::LeftButton);
        QCOMPARE(p.messages.asked().size(), shown + 1);
        QCOMPARE(p.messages.asked().last().title, QStringLiteral("Connection Error"));
        QCOMPARE(p.messages.asked().last().message, told);
        // The window stays with the user's value; Cancel gives the polls and menus back.
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("txtPkts_0"))->text(), QStringLiteral("007"));
        form->findChild<QPushButton *>(QStringLiteral("cmdNCECmndQuit"))->click();
        QVERIFY(QTest::qWaitFor([&] { return form.isNull(); }, 60000));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 180000), qPrintable(p.why()));

        QCOMPARE(p.sim.dump(0x0030, 48).toHex(' '), before.toHex(' '));
        for (const QString &line : p.sim.received().mid(sent))
            QVERIFY2(!line.startsWith(QLatin1String("B4")), qPrintable(line));
    }

    void powerProBaudRateAndFactoryReset()
    {
        ProgramStation p(QStringLiteral("powerpro"));
        QVERIFY(p.stationStarted());
        start(p);
        QVERIFY2(p.waitIdle(), qPrintable(p.why()));

        // 19200 chosen and confirmed: the station restarts at it and the program finds it there.
        QPointer<frmNCECmndSetup> form = openSetup(p);
        QVERIFY(form);
        form->findChild<QRadioButton *>(QStringLiteral("optBaudRate_1"))->setChecked(true);
        p.messages.answer(Msg::Yes);
        form->cmdNCECmndOK_Click();
        QVERIFY(QTest::qWaitFor([&] { return form.isNull(); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return p.sim.state().contains(QStringLiteral("baud 19200")); }, 60000));
        QVERIFY(p.sim.state().contains(QStringLiteral("resets soft 1 hard 0")));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 240000), qPrintable(p.why()));
        QCOMPARE(p.settings.GetSetting(QStringLiteral("Start"), QStringLiteral("Rate")), QStringLiteral("19200"));

        // A factory reset with its code: the station's setup returns to the factory's, 9600 baud included.
        p.sim.poke(0xDC07, QByteArray(1, '\x09'));
        form = openSetup(p);
        QVERIFY(form);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("txtPkts_4"))->text(), QStringLiteral("009"));
        p.messages.answer(Msg::Yes);
        form->cmdSysReset_Click();
        QVERIFY(QTest::qWaitFor([&] { return p.parts->stationSetup().codeWindow() != nullptr; }, 60000));
        QPointer<frmNCESysReset> code = p.parts->stationSetup().codeWindow();
        code->findChild<QLineEdit *>(QStringLiteral("txtConfirm"))->setText(code->code());
        code->cmdResetOK_Click();
        QVERIFY(QTest::qWaitFor([&] { return code.isNull(); }, 60000));
        QVERIFY(p.sim.state().contains(QStringLiteral("resets soft 1 hard 1")));
        QCOMPARE(p.sim.dump(0xDC07, 1), QByteArray(1, '\x04'));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 240000), qPrintable(p.why()));
        QVERIFY(p.sim.state().contains(QStringLiteral("baud 9600")));
    }
};

MORVANE_QTEST_MAIN(StationSetupEndToEnd)
#include "StationSetupEndToEndTest.moc"
