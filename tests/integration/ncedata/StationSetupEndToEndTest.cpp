// As a user would, against a simulated PowerPro and a PowerCab behind the USB interface: NCE > Command Station
// Setup reads the station's setup area into the window, an edited clock is transferred and lands in the station's
// memory, and the window gives the polls and menus back; on the PowerPro a new baud rate restarts the station and
// the program finds it again at its new rate, and a factory reset with its code brings the factory setup back.
#include "backup/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "ncedata/SetupNumberBox.h"
#include "ncedata/StationSetupMenus.h"
#include "ncedata/frmNCECmndSetup.h"
#include "ncedata/frmNCESysReset.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/SimControl.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Sim
{
public:
    bool start(const QString &system, const QString &pty)
    {
        m_proc.start(qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/ncesim"),
                     {QStringLiteral("--system"), system, QStringLiteral("--link"), pty});
        return m_proc.waitForStarted(5000) && QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 10000);
    }
    ~Sim()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.write("quit\n");
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }
    QByteArray dump(std::uint32_t at, int length) { return m_control.dump(at, length); }
    void poke(std::uint32_t at, const QByteArray &bytes) { m_control.poke(at, bytes); }
    QStringList state() { return m_control.request(QStringLiteral("state")).lines; }

private:
    QProcess m_proc;
    SimControl m_control{m_proc};
};

// The pauses after a reset command stay as they are: the server sends it on a later tick of its own, and the
// link must not be dropped before it has gone out.
SetupDelays quick()
{
    SetupDelays d;
    d.afterDisconnect = d.beforeClose = d.cancelHide = d.beforeCode = d.afterHardDisconnect = d.afterHardConnect =
        std::chrono::milliseconds(50);
    return d;
}

struct Program {
    explicit Program(const QString &pty)
    {
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.Sync();
        window = std::make_unique<frmMorvane>(state, settings);
        window->setMessageService(&messages);
        link = std::make_unique<LinkAttach>(*window, state, settings);
        setup = std::make_unique<StationSetupMenus>(*window, state, *link);
        setup->setDelays(quick());
        frmMorvane::StartOptions options;
        options.showSplash = false;
        window->Form_Load(options);
        window->show();
        link->start();
    }
    ~Program()
    {
        setup.reset();
        link.reset();
        window.reset();
    }
    LinkController &ctl() { return link->session().link(); }
    bool idle()
    {
        return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
               !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
               !ctl().transferBusy() && state.queue.bQueueEmpty() && window->itemEnabled(QStringLiteral("mnuNCE")) &&
               !frmWaitNCEData::find(*window);
    }
    QString why()
    {
        return QStringLiteral("connected %1 found %2 rescan %3 scans %4 busy %5 boxes %6")
            .arg(state.link().bConnected)
            .arg(state.link().bSystemFound)
            .arg(state.link().bNCECabRescan)
            .arg(state.transfers().bNCECabs)
            .arg(ctl().transferBusy())
            .arg(messages.titles().join(QLatin1Char(',')));
    }
    // NCE > Command Station Setup, and the window it opens once the area has been read.
    frmNCECmndSetup *openSetup()
    {
        window->action(QStringLiteral("mnuNCESetupCmnd"))->trigger();
        if (!QTest::qWaitFor([&] { return setup->setupWindow() && setup->setupWindow()->isVisible(); }, 60000))
            return nullptr;
        return setup->setupWindow();
    }

    Settings settings;
    MorvaneState state;
    ScriptedMessages messages;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<LinkAttach> link;
    std::unique_ptr<StationSetupMenus> setup;
};

void type(QWidget *form, const char *name, const QString &text)
{
    auto *box = form->findChild<SetupNumberBox *>(QLatin1String(name));
    QVERIFY2(box, name);
    box->setText(text);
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
        QTemporaryDir dir;
        Sim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty));
        Program p(pty);
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 180000), qPrintable(p.why()));

        QPointer<frmNCECmndSetup> form = p.openSetup();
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
        QVERIFY2(QTest::qWaitFor([&] { return sim.dump(hourAt, 3) == QByteArray("\x14\x03\x50", 3); }, 60000),
                 sim.dump(hourAt, 3).toHex().constData());
        QVERIFY(QTest::qWaitFor([&] { return sim.dump(stoppedAt, 1) == QByteArray(1, '\x01'); }, 60000));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 120000), qPrintable(p.why()));
        QVERIFY(!p.state.link().bPollSuspended);

        // Read again: the window shows what was written.
        form = p.openSetup();
        QVERIFY(form);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("txtClockHour"))->text(), QStringLiteral("15"));
        QVERIFY(form->findChild<QRadioButton *>(QStringLiteral("optClockRun_0"))->isChecked());
        form->cmdNCECmndQuit_Click();
        QVERIFY(QTest::qWaitFor([&] { return form.isNull() && p.idle(); }, 60000));
    }

    void powerProBaudRateAndFactoryReset()
    {
        QTemporaryDir dir;
        Sim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(QStringLiteral("powerpro"), pty));
        Program p(pty);
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 180000), qPrintable(p.why()));

        // 19200 chosen and confirmed: the station restarts at it and the program finds it there.
        QPointer<frmNCECmndSetup> form = p.openSetup();
        QVERIFY(form);
        form->findChild<QRadioButton *>(QStringLiteral("optBaudRate_1"))->setChecked(true);
        p.messages.answer(Msg::Yes);
        form->cmdNCECmndOK_Click();
        QVERIFY(QTest::qWaitFor([&] { return form.isNull(); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return sim.state().contains(QStringLiteral("baud 19200")); }, 30000));
        QVERIFY(sim.state().contains(QStringLiteral("resets soft 1 hard 0")));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 240000), qPrintable(p.why()));
        QCOMPARE(p.settings.GetSetting(QStringLiteral("Start"), QStringLiteral("Rate")), QStringLiteral("19200"));

        // A factory reset with its code: the station's setup returns to the factory's, 9600 baud included.
        sim.poke(0xDC07, QByteArray(1, '\x09'));
        form = p.openSetup();
        QVERIFY(form);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("txtPkts_4"))->text(), QStringLiteral("009"));
        p.messages.answer(Msg::Yes);
        form->cmdSysReset_Click();
        QVERIFY(QTest::qWaitFor([&] { return p.setup->codeWindow() != nullptr; }, 30000));
        QPointer<frmNCESysReset> code = p.setup->codeWindow();
        code->findChild<QLineEdit *>(QStringLiteral("txtConfirm"))->setText(code->code());
        code->cmdResetOK_Click();
        QVERIFY(QTest::qWaitFor([&] { return code.isNull(); }, 30000));
        QVERIFY(sim.state().contains(QStringLiteral("resets soft 1 hard 1")));
        QCOMPARE(sim.dump(0xDC07, 1), QByteArray(1, '\x04'));
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 240000), qPrintable(p.why()));
        QVERIFY(sim.state().contains(QStringLiteral("baud 9600")));
    }
};

QTEST_MAIN(StationSetupEndToEnd)
#include "StationSetupEndToEndTest.moc"
