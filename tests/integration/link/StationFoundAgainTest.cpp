// The whole program against a simulated station that is switched off and another kind switched on in its place on
// the same link: the command server finds the link again by itself, and the program takes the station for what it
// now is, from the moment it is connected again: the title, the system kind, and the memory map that Command
// Station Setup reads.
#include "TestMain.h"
#include "../common/ProgramStation.h"

#include "ncedata/StationSetupMenus.h"
#include "ncedata/frmNCECmndSetup.h"

#include <QPointer>
#include <QTest>

namespace {

constexpr int kWait = 180000;

} // namespace

class StationFoundAgain : public QObject
{
    Q_OBJECT

private slots:
    void theNewKindIsTakenAsSoonAsItIsConnected_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typeName"); // as the title names it
        QTest::addColumn<QString>("setupRead"); // the setup read's first address, on the new station's map
        QTest::addColumn<QString>("oldRead");   // and on the first station's
        QTest::newRow("SB5, then a PowerCab")
            << "sb5" << "powercab" << int(nce::SystemKind::PowerCab) << "PowerCab" << "B3 00 40" << "B3 00 30";
        QTest::newRow("PowerCab, then a PowerPro")
            << "powercab" << "powerpro" << int(nce::SystemKind::PowerPro) << "PowerPro" << "8F DC 00" << "B3 00 40";
    }
    void theNewKindIsTakenAsSoonAsItIsConnected()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(int, kind);
        QFETCH(QString, typeName);
        QFETCH(QString, setupRead);
        QFETCH(QString, oldRead);
        ProgramStation p(first);
        QVERIFY(p.stationStarted());
        p.load();
        p.start();
        QVERIFY2(p.waitIdle(), qPrintable(p.why()));

        // Every moment the program counts itself connected again, as the windows and menus see it.
        const QString title = QStringLiteral(" Morvane - %1 - ").arg(typeName);
        QStringList seen;
        bool lost = false;
        QObject::connect(&p.ctl(), &LinkController::linkChanged, &p.ctl(), [&] {
            const ConnectionState &ln = p.state.link();
            lost = lost || !ln.bConnected;
            if (lost && ln.bConnected && (int(ln.iSystemType) != kind || !p.ctl().state().caption.startsWith(title)))
                seen << QStringLiteral("kind %1 title '%2'").arg(int(ln.iSystemType)).arg(p.ctl().state().caption);
        });
        QVERIFY(p.sim.restartAs(then));
        QVERIFY(QTest::qWaitFor([&] { return lost; }, kWait));
        QVERIFY2(p.waitIdle(kWait), qPrintable(p.why()));
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QStringLiteral(", "))));
        QCOMPARE(int(p.state.link().iSystemType), kind);
        QVERIFY2(p.window->windowTitle().startsWith(title), qPrintable(p.window->windowTitle()));

        // NCE > Command Station Setup reads the new station's setup area.
        const qsizetype sent = p.sim.received().size();
        p.entry(QStringLiteral("mnuNCESetupCmnd"))->trigger();
        StationSetupMenus &setup = p.parts->stationSetup();
        QVERIFY2(QTest::qWaitFor([&] { return setup.setupWindow() && setup.setupWindow()->isVisible(); }, kWait),
                 qPrintable(p.why()));
        const QStringList read = p.sim.received().mid(sent);
        QVERIFY2(read.contains(setupRead) && !read.contains(oldRead), qPrintable(read.join(QStringLiteral(", "))));
        QPointer<frmNCECmndSetup> form = setup.setupWindow();
        form->cmdNCECmndQuit_Click();
        QVERIFY(QTest::qWaitFor([&] { return form.isNull() && p.idle(); }, kWait));
    }
};

MORVANE_QTEST_MAIN(StationFoundAgain)
#include "StationFoundAgainTest.moc"
