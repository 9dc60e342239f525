// As a new user would, against a simulated PowerPro and a PowerCab behind the USB interface: the route macro
// window retrieves the station's macros, one entry is edited and the set written back (the station's memory then
// holds the table), a macro the station holds runs as the station's own, one it does not runs entry by entry
// (its accessory bytes on the line), and the NCE menu's macro backup writes the station's macros to a file.
#include "backup/FileDialogs.h"
#include "backup/ScriptedFileChooser.h"
#include "backup/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/frmNCEMacroRange.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "operate/OperateAttachment.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/SimControl.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Sim
{
public:
    bool start(const QString &system, const QString &pty, const QString &log)
    {
        m_proc.start(qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/ncesim"),
                     {QStringLiteral("--system"), system, QStringLiteral("--link"), pty, QStringLiteral("--log"), log});
        m_log = log;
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
    bool control(const QString &line) { return m_control.request(line).ok; }
    // Commands received from `from` on (lines of the log).
    QStringList received() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_proc;
    SimControl m_control{m_proc};
    QString m_log;
};

QByteArray entries(std::initializer_list<MacroEntryBytes> list, int size)
{
    QByteArray b;
    for (const MacroEntryBytes &e : list)
        b.append(char(e.t)).append(char(e.u));
    b.resize(size, '\0');
    return b;
}

} // namespace

class MacroEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void retrieveEditWriteBackAndRun_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<uint>("area");
        QTest::addColumn<int>("macroBytes");
        QTest::addColumn<int>("macros");
        QTest::newRow("PowerPro") << "powerpro" << 0xC800u << 20 << 64;
        QTest::newRow("PowerCab") << "powercab" << 0x0E00u << 16 << 16;
    }

    void retrieveEditWriteBackAndRun()
    {
        QFETCH(QString, system);
        QFETCH(uint, area);
        QFETCH(int, macroBytes);
        QFETCH(int, macros);
        QTemporaryDir dir;
        Sim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty, dir.filePath(QStringLiteral("received.log"))));
        // Station macro 1: accessory 1 Normal, then a link to macro 2; macro 2: accessory 2 Reverse.
        QByteArray image(macros * macroBytes, '\0');
        image.replace(macroBytes, macroBytes,
                      entries({*macro::EncodeAccessory(1, true), *macro::EncodeLink(2)}, macroBytes));
        image.replace(2 * macroBytes, macroBytes, entries({*macro::EncodeAccessory(2, false)}, macroBytes));
        sim.poke(area, image);

        Settings settings;
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.Sync();
        MorvaneState state;
        auto window = std::make_unique<frmMorvane>(state, settings);
        ScriptedMessages messages;
        window->setMessageService(&messages);
        ScriptedFileChooser files;
        FileDialogs::install(*window, &files);
        auto link = std::make_unique<LinkAttach>(*window, state, settings);
        auto items = std::make_unique<ItemListAttachment>(*window, state, settings);
        auto operate = std::make_unique<OperateAttachment>(*window, state, *items);
        auto macroMenus = std::make_unique<MacroMenus>(*window, state, *link, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        window->Form_Load(options);
        window->show();
        link->start();
        LinkController &ctl = link->session().link();
        auto idle = [&] {
            return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
                   !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
                   !ctl.transferBusy() && state.queue.bQueueEmpty();
        };
        QVERIFY2(QTest::qWaitFor(idle, 180000), qPrintable(messages.titles().join(QLatin1Char(','))));

        // Route > Display Route Macro Table, then Retrieve Set.
        window->action(QStringLiteral("mnuRouteDisplay"))->trigger();
        frmNCEMacroSetup *form = macroMenus->window();
        QVERIFY(form && form->isVisible());
        form->LoadTimer_Timer();
        MacroState &table = macroMenus->macros();

        // A read whose reply never comes ends with its message and leaves the table as it was.
        table.setEntry(1, 1, *macro::EncodeAccessory(9, false));
        const MacroState::Record before = table.MacroTable[1];
        const qsizetype shown = messages.asked().size();
        form->cmdRetrieveSet_Click();
        QVERIFY(form->transferRunning());
        QVERIFY(QTest::qWaitFor([&] { return ctl.transferBusy(); }, 60000));
        QVERIFY(sim.control(QStringLiteral("drop 1")));
        auto why = [&] {
            return QStringLiteral("running %1 busy %2 connected %3 rescan %4 scans %5 read %6 queue %7 messages %8")
                .arg(form->transferRunning())
                .arg(ctl.transferBusy())
                .arg(state.link().bConnected)
                .arg(state.link().bNCECabRescan)
                .arg(state.transfers().bNCECabs)
                .arg(state.transfers().bCabDataRead)
                .arg(state.queue.bQueueEmpty())
                .arg(messages.titles().join(QLatin1Char(',')));
        };
        QVERIFY2(QTest::qWaitFor([&] { return !form->transferRunning() && !ctl.transferBusy(); }, 120000),
                 qPrintable(why()));
        QVERIFY(messages.asked().size() > shown);
        QCOMPARE(messages.asked().at(shown).title, QStringLiteral("Data Transfer Error"));
        QCOMPARE(table.MacroTable[1], before);
        QCOMPARE(table.MacroSetRead, 0);
        QVERIFY(form->button(QStringLiteral("cmdLoadFile"))->isEnabled());
        // A station that stopped answering is connected anew once the window is closed (no new connection starts
        // while it is open); the table is still there when it is opened again.
        form->cmdMacroQuit_Click();
        QVERIFY2(QTest::qWaitFor(idle, 180000), qPrintable(why()));
        window->action(QStringLiteral("mnuRouteDisplay"))->trigger();
        QCOMPARE(table.MacroTable[1], before);
        QVERIFY(form->button(QStringLiteral("cmdRetrieveSet"))->isEnabled());

        form->cmdRetrieveSet_Click();
        QVERIFY(QTest::qWaitFor([&] { return !form->transferRunning() && idle(); }, 120000));
        QCOMPARE(table.MacroSetRead & 1, 1);
        QCOMPARE(form->fxgMacros()->item(1, 2)->text(), QStringLiteral("0001 N"));
        QCOMPARE(form->fxgMacros()->item(1, 3)->text(), QStringLiteral("> 002"));

        // The user types 0005 R into entry 3 of macro 1 and writes the set back.
        form->pressCell(1, 4, Qt::RightButton, Qt::NoModifier);
        QLineEdit *addr = form->txtSetAddr();
        addr->selectAll();
        QTest::keyClicks(addr, QStringLiteral("5"));
        QTest::keyClick(addr, Qt::Key_R);
        QCOMPARE(table.entry(1, 3), *macro::EncodeAccessory(5, false));
        form->cmdQuitEdit_Click();
        frmNCEMacroRange::script = [](frmNCEMacroRange::Mode, int) {
            return std::optional<frmNCEMacroRange::Choice>({0, MacroFileKind::SmallBackup});
        };
        messages.answer(Msg::Yes);
        const qsizetype beforeUpdate = messages.asked().size();
        form->cmdUpdateSet_Click();
        QVERIFY(QTest::qWaitFor([&] { return !form->transferRunning() && idle() && !frmWaitNCEData::find(*window); },
                                180000));
        frmNCEMacroRange::script = nullptr;
        QCOMPARE(messages.asked().at(beforeUpdate + 1).message, QStringLiteral("Macro Data Restored "));
        QCOMPARE(form->lblLoaded(0)->text(), QStringLiteral("Updated"));
        QByteArray expected;
        for (int m = 0; m < macros; ++m)
            for (int j = 0; j < macroBytes; ++j)
                expected.append(char(table.MacroTable[size_t(m)][size_t(j)]));
        QCOMPARE(sim.dump(area, macros * macroBytes), expected);

        // Macro 1 is now the station's own: it runs as an execute-macro command.
        form->pressCell(1, 2, Qt::LeftButton, Qt::NoModifier);
        form->cmdRunSelMac_Click();
        QVERIFY(QTest::qWaitFor([&] { return sim.received().contains(QStringLiteral("9C 01")); }, 60000));

        // Macro 100 the station does not hold as the table does: sent entry by entry, the bytes on the line.
        form->pressCell(100, 2, Qt::RightButton, Qt::NoModifier);
        addr->selectAll();
        QTest::keyClicks(addr, QStringLiteral("2044"));
        QTest::keyClick(addr, Qt::Key_N);
        form->cmdQuitEdit_Click();
        form->pressCell(100, 2, Qt::LeftButton, Qt::NoModifier);
        form->cmdRunSelMac_Click();
        QVERIFY(QTest::qWaitFor([&] { return sim.received().contains(QStringLiteral("AD 07 FC 03 00")); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return state.queue.bQueueEmpty(); }, 60000));

        macroMenus.reset();
        operate.reset();
        items.reset();
        link.reset();
        window.reset();
    }
};

QTEST_MAIN(MacroEndToEnd)
#include "MacroEndToEndTest.moc"
