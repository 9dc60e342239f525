// Writes lost on their way, as bad luck brings them to a user: the whole program against a simulated station
// that holds one reply back longer than the command server waits for it, so that the link drops and the
// commands queued behind it never reach the station. Each window shows as done only what the station took,
// names what it did not, and the station's log and memory are the witness.
#include "TestMain.h"
#include "../common/ProgramStation.h"

#include "cveditor/frmConfigVars.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"
#include "items/TurnoutWord.h"
#include "link/ConnectionWatch.h"
#include "link/DBusCommandServer.h"
#include "ncedata/MacroEntry.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "ncedata/CabStatusAttachment.h"
#include "ncedata/ConsistManager.h"
#include "ncedata/ConsistMenus.h"
#include "ncedata/frmNCECnstSetup.h"
#include "ncedata/SetupNumberBox.h"
#include "ncedata/StationSetupMenus.h"
#include "ncedata/frmNCECmndSetup.h"
#include "ncedata/frmNCEHandSetup.h"
#include "operate/AccessoryModel.h"
#include "operate/ThrottleModel.h"
#include "operate/frmOperAcsy.h"
#include "operate/frmOperItem.h"
#include "operate/frmOperLite.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDBusInterface>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// What a screen reader offers to act on a control: a press, or a toggle for a button that shows a state.
QString actionOf(QAccessibleInterface *in)
{
    if (!in->actionInterface())
        return {};
    const QStringList names = in->actionInterface()->actionNames();
    for (const QString &action :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()})
        if (names.contains(action))
            return action;
    return {};
}

// The shown control a screen reader finds by this name and can press, pressed as it presses it.
QAccessibleInterface *shownNamed(QAccessibleInterface *in, const QString &name)
{
    if (!in)
        return nullptr;
    if (in->text(QAccessible::Name) == name && !in->state().invisible && !actionOf(in).isEmpty())
        return in;
    for (int i = 0; i < in->childCount(); ++i)
        if (QAccessibleInterface *found = shownNamed(in->child(i), name))
            return found;
    return nullptr;
}

bool pressShown(QWidget *window, const QString &name)
{
    QAccessibleInterface *in = shownNamed(QAccessible::queryAccessibleInterface(window), name);
    if (!in)
        return false;
    in->actionInterface()->doAction(actionOf(in));
    return true;
}

// The boxes' colours: changed and not yet transferred, transferred.
constexpr std::uint32_t kChanged = 0xCCCCFF;
constexpr std::uint32_t kWritten = 0xCCFFCC;

} // namespace

class LostWritesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramStation> m_p;

    // The program with the demonstration list, connected to a new simulated station and quiet.
    void startProgram(const QString &system, int lastCab = 2)
    {
        m_p.reset();
        m_p = std::make_unique<ProgramStation>(system);
        QVERIFY(m_p->stationStarted());
        m_p->settings.SaveSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc"), lastCab);
        m_p->settings.Sync();
        const QString list = m_p->dir.filePath(QStringLiteral("Layout.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list));
        QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_p->load({list});
    }
    bool connect()
    {
        m_p->start();
        return m_p->waitIdle();
    }

    // Item > Operate (or another Item entry) on the first row whose description begins so; the window it opens.
    template <typename Panel>
    Panel *operate(const QString &description, const QString &menu = QStringLiteral("mnuItemOperate"))
    {
        ItemListController &list = m_p->parts->itemList().controller();
        int row = 0;
        for (int r = 1; r <= list.shownRows() && !row; ++r)
            if (m_p->parts->itemList().listState().ItemList[size_t(list.indexAtRow(r))].Description().startsWith(
                    description))
                row = r;
        if (!row)
            return nullptr;
        list.selectOnlyRow(row);
        list.itemClick(row);
        list.listMouseUp(false, false);
        if (!QTest::qWaitFor([&] { return m_p->window->itemEnabled(menu); }, 60000))
            return nullptr;
        m_p->entry(menu)->trigger();
        Panel *panel = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (auto *p = qobject_cast<Panel *>(t); p && p->isVisible())
                        panel = p;
                return panel != nullptr;
            },
            60000);
        return shown ? panel : nullptr;
    }

    bool received(const QString &command) const { return m_p->sim.received().contains(command); }
    bool waitReceived(const QString &command)
    {
        return QTest::qWaitFor([&] { return received(command); }, 60000);
    }
    // The reply to the next command beginning so is held back past the server's read time-out.
    void holdReplyTo(const QString &prefix)
    {
        const SimAnswer a = m_p->sim.request(QStringLiteral("delay-on 3000 ") + prefix);
        QVERIFY2(a.ok, qPrintable(a.error));
    }
    // The text of the box shown with this title, once it has been shown.
    QString waitMessage(const QString &title)
    {
        QString text;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const ScriptedMessages::Asked &a : m_p->messages.asked())
                    if (a.title == title)
                        text = a.message;
                return !text.isEmpty();
            },
            60000);
        return shown ? text : QString();
    }

    // Types a value into a cab parameter box and leaves it with Enter.
    static void typeParam(frmNCEHandSetup *form, int box, const QString &digits)
    {
        QLineEdit *b = form->txtParams(box);
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, digits);
        QTest::keyClick(b, Qt::Key_Return);
    }

    // NCE > Handheld Cab / AIU Status, open on the remembered cab once its page has been read.
    frmNCEHandSetup *openCabStatus(int cab)
    {
        m_p->entry(QStringLiteral("mnuNCESetupHCab"))->trigger();
        const LinkAttach &attach = m_p->parts->link();
        if (!QTest::qWaitFor([&] { return m_p->parts->cabStatus().window() != nullptr; }, 60000))
            return nullptr;
        if (!QTest::qWaitFor(
                [&] { return !attach.cabRefreshRunning() && m_p->state.cabs().CabList[size_t(cab)].DataLoaded(); },
                60000))
            return nullptr;
        return m_p->parts->cabStatus().window();
    }

