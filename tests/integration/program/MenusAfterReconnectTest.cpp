// The whole program against a simulated station, as the user drives it: a station that stops answering and is
// connected again from the Diagnostics menu leaves every menu title, entry and toolbar button as the first
// connection left it; a restore refused because the station changed under its question leaves every NCE entry to
// be used once the new station is connected; and after an emergency stop and Resume on each kind of system, Item >
// Operate opens the highlighted item's panel and Item > Edit CVs its editor.
#include "TestMain.h"
#include "app/ProgramParts.h"
#include "core/MainMenuTable.h"
#include "core/MorvaneState.h"
#include "core/UserAlertModel.h"
#include "core/frmUserAlert.h"
#include "core/frmMorvane.h"
#include "items/ItemFormat.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/Sim.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr int kReconnectWait = 180000;

struct ReconnectProgram {
    QTemporaryDir dir;
    std::unique_ptr<Sim> sim;
    Settings settings;
    MorvaneState state;
    ScriptedMessages messages;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<ProgramParts> parts;

    bool start(const QString &system)
    {
        const QString pty = dir.filePath(QStringLiteral("pty"));
        sim = std::make_unique<Sim>(system, pty, dir.filePath(QStringLiteral("received.log")));
        if (!sim->started())
            return false;
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.Sync();
        const QString list = dir.filePath(QStringLiteral("Layout.itl"));
        if (!QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list))
            return false;
        window = std::make_unique<frmMorvane>(state, settings);
        window->setMessageService(&messages);
        parts = std::make_unique<ProgramParts>(*window, state, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.arguments = {list};
        options.helpDir = QStringLiteral(MORVANE_DATA_DIR "/help");
        options.startLink = [this] { parts->startLink(); };
        window->Form_Load(options);
        window->show();
        parts->start();
        return true;
    }
    ~ReconnectProgram()
    {
        parts.reset();
        window.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::processEvents();
    }

    LinkController &link() { return parts->link().session().link(); }
    ItemListController &list() { return parts->itemList().controller(); }

    // Connected, the start-up reads and a cab scan done, no transfer running.
    bool idle()
    {
        return state.link().bConnected && state.startup().bStartupDone && !state.link().bNCECabRescan &&
               !state.transfers().bNCECabs && state.transfers().bCabDataRead && !link().transferBusy();
    }

    // Waits for two more ends of the link's cycle, so that what an idle cycle switches has been switched.
    bool settled()
    {
        QSignalSpy cycles(&link(), &LinkController::linkChanged);
        return QTest::qWaitFor([&] { return cycles.size() >= 2 && idle(); }, kReconnectWait);
    }

    // Every menu title and entry, and every toolbar button, with its enabled state.
    QStringList menuState() const
    {
        QStringList s;
        for (const MainMenuTable::TopMenu &m : MainMenuTable::topMenus())
            s << QStringLiteral("%1=%2").arg(QLatin1String(m.name)).arg(window->itemEnabled(QLatin1String(m.name)));
        for (const MainMenuTable::MenuEntry &e : MainMenuTable::menuEntries())
            if (QLatin1String(e.name) != QLatin1String("-"))
                s << QStringLiteral("%1=%2").arg(QLatin1String(e.name)).arg(window->itemEnabled(QLatin1String(e.name)));
        for (const MainMenuTable::ToolbarButton &b : MainMenuTable::toolbarButtons())
            s << QStringLiteral("button:%1=%2")
                     .arg(QLatin1String(b.key))
                     .arg(window->buttonEnabled(QLatin1String(b.key)));
        return s;
    }

    // The first row whose type column reads `type` ("Loco", "Access'y"), made current as a click makes it.
    int pickRow(const QString &type)
    {
        for (int r = 1; r <= list().shownRows(); ++r) {
            if (!list().rowText(r, ItemFormat::Type).startsWith(type))
                continue;
            list().selectOnlyRow(r);
            list().itemClick(r);
            list().listMouseUp(false, false);
            return r;
        }
        return 0;
    }

    bool diagnostics(const char *entry)
    {
        QAction *a = window->action(QLatin1String(entry));
        if (!a || !window->entryReachable(a))
            return false;
        a->trigger();
        return true;
    }
};

// Boxes answered from the script, with something done while the box is up (a real box runs the event loop).
class BoxesWithPause : public ScriptedMessages
{
public:
    std::function<void(const QString &title)> whileUp;
    Msg::Answer MsgBoxCentre(const QString &message, Msg::Style style, const QString &title) override
    {
        if (whileUp)
            std::exchange(whileUp, {})(title);
        return ScriptedMessages::MsgBoxCentre(message, style, title);
    }
};

QStringList menuDifferences(const QStringList &before, const QStringList &after)
{
    QStringList d;
    for (qsizetype i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i] != after[i])
            d << before[i] + QStringLiteral(" -> ") + after[i];
    return d;
}

} // namespace

