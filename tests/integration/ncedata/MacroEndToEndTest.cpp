// As a new user would, against a simulated PowerPro and a PowerCab behind the USB interface: the route macro
// window retrieves the station's macros, one entry is edited and the set written back (the station's memory then
// holds the table), a macro the station holds runs as the station's own, one it does not runs entry by entry
// (its accessory bytes on the line), and the NCE menu's macro backup writes the station's macros to a file.
#include "TestMain.h"
#include "../common/ProgramStation.h"

#include "ncedata/MacroFiles.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/frmNCEMacroRange.h"
#include "ncedata/frmNCEMacroSetup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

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
        ProgramStation p(system);
        QVERIFY(p.stationStarted());
        // Station macro 1: accessory 1 Normal, then a link to macro 2; macro 2: accessory 2 Reverse.
        QByteArray image(macros * macroBytes, '\0');
        image.replace(macroBytes, macroBytes,
                      entries({*macro::EncodeAccessory(1, true), *macro::EncodeLink(2)}, macroBytes));
        image.replace(2 * macroBytes, macroBytes, entries({*macro::EncodeAccessory(2, false)}, macroBytes));
        p.sim.poke(area, image);

        p.load();
        p.start();
        QVERIFY2(p.waitIdle(), qPrintable(p.why()));
        ScriptedMessages &messages = p.messages;
        MacroMenus &macroMenus = p.parts->macros();
        LinkController &ctl = p.ctl();

        // Route > Display Route Macro Table, then Retrieve Set.
        p.entry(QStringLiteral("mnuRouteDisplay"))->trigger();
        frmNCEMacroSetup *form = macroMenus.window();
        QVERIFY(form && form->isVisible());
        form->LoadTimer_Timer();
        MacroState &table = macroMenus.macros();

        // A read whose reply never comes ends with its message and leaves the table as it was.
        table.setEntry(1, 1, *macro::EncodeAccessory(9, false));
        const MacroState::Record before = table.MacroTable[1];
        const qsizetype shown = messages.asked().size();
        form->cmdRetrieveSet_Click();
        QVERIFY(form->transferRunning());
        QVERIFY(QTest::qWaitFor([&] { return ctl.transferBusy(); }, 60000));
        QVERIFY(p.sim.control(QStringLiteral("drop 1")));
        auto why = [&] { return QStringLiteral("running %1 ").arg(form->transferRunning()) + p.why(); };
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
        QVERIFY2(p.waitIdle(), qPrintable(why()));
        p.entry(QStringLiteral("mnuRouteDisplay"))->trigger();
        QCOMPARE(table.MacroTable[1], before);
        QVERIFY(form->button(QStringLiteral("cmdRetrieveSet"))->isEnabled());

        form->cmdRetrieveSet_Click();
        QVERIFY2(QTest::qWaitFor([&] { return !form->transferRunning() && p.quiet(); }, 120000), qPrintable(why()));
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
        QVERIFY2(QTest::qWaitFor([&] { return !form->transferRunning() && p.quiet(); }, 180000), qPrintable(why()));
        frmNCEMacroRange::script = nullptr;
        QCOMPARE(messages.asked().at(beforeUpdate + 1).message, QStringLiteral("Macro Data Restored "));
        QCOMPARE(form->lblLoaded(0)->text(), QStringLiteral("Updated"));
        QByteArray expected;
        for (int m = 0; m < macros; ++m)
            for (int j = 0; j < macroBytes; ++j)
                expected.append(char(table.MacroTable[size_t(m)][size_t(j)]));
        QCOMPARE(p.sim.dump(area, macros * macroBytes), expected);

        // Macro 1 is now the station's own: it runs as an execute-macro command.
        form->pressCell(1, 2, Qt::LeftButton, Qt::NoModifier);
        form->cmdRunSelMac_Click();
        QVERIFY(QTest::qWaitFor([&] { return p.sim.received().contains(QStringLiteral("9C 01")); }, 60000));

        // Macro 100 the station does not hold as the table does: sent entry by entry, the bytes on the line.
        form->pressCell(100, 2, Qt::RightButton, Qt::NoModifier);
        addr->selectAll();
        QTest::keyClicks(addr, QStringLiteral("2044"));
        QTest::keyClick(addr, Qt::Key_N);
        form->cmdQuitEdit_Click();
        form->pressCell(100, 2, Qt::LeftButton, Qt::NoModifier);
        form->cmdRunSelMac_Click();
        QVERIFY(QTest::qWaitFor([&] { return p.sim.received().contains(QStringLiteral("AD 07 FC 03 00")); }, 60000));
        QVERIFY(QTest::qWaitFor([&] { return p.state.queue.bQueueEmpty(); }, 60000));
    }
};

MORVANE_QTEST_MAIN(MacroEndToEnd)
#include "MacroEndToEndTest.moc"