private slots:
    void cleanup() { m_p.reset(); }

    // Two Increase Speed clicks; the first speed reaches the station but its answer is held back, the link drops
    // and the second never goes: the panel shows the speed the station was sent and names the one it was not.
    void throttleShowsTheSpeedTheStationWasSent()
    {
        startProgram(QStringLiteral("powercab"));
        QVERIFY2(connect(), qPrintable(m_p->why()));
        QPointer<frmOperItem> panel = operate<frmOperItem>(QStringLiteral("GP9"));
        QVERIFY(panel);
        holdReplyTo(QStringLiteral("A2 00 03"));
        QVERIFY(pressShown(panel, QStringLiteral("Increase Speed (major)")));
        QVERIFY(waitReceived(QStringLiteral("A2 00 03 02 10")));
        const QString sentSpeed = panel->model().speedText();
        QVERIFY(sentSpeed != QStringLiteral("00%"));
        QVERIFY(pressShown(panel, QStringLiteral("Increase Speed (major)")));
        QVERIFY(panel->model().speedText() != sentSpeed);

        const QString text = waitMessage(QStringLiteral("Operate Command Not Sent"));
        QVERIFY2(text.contains(QStringLiteral("  -  Not Sent")), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Speed %1 \\(Step \\d+\\) (Forward|Reverse)  -  Not Confirmed")
                                                      .arg(QRegularExpression::escape(sentSpeed)))),
                 qPrintable(text));
        QVERIFY(!m_p->state.link().bConnected);
        QCOMPARE(panel->model().speedText(), sentSpeed);
        QVERIFY(!received(QStringLiteral("A2 00 03 02 14")));
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // Another client of the command server fills its ring of 64 commands while the server waits for the
    // station's late answer to a version request (late, not lost: the link stays). The Increase Speed click
    // that comes behind them is refused by the full ring: the panel goes back to the speed the station has, names
    // the speed not sent, and the program says the command server refused it, not that the station was silent.
    void throttleCommandRefusedByAFullRing()
    {
        startProgram(QStringLiteral("powercab"));
        QVERIFY2(connect(), qPrintable(m_p->why()));
        QPointer<frmOperItem> panel = operate<frmOperItem>(QStringLiteral("GP9"));
        QVERIFY(panel);
        const QString onTrack = panel->model().speedText();
        auto *server = qobject_cast<DBusCommandServer *>(m_p->parts->link().session().server());
        QVERIFY(server);
        QDBusInterface other(QString(), QLatin1String(DBusCommandServer::kPath),
                             QLatin1String(DBusCommandServer::kInterface), server->connection());
        QVERIFY(other.isValid());

        // Below the server's read time-out with its line allowance: the answer comes, but the server takes no
        // call until it has; every call made meanwhile is served in the order it was made.
        const SimAnswer held = m_p->sim.request(QStringLiteral("delay-on 700 AA"));
        QVERIFY2(held.ok, qPrintable(held.error));
        const QByteArray version = QByteArray::fromHex("0103AA");
        auto versions = [&] { return m_p->sim.received().count(QStringLiteral("AA")); };
        const qsizetype before = versions();
        other.asyncCall(QStringLiteral("QueueCommand"), version);
        QVERIFY(QTest::qWaitFor([&] { return versions() > before; }, 60000));
        for (int k = 0; k < 64; ++k)
            other.asyncCall(QStringLiteral("QueueCommand"), version);
        QVERIFY(pressShown(panel, QStringLiteral("Increase Speed (major)")));
        const QString asked = panel->model().speedText();
        QVERIFY(asked != onTrack);

        const QString text = waitMessage(QStringLiteral("Operate Command Not Sent"));
        QVERIFY2(
            text.contains(QRegularExpression(QStringLiteral("Speed %1 \\(Step \\d+\\) (Forward|Reverse)  -  Not Sent")
                                                 .arg(QRegularExpression::escape(asked)))),
            qPrintable(text));
        const QString refusal = waitMessage(QStringLiteral("Operate Command Refused"));
        QVERIFY2(refusal.contains(QStringLiteral("Refused by the Command Server")),
                 qPrintable(m_p->messages.titles().join(QLatin1Char(','))));
        QCOMPARE(panel->model().speedText(), onTrack);
        // The ring drains: all 65 version requests reach the station, the speed never does, the link stays.
        QVERIFY(QTest::qWaitFor([&] { return versions() >= before + 65; }, 60000));
        QVERIFY(m_p->state.link().bConnected);
        for (const QString &line : m_p->sim.received())
            QVERIFY2(!line.startsWith(QLatin1String("A2 00 03")), qPrintable(line));
        QVERIFY2(!m_p->messages.titles().contains(QStringLiteral("Operate Command Timed Out")),
                 qPrintable(m_p->messages.titles().join(QLatin1Char(','))));
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // A Light-It in accessory mode switched On, its answer held back, then Off while On is on its way: the link
    // drops, Off never goes. The panel shows On, what the station was sent, and names both.
    void lightItNamesTheCommandNotConfirmedAndTheOneNotSent()
    {
        startProgram(QStringLiteral("powercab"));
        QVERIFY2(connect(), qPrintable(m_p->why()));
        // The demonstration list has no Light-It decoder: the accessory becomes one, at address 300.
        clsItem *lightIt = nullptr;
        for (clsItem &it : m_p->parts->itemList().listState().ItemList)
            if (it.Description().startsWith(QLatin1String("Yard Throat Turnouts")))
                lightIt = &it;
        QVERIFY(lightIt);
        lightIt->setFlagAt(6, QLatin1Char('L'));
        lightIt->setHiddenCV(120, 2);
        lightIt->setHiddenCV(121, 0);
        lightIt->setMainCV(142, 0x2C);
        lightIt->setMainCV(143, 0x01);
        QPointer<frmOperLite> panel = operate<frmOperLite>(QStringLiteral("Yard Throat Turnouts"));
        QVERIFY(panel);

        holdReplyTo(QStringLiteral("AD 01 2C 03"));
        QVERIFY(pressShown(panel, QStringLiteral("Accessory")));
        QVERIFY(waitReceived(QStringLiteral("AD 01 2C 03 00")));
        QVERIFY(pressShown(panel, QStringLiteral("Accessory")));

        const QString text = waitMessage(QStringLiteral("Operate Command Not Sent"));
        QVERIFY2(text.contains(QStringLiteral("Accessory On  -  Not Confirmed")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Accessory Off  -  Not Sent")), qPrintable(text));
        QVERIFY(!received(QStringLiteral("AD 01 2C 04 00")));
        QVERIFY(lightIt->HiddenCV(121) & 0x0F);
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // Output 3 then Output 4 thrown; the station takes the first with its answer held back, the second never
    // goes: output 4 shows its old position again and the panel names both.
    void accessoryPanelPutsBackTheThrowThatNeverWent()
    {
        startProgram(QStringLiteral("powercab"));
        QVERIFY2(connect(), qPrintable(m_p->why()));
        QPointer<frmOperAcsy> panel = operate<frmOperAcsy>(QStringLiteral("Yard Throat Turnouts"));
        QVERIFY(panel);
        AccessoryModel &model = panel->model();
        const bool normal3 = model.isNormal(2), normal4 = model.isNormal(3);
        auto button = [](int output, bool toNormal) {
            return QStringLiteral("Output %1 %2")
                .arg(output)
                .arg(toNormal ? QStringLiteral("Normal") : QStringLiteral("Reverse"));
        };
        auto command = [](int address, bool toNormal) {
            return QStringLiteral("AD %1 %2 0%3 00")
                .arg(address >> 8, 2, 16, QLatin1Char('0'))
                .arg(address & 0xFF, 2, 16, QLatin1Char('0'))
                .arg(toNormal ? 3 : 4)
                .toUpper();
        };
        QCOMPARE(model.address(2), 3);
        holdReplyTo(QStringLiteral("AD 00 03"));
        QVERIFY(pressShown(panel, button(3, !normal3)));
        QVERIFY(waitReceived(command(3, !normal3)));
        QVERIFY(pressShown(panel, button(4, !normal4)));
        QCOMPARE(model.isNormal(3), !normal4);

        const QString text = waitMessage(QStringLiteral("Operate Command Not Sent"));
        QVERIFY2(text.contains(button(4, !normal4) + QStringLiteral("  -  Not Sent")), qPrintable(text));
        QVERIFY2(text.contains(button(3, !normal3) + QStringLiteral("  -  Not Confirmed")), qPrintable(text));
        QCOMPARE(model.isNormal(3), normal4);
        QCOMPARE(model.isNormal(2), !normal3); // the station may have thrown it
        QVERIFY(!received(command(model.address(3), !normal4)));
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
    }

    // The station stops answering while an accessory panel is open: the link drops and the open panel holds the
    // reconnection. An output thrown meanwhile is named not sent and shows its old position again; it never goes
    // out, also once the station answers again and the program has connected anew.
    void accessoryPanelNamesTheThrowMadeWhileTheLinkIsDown()
    {
        startProgram(QStringLiteral("powercab"));
        QVERIFY2(connect(), qPrintable(m_p->why()));
        QPointer<frmOperAcsy> panel = operate<frmOperAcsy>(QStringLiteral("Yard Throat Turnouts"));
        QVERIFY(panel);
        AccessoryModel &model = panel->model();
        QVERIFY(m_p->sim.control(QStringLiteral("mute on")));
        QVERIFY(QTest::qWaitFor([&] { return !m_p->state.link().bConnected; }, 60000));
        const bool normal4 = model.isNormal(3);
        const int address4 = model.address(3);
        const QString button = QStringLiteral("Output 4 %1").arg(normal4 ? QStringLiteral("Reverse") : QStringLiteral("Normal"));
        QVERIFY(pressShown(panel, button));

        const QString text = waitMessage(QStringLiteral("Operate Command Not Sent"));
        QVERIFY2(text.contains(button + QStringLiteral("  -  Not Sent")), qPrintable(text));
        QCOMPARE(model.isNormal(3), normal4);
        QVERIFY(m_p->state.queue.bQueueEmpty());

        QVERIFY(m_p->sim.control(QStringLiteral("mute off")));
        panel->close();
        QTRY_VERIFY_WITH_TIMEOUT(!panel, 60000);
        QVERIFY(m_p->trigger("mnuNCEFindSystems"));
        QVERIFY2(m_p->waitIdle(), qPrintable(m_p->why()));
        const QString thrown = QStringLiteral("AD %1 %2 0%3 00")
                                   .arg(address4 >> 8, 2, 16, QLatin1Char('0'))
                                   .arg(address4 & 0xFF, 2, 16, QLatin1Char('0'))
                                   .arg(normal4 ? 4 : 3)
                                   .toUpper();
        QVERIFY(!received(thrown));
    }

    // Transfer Changes of two channels; the first write's answer is held back, the link drops, the second never
    // goes: both boxes stay marked changed, the window names them and the record keeps what the station
    // acknowledged; pressed again while disconnected, Transfer Changes says so and sends nothing.
    void cabParametersStayChangedUntilTheStationTookThem_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("cab");
        QTest::addColumn<QString>("held");    // the command whose answer is held back
        QTest::addColumn<QString>("notSent"); // a write behind it
        QTest::addColumn<uint>("auxAt");      // the aux channel's byte
        QTest::newRow("PowerPro") << "powerpro" << 5 << "97 8D 57 03"
                                  << "97 8D 56 0B" << 0x8D56u;
        QTest::newRow("PowerCab") << "powercab" << 3 << "B4"
                                  << "B4 0B" << 0x033Eu;
    }
    void cabParametersStayChangedUntilTheStationTookThem()
    {
        QFETCH(QString, system);
        QFETCH(int, cab);
        QFETCH(QString, held);
        QFETCH(QString, notSent);
        QFETCH(uint, auxAt);
        const bool usb = system != QLatin1String("powerpro");
        startProgram(system, cab);
        // A hand-held cab with horn channel 2, aux channel 9, bias 6.
        const std::uint32_t page = usb ? std::uint32_t(cab) * 256 : 0x8800u + std::uint32_t(cab) * 256;
        if (usb) {
            m_p->sim.poke(page + 0x3C, QByteArray::fromHex("10020906"));
            m_p->sim.poke(page + 0x46, QByteArray(1, 0x02));
        } else {
            m_p->sim.poke(page + 0x55, QByteArray::fromHex("060902"));
            m_p->sim.poke(page + 0x5C, QByteArray::fromHex("5202"));
            m_p->sim.poke(page + 0x65, QByteArray(1, 0x02));
        }
        QVERIFY2(connect(), qPrintable(m_p->why()));
        QPointer<frmNCEHandSetup> form = openCabStatus(cab);
        QVERIFY(form);
        QCOMPARE(form->selectedCab(), cab);
        QCOMPARE(form->txtParams(4)->text(), QStringLiteral("009"));

        typeParam(form, 3, QStringLiteral("3"));
        typeParam(form, 4, QStringLiteral("11"));
        QCOMPARE(form->paramColour(4), kChanged);
        holdReplyTo(held);
        QTest::mouseClick(form->button(QStringLiteral("cmdCabTransfer")), Qt::LeftButton);

        const QString text = waitMessage(QStringLiteral("Data Transfer Error"));
        QVERIFY2(text.contains(QStringLiteral("Analog Aux Channel  -  Not Sent")), qPrintable(text));
        // No new connection is made while the window is open: the message says the way back.
        QVERIFY2(text.endsWith(QStringLiteral("then open it and Start Transfer Again")), qPrintable(text));
        QVERIFY(received(held.size() > 2 ? held : QStringLiteral("B3 %1 3C").arg(cab, 2, 10, QLatin1Char('0'))));
        QVERIFY(!received(notSent));
        QCOMPARE(m_p->sim.dump(auxAt, 1), QByteArray(1, 0x09));
        QCOMPARE(form->txtParams(4)->text(), QStringLiteral("011"));
        QCOMPARE(form->paramColour(3), kChanged);
        QCOMPARE(form->paramColour(4), kChanged);
        QVERIFY(form->paramsChanged());
        QVERIFY(form->button(QStringLiteral("cmdCabTransfer"))->isEnabled());
        QVERIFY(!m_p->state.link().bConnected);

        const qsizetype sent = m_p->sim.received().size();
        QTest::mouseClick(form->button(QStringLiteral("cmdCabTransfer")), Qt::LeftButton);
        QCOMPARE(m_p->messages.asked().last().message, QStringLiteral("NCE Command Station Not Connected"));
        QVERIFY(!form->transferWaiting());
        QCOMPARE(m_p->sim.received().size(), sent);
        QCOMPARE(form->paramColour(4), kChanged);
        form->cmdNCEHandQuit_Click();
        QTRY_VERIFY_WITH_TIMEOUT(!form, 60000);
    }

    // Macros 0 and 1 run together, each throwing one turnout from where it stands; the station takes the first
    // command with its answer held back, the link drops and the second never goes. The turnout of the first stays
    // where it was sent (the station may have thrown it); the other shows its old position again in the turnout
    // table, the item list and the diagrams, and the alert names both.
    void macroRunPutsBackTheTurnoutNeverThrown_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("stationMacros"); // the set is retrieved: the station runs its own macros
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("first");  // the alert's name of each run command
        QTest::addColumn<QString>("second");
        QTest::newRow("PowerPro entry by entry")
            << "powerpro" << false << "AD 00 01" << "Macro 000 - Turnout 0001 %1" << "Macro 001 - Turnout 0002 %1";
        QTest::newRow("PowerCab station macros")
            << "powercab" << true << "9C 00" << "Macro 000" << "Macro 001";
        QTest::newRow("PowerCab entry by entry")
            << "powercab" << false << "AD 00 01" << "Macro 000 - Turnout 0001 %1" << "Macro 001 - Turnout 0002 %1";
    }
    void macroRunPutsBackTheTurnoutNeverThrown()
    {
        QFETCH(QString, system);
        QFETCH(bool, stationMacros);
        QFETCH(QString, held);
        QFETCH(QString, first);
        QFETCH(QString, second);
        startProgram(system);
        QVERIFY2(connect(), qPrintable(m_p->why()));
        const auto &table = m_p->state.turnouts().TurnoutTable;
        auto normal = [&](int t) { return bool(table[size_t(t)][0] & TurnoutWord::CommandedNormal); };
        const int owner = table[2][1];
        QVERIFY(owner > 0);
        const clsItem &item = m_p->parts->itemList().listState().ItemList[size_t(owner - 1)];
        const int output = table[2][0] & 7;
        auto itemNormal = [&] { return bool(item.FunctionsLow() & (1u << output)); };
        const bool normal1 = normal(1), normal2 = normal(2);
        QCOMPARE(itemNormal(), normal2);

        m_p->entry(QStringLiteral("mnuRouteDisplay"))->trigger();
        MacroMenus &menus = m_p->parts->macros();
        QPointer<frmNCEMacroSetup> form = menus.window();
        QVERIFY(form && form->isVisible());
        form->LoadTimer_Timer();
        const MacroEntryBytes throw1 = *macro::EncodeAccessory(1, !normal1);
        const MacroEntryBytes throw2 = *macro::EncodeAccessory(2, !normal2);
        if (stationMacros) {
            // The station's macros 0 and 1 (PowerCab: 16 bytes each from 0E00).
            for (const auto &[at, e] : {std::pair{0x0E00u, throw1}, std::pair{0x0E10u, throw2}})
                m_p->sim.poke(at, QByteArray().append(char(e.t)).append(char(e.u)));
            form->cmdRetrieveSet_Click();
            QVERIFY2(QTest::qWaitFor([&] { return !form->transferRunning() && m_p->quiet(); }, 120000),
                     qPrintable(m_p->why()));
            QCOMPARE(menus.macros().MacroSetRead & 1, 1);
        } else {
            menus.macros().setEntry(0, 1, throw1);
            menus.macros().setEntry(1, 1, throw2);
        }
        form->pressCell(0, 2, Qt::LeftButton, Qt::NoModifier);
        form->pressCell(1, 2, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(form->selectedMacros(), (std::vector<int>{0, 1}));

        holdReplyTo(held);
        QTest::mouseClick(form->button(QStringLiteral("cmdRunSelMac")), Qt::LeftButton);
        const QString text = waitMessage(QStringLiteral("Run Macro - Error"));
        auto direction = [](bool toNormal) { return toNormal ? QStringLiteral("Normal") : QStringLiteral("Reverse"); };
        QVERIFY2(text.contains(first.arg(direction(!normal1)) + QStringLiteral("  -  Not Confirmed")),
                 qPrintable(text));
        QVERIFY2(text.contains(second.arg(direction(!normal2)) + QStringLiteral("  -  Not Sent")), qPrintable(text));
        QVERIFY(received(stationMacros ? QStringLiteral("9C 00") : QStringLiteral("AD 00 01 0%1 00").arg(normal1 ? 4 : 3)));
        QVERIFY(!received(stationMacros ? QStringLiteral("9C 01") : QStringLiteral("AD 00 02 0%1 00").arg(normal2 ? 4 : 3)));
        QCOMPARE(normal(1), !normal1);
        QCOMPARE(normal(2), normal2);
        QCOMPARE(bool(table[2][0] & TurnoutWord::ShownNormal), normal2);
        QCOMPARE(itemNormal(), normal2);
        form->cmdMacroQuit_Click();
    }

    // The Light-It's factory reset from the CV editor, its answer held back until the link drops: the editor
    // names the reset as not confirmed and keeps the values it showed, since the decoder may not have been reset.
    void lightItResetNotConfirmedKeepsTheEditorValues()
    {
        startProgram(QStringLiteral("powercab"));
        QVERIFY2(connect(), qPrintable(m_p->why()));
        clsItem *lightIt = nullptr;
        for (clsItem &it : m_p->parts->itemList().listState().ItemList)
            if (it.Description().startsWith(QLatin1String("Yard Throat Turnouts")))
                lightIt = &it;
        QVERIFY(lightIt);
        lightIt->setFlagAt(6, QLatin1Char('L'));
        lightIt->setHiddenCV(120, 2);
        lightIt->setMainCV(141, 100);
        QPointer<frmConfigVars> editor =
            operate<frmConfigVars>(QStringLiteral("Yard Throat Turnouts"), QStringLiteral("mnuItemEditCVs"));
        QVERIFY(editor);
        editor->findChild<QTabWidget *>(QStringLiteral("sstCfigVars"))->setCurrentIndex(2);
        auto *bright = editor->findChild<QLineEdit *>(QStringLiteral("txtLiteBright2"));
        QVERIFY(bright);
        QCOMPARE(bright->text(), QStringLiteral("100"));

        m_p->messages.answer(Msg::OK);
        holdReplyTo(QStringLiteral("AE 00 03 00 80 AA"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("cmdResetLiteIt")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_p->messages.asked().size() >= 2, 60000);
        const ScriptedMessages::Asked &told = m_p->messages.asked().last();
        QCOMPARE(told.title, QStringLiteral("Reset Light-It to Factory Defaults"));
        QVERIFY2(told.message.contains(QStringLiteral("The Reset command was not confirmed")), qPrintable(told.message));
        QVERIFY(received(QStringLiteral("AE 00 03 00 80 AA")));
        QCOMPARE(bright->text(), QStringLiteral("100"));
        QVERIFY(!m_p->state.link().bConnected);
        editor->close();
    }

    // Consist 120, held by a PowerCab, transferred into the item list; Clear, or Clear and then Activate, with
    // the answer to the first member command held back: the link drops and the commands behind it never reach
    // the station. The window says the commands could not all be sent, and the consist shows as the station
    // holds it: its record in the station, its status and the consist item as before, to be cleared or
    // activated again.
    void consistShowsWhatTheStationHolds_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("held"); // the command whose answer is held back
        QTest::addColumn<QChar>("status"); // before and after
        QTest::newRow("Clear") << "cmdCnstClear" << "Consist Clear" << "AE 00 03 00 13 00" << QChar(u'B');
        QTest::newRow("Activate") << "cmdCnstActiv" << "Consist Activation" << "AE 00 03 00 13 78" << QChar(u'A');
    }
    void consistShowsWhatTheStationHolds()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, held);
        QFETCH(QChar, status);
        constexpr int consist = 120;
        startProgram(QStringLiteral("powercab"));
        m_p->sim.poke(0x0D38, QByteArray::fromHex("0300D2C4"));
        QVERIFY2(connect(), qPrintable(m_p->why()));
        m_p->window->action(QStringLiteral("mnuViewConsists"))->trigger();
        QPointer<frmNCECnstSetup> form = m_p->parts->consists().window();
        QVERIFY(form && form->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return form->ready(); }, 120000));
        auto *grid = form->findChild<QTableWidget *>(QStringLiteral("fxgCnsts"));
        const QRect r = grid->visualRect(grid->model()->index(consist % 10, consist / 10));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        std::vector<clsItem> &items = m_p->parts->itemList().listState().ItemList;
        const size_t made = items.size();
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cmdCnstTrans")), Qt::LeftButton);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cmdDirsConf")), Qt::LeftButton);
        QVERIFY(items.size() > made);
        QCOMPARE(items[made].ItemType(), clsItem::TypeConsist);
        auto *clear = form->findChild<QPushButton *>(QStringLiteral("cmdCnstClear"));
        if (status == u'A') {
            // Cleared with every answer given: the consist is in the item list only.
            m_p->messages.answer(Msg::OK);
            QTest::mouseClick(clear, Qt::LeftButton);
            QVERIFY(QTest::qWaitFor(
                [&] { return m_p->sim.dump(0x0D38, 8) == QByteArray(8, '\0') && m_p->state.queue.bQueueEmpty(); },
                60000));
        }
        QCOMPARE(m_p->state.consists().sCnstStatus[consist], status);
        const QByteArray record = m_p->sim.dump(0x0D38, 8);
        const clsItem item = items[made];
        const QColor shown = grid->item(consist % 10, consist / 10)->background().color();

        m_p->messages.answer(Msg::OK);
        holdReplyTo(held);
        auto *press = form->findChild<QPushButton *>(button);
        QVERIFY(press->isEnabled());
        QTest::mouseClick(press, Qt::LeftButton);
        const QString text = waitMessage(title);
        QVERIFY2(text.contains(QStringLiteral("could not all be sent")), qPrintable(text));
        QVERIFY(received(held));
        QVERIFY(!received(QStringLiteral("AE C4 D2 00 13 ") + held.right(2)));
        QCOMPARE(m_p->sim.dump(0x0D38, 8), record);
        QCOMPARE(m_p->state.consists().sCnstStatus[consist], status);
        QVERIFY(items[made] == item);
        QCOMPARE(grid->item(consist % 10, consist / 10)->background().color(), shown);
        QVERIFY(press->isEnabled() || !m_p->state.link().bConnected);
        form->findChild<QPushButton *>(QStringLiteral("cmdNCECnstQuit"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form, 60000);
    }

    // The PowerPro's setup: the first packet write is answered late, the link drops and the block behind it never
    // goes, not even once the station answers again; the window names the write it sent as not confirmed and the
    // block behind it as not sent, marks nothing of them written and stays open for Close. Transfer pressed again
    // once the link is back writes nothing to the station found again.
    void stationSetupNamesTheGroupNotWritten()
    {
        startProgram(QStringLiteral("powerpro"));
        QVERIFY2(connect(), qPrintable(m_p->why()));
        m_p->entry(QStringLiteral("mnuNCESetupCmnd"))->trigger();
        StationSetupMenus &setup = m_p->parts->stationSetup();
        QVERIFY(QTest::qWaitFor([&] { return setup.setupWindow() && setup.setupWindow()->isVisible(); }, 60000));
        QPointer<frmNCECmndSetup> form = setup.setupWindow();
        const QByteArray before = m_p->sim.dump(0xDC07, 5);
        auto *program = form->findChild<SetupNumberBox *>(QStringLiteral("txtPkts_4"));
        auto *temporary = form->findChild<SetupNumberBox *>(QStringLiteral("txtPkts_1"));
        QVERIFY(program && temporary);
        for (SetupNumberBox *box : {program, temporary}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("7"));
            box->leaveCheck();
        }
        holdReplyTo(QStringLiteral("97 DC 07"));
        form->cmdNCECmndOK_Click();

        const QString text = waitMessage(QStringLiteral("Data Transfer Error"));
        QVERIFY2(text.contains(QStringLiteral("Number of Packets - Program  -  Not Confirmed")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Number of Packets - Temporary, Accessory, Stop, Horn Off  -  Not Sent")),
                 qPrintable(text));
        QVERIFY(received(QStringLiteral("97 DC 07 07")));
        QVERIFY(form);
        for (SetupNumberBox *box : {program, temporary})
            QVERIFY(box->palette().color(QPalette::Base) != QColor(0xCC, 0xFF, 0xCC));
        auto *quit = form->findChild<QPushButton *>(QStringLiteral("cmdNCECmndQuit"));
        QVERIFY(quit->isEnabled());

        // The values stay in the boxes; once the link is back, Transfer sends nothing to a station found again
        // (it may be another) and says why.
        auto *transfer = form->findChild<QPushButton *>(QStringLiteral("cmdNCECmndOK"));
        QVERIFY(transfer->isEnabled());
        QCOMPARE(temporary->text(), QStringLiteral("007"));
        QVERIFY2(QTest::qWaitFor([&] { return m_p->quiet(); }, 180000), qPrintable(m_p->why()));
        for (const QString &line : m_p->sim.received())
            QVERIFY2(!line.startsWith(QLatin1String("99 DC 08")), qPrintable(line));
        QCOMPARE(m_p->sim.dump(0xDC08, 4), before.mid(1));
        const qsizetype sent = m_p->sim.received().size();
        QTest::mouseClick(transfer, Qt::LeftButton);
        QCOMPARE(m_p->messages.asked().last().message, ConnectionWatch::ConnectionLostNotWritten);
        QVERIFY(form);
        quit->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form, 120000);
        QVERIFY2(QTest::qWaitFor([&] { return m_p->idle(); }, 180000), qPrintable(m_p->why()));
        for (const QString &line : m_p->sim.received().mid(sent))
            QVERIFY2(!line.startsWith(QLatin1String("97 DC")) && !line.startsWith(QLatin1String("99 DC")),
                     qPrintable(line));
        QCOMPARE(m_p->sim.dump(0xDC08, 4), before.mid(1));
    }
};

MORVANE_QTEST_MAIN(LostWritesTest)
#include "LostWritesTest.moc"