class MenusAfterReconnectTest : public QObject
{
    Q_OBJECT

private slots:
    // Muted, Diagnostics > Connect finds nothing ("No NCE System Connected"); answering again, Diagnostics >
    // Connect finds it: every menu is back as the first connection left it.
    void reconnectFromDiagnosticsGivesTheMenusOfAFirstConnect_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("PowerCab") << QStringLiteral("powercab") << false;
        QTest::newRow("PowerPro") << QStringLiteral("powerpro") << false;
        // The link is lost while an emergency stop is in force: the station's server forgets its stop when it
        // opens the port again, so no report of its end will come.
        QTest::newRow("PowerCab, stopped") << QStringLiteral("powercab") << true;
    }
    void reconnectFromDiagnosticsGivesTheMenusOfAFirstConnect()
    {
        QFETCH(QString, system);
        QFETCH(bool, stoppedFirst);
        ReconnectProgram p;
        QVERIFY(p.start(system));
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, kReconnectWait));
        QVERIFY(p.pickRow(QStringLiteral("Loco")) > 0);
        // The Diagnostics menu, shown as the status bar's gesture shows it.
        p.window->setDiagnostics(true);
        QVERIFY(p.settled());
        const QStringList first = p.menuState();
        if (stoppedFirst) {
            QTest::keyClick(p.window.get(), Qt::Key_Pause);
            UserAlertModel &alert = p.window->alertModel();
            QVERIFY(QTest::qWaitFor([&] { return alert.loaded() && alert.resumeVisible(); }, kReconnectWait));
        }

        QVERIFY(p.sim->control(QStringLiteral("mute on")));
        QVERIFY(p.diagnostics("mnuDiagConnect"));
        // The search found nothing: the caption says so and the station's panel turns red.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return p.window->windowTitle().contains(QLatin1String("No NCE System Connected")) &&
                       p.window->panelToolTip(4) == QLatin1String("Not Connected");
            },
            kReconnectWait));
        QVERIFY(!p.state.link().bConnected);

        QVERIFY(p.sim->control(QStringLiteral("mute off")));
        QVERIFY(p.diagnostics("mnuDiagConnect"));
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, kReconnectWait));
        QVERIFY(p.settled());
        const QStringList d = menuDifferences(first, p.menuState());
        QVERIFY2(d.isEmpty(), qPrintable(d.join(QStringLiteral(", "))));
        // File > Exit is reachable from the menu bar.
        QVERIFY(p.window->entryReachable(p.window->action(QStringLiteral("mnuFileExit"))));
    }

    // NCE > Consist Restore on a PowerCab; while its question is up the PowerCab is switched off and an SB5 takes
    // its place on the same link. Yes is pressed at some point of the SB5's connection: the restore is refused
    // because the connection changed, and once the SB5 is connected and quiet every NCE entry is there to be
    // used. The refusal once took the server's memory access from the SB5's start-up read, which then gave up
    // on the station and left the program unconnected, every entry that needs a station off.
    void aRestoreRefusedForAChangedStationGivesEverythingBack_data()
    {
        QTest::addColumn<int>("answerWhen");
        QTest::newRow("Yes while no station answers") << 0;
        QTest::newRow("Yes as soon as the SB5 is connected") << 1;
        QTest::newRow("Yes while the SB5's start-up read runs") << 2;
        QTest::newRow("Yes once the SB5's start-up is done") << 3;
    }
    void aRestoreRefusedForAChangedStationGivesEverythingBack()
    {
        QFETCH(int, answerWhen);
        BoxesWithPause boxes; // outlives the program that shows them
        ReconnectProgram p;
        QVERIFY(p.start(QStringLiteral("powercab")));
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, kReconnectWait));
        p.window->setMessageService(&boxes);
        const ConnectionState &ln = p.state.link();
        const std::function<bool()> answerOnce[] = {
            [&] { return true; },
            [&] { return ln.bConnected && ln.bSystemFound; },
            [&] { return ln.bConnected && p.link().transferBusy(); },
            [&] { return ln.bConnected && p.state.startup().bStartupDone && !p.link().transferBusy(); },
        };
        bool switched = false;
        boxes.whileUp = [&](const QString &title) {
            switched = title == QLatin1String("Confirm Action") && p.sim->restartAs(QStringLiteral("sb5")) &&
                       QTest::qWaitFor([&] { return !ln.bConnected; }, kReconnectWait) &&
                       QTest::qWaitFor(answerOnce[answerWhen], kReconnectWait);
        };
        QAction *restore = p.window->action(QStringLiteral("mnuNCECnstRest"));
        QVERIFY(QTest::qWaitFor([&] { return p.window->entryReachable(restore); }, kReconnectWait));
        boxes.answer(Msg::Yes);
        restore->trigger();
        QVERIFY2(QTest::qWaitFor([&] { return boxes.asked().size() >= 2; }, kReconnectWait),
                 qPrintable(boxes.titles().join(QLatin1Char(','))));
        QVERIFY(switched);
        QCOMPARE(boxes.asked().at(0).title, QStringLiteral("Confirm Action"));
        QCOMPARE(boxes.asked().at(1).title, QStringLiteral("Connection Error"));

        QVERIFY2(QTest::qWaitFor([&] { return p.idle() && ln.iSystemType == nce::SystemKind::SB5; }, kReconnectWait),
                 qPrintable(QStringLiteral("connected %1, boxes %2")
                                .arg(ln.bConnected)
                                .arg(boxes.titles().join(QLatin1Char(',')))));
        QVERIFY(p.settled());
        QStringList off;
        for (const char *name : {"mnuNCE", "mnuNCESystBack", "mnuNCECnstBack", "mnuNCEMacrBack", "mnuNCEHandBack",
                                 "mnuNCEComboBack", "mnuNCESystRest", "mnuNCECnstRest", "mnuNCEMacrRest",
                                 "mnuNCEHandRest", "mnuNCEComboRest", "mnuNCESetupCmnd", "mnuNCESetupHCab",
                                 "mnuViewAIUAlloc"})
            if (!p.window->entryReachable(p.window->action(QLatin1String(name))))
                off << QLatin1String(name);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral(", "))));
        QCOMPARE(boxes.titles(), (QStringList{QStringLiteral("Confirm Action"), QStringLiteral("Connection Error")}));
    }

    // Pause in the main window, then Resume in the alert: the item windows open as before the stop, and the
    // link is the scans' again. Resume is pressed as soon as it shows (while the stop may still be waiting for
    // the link) and again once the stop has settled, a few times over.
    void itemWindowsOpenAfterAStopAndResume_data()
    {
        QTest::addColumn<QString>("system");
        QTest::newRow("PowerCab") << QStringLiteral("powercab");
        QTest::newRow("PowerPro") << QStringLiteral("powerpro");
        QTest::newRow("SB5") << QStringLiteral("sb5");
        QTest::newRow("DCC Twin") << QStringLiteral("twin");
    }
    void itemWindowsOpenAfterAStopAndResume()
    {
        QFETCH(QString, system);
        ReconnectProgram p;
        QVERIFY(p.start(system));
        QVERIFY(QTest::qWaitFor([&] { return p.idle(); }, kReconnectWait));

        UserAlertModel &alert = p.window->alertModel();
        QPushButton *resume = p.window->alert().cmdResume();
        const auto operateOpens = [&](const char *type, const char *entryName, const char *windowTag) {
            const int row = p.pickRow(QLatin1String(type));
            QVERIFY2(row > 0, type);
            const QString tag = QLatin1String(windowTag) + p.state.items().sCurItemKey;
            QAction *entry = p.window->action(QLatin1String(entryName));
            // Reachable from the menu bar once the link's next cycle has given the menus back.
            QVERIFY2(entry && QTest::qWaitFor([&] { return p.window->entryReachable(entry); }, kReconnectWait),
                     entryName);
            entry->trigger();
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             auto *w = qobject_cast<QWidget *>(p.state.windows.find(tag));
                             return w && w->isVisible();
                         },
                         kReconnectWait),
                     qPrintable(tag));
            qobject_cast<QWidget *>(p.state.windows.find(tag))->close();
            QVERIFY(QTest::qWaitFor([&] { return !p.state.windows.find(tag); }, kReconnectWait));
        };
        for (const bool atOnce : {true, false, true, false}) {
            // At once: the click lands from the event loop that first runs after Resume has shown.
            // Shared with the timers it arms, which may fire after this round.
            auto clicked = std::make_shared<bool>(!atOnce);
            QMetaObject::Connection early;
            if (atOnce)
                early = connect(&alert, &UserAlertModel::changed, resume, [&alert, resume, clicked] {
                    QTimer::singleShot(0, resume, [&alert, resume, clicked] {
                        if (*clicked || !alert.loaded() || !alert.resumeVisible() || !resume->isVisible())
                            return;
                        *clicked = true;
                        QTest::mouseClick(resume, Qt::LeftButton);
                    });
                });
            QTest::keyClick(p.window.get(), Qt::Key_Pause);
            if (!atOnce) {
                QVERIFY(QTest::qWaitFor([&] { return alert.loaded() && alert.resumeVisible(); }, kReconnectWait));
                QVERIFY(p.state.link().bEmStopActive);
                QTest::mouseClick(resume, Qt::LeftButton);
            }
            QVERIFY(QTest::qWaitFor([&] { return *clicked && !alert.loaded(); }, kReconnectWait));
            disconnect(early);
            QVERIFY(!p.state.link().bEmStopActive);
            operateOpens("Loco", "mnuItemOperate", "OperateLoco");
            if (QTest::currentTestFailed())
                return;
            // Nothing of the stop keeps the automatic scans and polls off.
            QVERIFY(QTest::qWaitFor([&] { return p.state.link().bConnected && p.state.pollGate.pollsMayRun(); },
                                    kReconnectWait));
        }
        operateOpens("Access'y", "mnuItemOperate", "OperateAcsy");
        if (!QTest::currentTestFailed())
            operateOpens("Loco", "mnuItemEditCVs", "ConfigVars");
    }
};

MORVANE_QTEST_MAIN(MenusAfterReconnectTest)
#include "MenusAfterReconnectTest.moc"
