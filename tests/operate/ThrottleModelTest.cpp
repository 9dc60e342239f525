// The throttle panel's behaviour without its window: slotMap, the commands on the wire, stops and options.
#include "FakeOperateHost.h"
#include "core/MorvaneState.h"
#include "operate/ProgramOperateHost.h"
#include "operate/ThrottleModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QStringList shown(const QByteArrayList &wire)
{
    QStringList out;
    for (const auto &b : wire)
        out << QString::fromLatin1(b.toHex(' ').toUpper());
    return out;
}

QStringList expected(std::initializer_list<const char *> list)
{
    QStringList out;
    for (auto s : list)
        out << QString::fromLatin1(s);
    return out;
}

class Throttle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.addLoco(0);
        ASSERT_TRUE(m.open(QStringLiteral("L1")));
    }
    FakeOperateEntry &entry() { return host.entries[std::size_t(m.slot() - 1)]; }
    // One link tick with the outbox given its turn, as its timer would.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            entry().tick();
            flushOutbox();
        }
    }
    void flushOutbox()
    {
        for (auto *box : m.findChildren<OperateOutbox *>())
            box->flush();
    }
    FakeOperateHost host;
    ThrottleModel m{host};
};

TEST(ThrottleSlots, PanelsTakeTheFirstFreeSlotAndANinthIsRefused)
{
    FakeOperateHost host;
    std::vector<std::unique_ptr<ThrottleModel>> panels;
    for (int i = 0; i < 9; ++i)
        host.addLoco(i);
    for (int i = 0; i < 3; ++i) {
        panels.push_back(std::make_unique<ThrottleModel>(host));
        ASSERT_TRUE(panels.back()->open(QStringLiteral("L%1").arg(i + 1)));
        EXPECT_EQ(panels.back()->slot(), i + 1);
        EXPECT_EQ(host.items[i].Controller(), 17 + i);
        EXPECT_EQ(host.items[i].flagAt(1), QLatin1Char('A'));
    }
    EXPECT_EQ(panels[1]->speedFrameCaption(), QStringLiteral("Speed  -  CS02"));
    panels[1]->close(false);
    EXPECT_EQ(host.items[1].Controller(), 0);
    EXPECT_EQ(host.items[1].flagAt(1), QLatin1Char('_'));
    EXPECT_EQ(host.slotMap, QStringLiteral("ADADDDDD"));

    auto next = std::make_unique<ThrottleModel>(host);
    ASSERT_TRUE(next->open(QStringLiteral("L4")));
    EXPECT_EQ(next->slot(), 2);
    panels.push_back(std::move(next));
    for (int i = 4; i < 9; ++i) {
        panels.push_back(std::make_unique<ThrottleModel>(host));
        ASSERT_TRUE(panels.back()->open(QStringLiteral("L%1").arg(i + 1)));
    }
    EXPECT_EQ(host.slotMap, QStringLiteral("AAAAAAAA"));
    ThrottleModel ninth(host);
    EXPECT_FALSE(ninth.open(QStringLiteral("L1")));
    EXPECT_EQ(host.operateCount, 8);
}

TEST_F(Throttle, OpeningResetsTheRunStateWithoutSending)
{
    EXPECT_EQ(host.items[0].Speed(), 0);
    EXPECT_TRUE(host.items[0].Forward());
    EXPECT_FALSE(entry().pending());
    EXPECT_EQ(m.fnTag(0), ThrottleModel::FnTag::LatchDn);
    EXPECT_EQ(m.fnTag(1), ThrottleModel::FnTag::PressOf); // code 1
    EXPECT_EQ(m.fnTag(2), ThrottleModel::FnTag::LatchDn); // code 3
    EXPECT_EQ(m.fnTag(6), ThrottleModel::FnTag::LatchGy); // code 2
    EXPECT_EQ(m.fnTag(7), ThrottleModel::FnTag::PressGy); // code 0
    EXPECT_EQ(m.fnLabel(0), QStringLiteral("FL - Headlight"));
    EXPECT_EQ(m.speedText(), QStringLiteral("00%"));
}

TEST_F(Throttle, TwoWritesBeforeATickSendOnlyTheLast)
{
    m.stepButton(1); // + one major step: half a division
    m.stepButton(1);
    tick(3);
    // 30 degrees on a 28-step dial: (30-6)*28/294 = 2.29 -> step 2 -> 4*2+12
    EXPECT_EQ(shown(entry().wire), expected({"05 01 A2 00 03 02 14"}));
    EXPECT_EQ(host.cells[QStringLiteral("L1/Speed")], QStringLiteral("F 002 "));
    EXPECT_EQ(host.cells[QStringLiteral("L1/SpSts")], QStringLiteral(" 28"));
}

TEST_F(Throttle, FunctionPressesAndMomentaryRelease)
{
    m.pressFunction(0); // F0 latching on
    tick();
    m.pressFunction(5); // F5 momentary: on while held
    tick();
    m.releaseFunction(5);
    tick();
    m.pressFunction(7); // not in use: sends group two again with the current states
    tick();
    EXPECT_EQ(shown(entry().wire), expected({"05 01 93 10 03 90 93", "05 01 93 10 03 B1 B2", "05 01 93 10 03 B0 B3",
                                             "05 01 93 10 03 B0 B3"}));
    EXPECT_EQ(host.cells[QStringLiteral("L1/FL")], QStringLiteral("L"));
    EXPECT_EQ(host.cells[QStringLiteral("L1/Funct 1-8")], QStringLiteral("________"));
    EXPECT_EQ(host.items[0].FunctionsLow(), 0x10);
}

// A short click ends before the link's next tick: the press still reaches the station, then the release.
TEST_F(Throttle, EveryShortMomentaryPressReachesTheWireBeforeItsRelease)
{
    host.usb = true;
    for (int i = 0; i < 10; ++i) {
        m.pressFunction(5);
        m.releaseFunction(5);
        tick(2);
    }
    QStringList want;
    for (int i = 0; i < 10; ++i)
        want << QStringLiteral("05 01 A2 00 03 08 01") << QStringLiteral("05 01 A2 00 03 08 00");
    EXPECT_EQ(shown(entry().wire), want);

    // A speed change while the horn (F5) is held goes between its press and its release.
    entry().wire.clear();
    m.pressFunction(5);
    m.stepButton(1);
    m.releaseFunction(5);
    tick(3);
    EXPECT_EQ(shown(entry().wire), expected({"05 01 A2 00 03 08 01", "05 01 A2 00 03 02 10", "05 01 A2 00 03 08 00"}));
}

// The link is lost with a speed step handed to the station but unanswered and a function not sent: the station
// may hold the speed, so the panel and the list keep it; the function goes back and is named as not sent. While
// no station is connected the panel does not move.
TEST_F(Throttle, ALostLinkKeepsWhatTheStationWasSentAndNamesWhatWasNot)
{
    m.stepButton(1);
    m.pressFunction(2);
    tick(2); // both acknowledged
    QStringList notSent;
    QObject::connect(&m, &ThrottleModel::commandsNotSent, [&](const QStringList &lines) { notSent << lines; });

    m.stepButton(1);
    m.pressFunction(3);
    entry().tick(false); // the speed went out but no answer came
    const QString speedText = m.speedText();
    const QString speedCell = host.cells[QStringLiteral("L1/Speed")];
    const qint16 speed = host.items[0].Speed();
    ASSERT_EQ(speedCell, QStringLiteral("F 002 "));
    ASSERT_EQ(m.fnTag(3), ThrottleModel::FnTag::PressOn);
    entry().loseLink();
    EXPECT_EQ(m.speedText(), speedText);
    EXPECT_EQ(host.cells[QStringLiteral("L1/Speed")], speedCell);
    EXPECT_EQ(host.items[0].Speed(), speed);
    EXPECT_EQ(m.fnTag(2), ThrottleModel::FnTag::LatchUp);
    EXPECT_EQ(m.fnTag(3), ThrottleModel::FnTag::PressOf); // a momentary F3 held: its press never arrived
    EXPECT_EQ(host.cells[QStringLiteral("L1/Funct 1-8")], QStringLiteral("_2______"));
    EXPECT_EQ(host.items[0].FunctionsLow(), 0x02);
    EXPECT_EQ(notSent,
              QStringList({QStringLiteral("Speed %1 (Step %2) Forward  -  Not Confirmed").arg(speedText, m.stepText()),
                           QStringLiteral("Functions FL - F4  -  Not Sent")}));

    host.connected = false;
    entry().wire.clear();
    const ThrottleModel::FnTag f4 = m.fnTag(4);
    m.stepButton(1);
    m.pressFunction(4);
    m.setDirection(false);
    tick(3);
    EXPECT_EQ(m.speedText(), speedText);
    EXPECT_EQ(host.items[0].Speed(), speed);
    EXPECT_TRUE(host.items[0].Forward());
    EXPECT_EQ(m.fnTag(4), f4);
    EXPECT_TRUE(entry().wire.isEmpty());
}

// The command server refuses a command (its ring is full): the panel and the list go back to what the station
// last took of that kind and the command is named; a refused command behind a later one of its kind changes
// nothing shown.
TEST_F(Throttle, ARefusedCommandGoesBackToWhatTheStationTook)
{
    m.stepButton(1);
    tick(); // acknowledged
    const QString takenText = m.speedText();
    const QString takenCell = host.cells[QStringLiteral("L1/Speed")];
    QStringList notSent;
    QObject::connect(&m, &ThrottleModel::commandsNotSent, [&](const QStringList &lines) { notSent << lines; });

    m.stepButton(1);
    const QString refusedName = QStringLiteral("Speed %1 (Step %2) Forward").arg(m.speedText(), m.stepText());
    ASSERT_NE(m.speedText(), takenText);
    entry().refuse();
    EXPECT_EQ(m.speedText(), takenText);
    EXPECT_EQ(host.cells[QStringLiteral("L1/Speed")], takenCell);
    EXPECT_EQ(notSent, QStringList{refusedName + QStringLiteral("  -  Not Sent")});

    m.pressFunction(2);
    flushOutbox();
    ASSERT_EQ(m.fnTag(2), ThrottleModel::FnTag::LatchUp);
    entry().refuse();
    EXPECT_EQ(m.fnTag(2), ThrottleModel::FnTag::LatchDn);
    EXPECT_EQ(host.items[0].FunctionsLow() & 0x02, 0);
    EXPECT_EQ(notSent.last(), QStringLiteral("Functions FL - F4  -  Not Sent"));
}

// After the station's emergency stop the list shows the locomotive at rest, as the panel does.
TEST_F(Throttle, AnEmergencyStopLeavesTheListAndThePanelAtRest)
{
    m.stepButton(1);
    tick();
    ASSERT_EQ(host.cells[QStringLiteral("L1/Speed")], QStringLiteral("F 001 "));
    m.externalEmStop();
    m.clearEmStop();
    EXPECT_EQ(m.speedText(), QStringLiteral("00%"));
    EXPECT_EQ(host.items[0].Speed(), 0);
    EXPECT_EQ(host.cells[QStringLiteral("L1/Speed")], QStringLiteral("F 000 "));
}

TEST_F(Throttle, FunctionsThroughTheUsbInterfaceUseTheLocoCommand)
{
    host.usb = true;
    m.pressFunction(2);
    tick();
    EXPECT_EQ(shown(entry().wire), expected({"05 01 A2 00 03 07 02"}));
}

TEST_F(Throttle, ADirectionChangeFollowsAPendingSpeedInsteadOfReplacingIt)
{
    m.stepButton(1);
    m.setDirection(false);
    tick(3);
    EXPECT_EQ(shown(entry().wire), expected({"05 01 A2 00 03 02 10", "05 01 A2 00 03 01 10"}));
    EXPECT_EQ(host.cells[QStringLiteral("L1/Speed")], QStringLiteral("R 001 "));
}

TEST_F(Throttle, StopSendsSpeedAndBothGroupsThenASecondPressCloses)
{
    m.pressFunction(2);
    tick();
    m.stepButton(1);
    m.setDirection(false);
    tick(2);
    entry().wire.clear();

    m.stopButton();
    EXPECT_TRUE(m.stopBusy());
    m.stopButton(); // ignored while the first press is still sending
    tick(4);
    EXPECT_FALSE(m.stopBusy());
    EXPECT_EQ(shown(entry().wire), expected({"05 01 A2 00 03 02 00", "05 01 93 10 03 80 83", "05 01 93 10 03 B0 B3"}));
    EXPECT_TRUE(m.itemStopped());
    EXPECT_EQ(m.fnTag(2), ThrottleModel::FnTag::LatchDn);
    EXPECT_EQ(m.stopTooltip(), QStringLiteral("Close Item #1 Operation"));

    // After the stop the next function press starts from all off.
    entry().wire.clear();
    m.pressFunction(1);
    tick();
    EXPECT_EQ(shown(entry().wire), expected({"05 01 93 10 03 81 82"}));

    int closes = 0;
    QObject::connect(&m, &ThrottleModel::closeRequested, [&] { ++closes; });
    m.stopButton(); // a function press does not end the stopped state
    EXPECT_EQ(closes, 1);
}

// With no command station the link empties every entry on each tick: the stop's waits still end.
TEST_F(Throttle, StopSequenceEndsWithTheLinkDown)
{
    m.stepButton(1);
    m.pressFunction(2);
    m.stopButton();
    EXPECT_TRUE(m.stopBusy());
    for (int i = 0; i < 10 && m.stopBusy(); ++i) {
        entry().drop(); // the unconnected link tick
        flushOutbox();
    }
    entry().drop();
    EXPECT_FALSE(m.stopBusy());
    EXPECT_TRUE(m.itemStopped());
    EXPECT_TRUE(entry().wire.isEmpty());
    EXPECT_EQ(host.items[0].FunctionsLow(), 0);
    EXPECT_EQ(host.items[0].Speed(), 0);
}

TEST_F(Throttle, DialOffZeroAfterStopStopsAgainInsteadOfClosing)
{
    m.stopButton();
    tick(4);
    m.stepButton(1);
    EXPECT_FALSE(m.itemStopped());
    int closes = 0;
    QObject::connect(&m, &ThrottleModel::closeRequested, [&] { ++closes; });
    m.stopButton();
    EXPECT_EQ(closes, 0);
}

TEST_F(Throttle, EmergencyButtonStopsThisItemThenEverything)
{
    m.stepButton(1); // pending, never taken
    m.emergencyButton();
    tick();
    EXPECT_EQ(shown(entry().wire), expected({"05 01 A2 00 03 06 00"}));
    EXPECT_EQ(host.items[0].Speed(), 0);
    EXPECT_TRUE(m.emStop());
    EXPECT_EQ(m.emStopTooltip(), QStringLiteral("Emergency Stop - All Items"));
    EXPECT_EQ(host.cells[QStringLiteral("L1/Speed")], QStringLiteral("F 000 "));
    EXPECT_EQ(host.emStops, 0);
    m.emergencyButton();
    EXPECT_EQ(host.emStops, 1);
    m.clearEmStop();
    EXPECT_FALSE(m.emStop());
    EXPECT_EQ(m.emStopTooltip(), QStringLiteral("Emergency Stop - This Item"));
}

TEST_F(Throttle, ExternalEmergencyStopDropsThePendingCommandAndSendsNothing)
{
    m.stepButton(1);
    host.items[0].setSpeed(7);
    m.externalEmStop();
    tick();
    EXPECT_TRUE(entry().wire.isEmpty());
    // The station stopped the locomotive: the item is at rest, as the dial is.
    EXPECT_EQ(host.items[0].Speed(), 0);
    EXPECT_EQ(m.angle(), 0);
}

TEST_F(Throttle, DiscClickFromRestMovesOneDivision)
{
    m.clickDisc(660 + 550 * 0.5, 660 + 550 * 0.866); // at mark 10
    EXPECT_DOUBLE_EQ(m.angle(), 30);                 // disc step 1.0 = 30 degrees
    EXPECT_EQ(m.stepText(), QStringLiteral("02"));
    EXPECT_TRUE(m.speedActive());
}

TEST_F(Throttle, KeysAndTheOptionsMode)
{
    EXPECT_TRUE(m.keyDown(Qt::Key_I, false, false));
    EXPECT_DOUBLE_EQ(m.angle(), 15);
    EXPECT_TRUE(m.keyDown(Qt::Key_U, false, false));
    EXPECT_DOUBLE_EQ(m.angle(), 18);
    EXPECT_FALSE(m.keyDown(Qt::Key_Up, false, false)); // plain Up is the pointer's own key
    EXPECT_TRUE(m.keyDown(Qt::Key_Down, true, false));
    EXPECT_DOUBLE_EQ(m.angle(), 15);
    EXPECT_FALSE(m.keyDown(Qt::Key_9, false, false));
    EXPECT_FALSE(m.keyDown(Qt::Key_3, false, true)); // keypad digits do nothing

    m.stopForOptions();
    m.openOptions();
    EXPECT_FALSE(m.keyDown(Qt::Key_F, false, false));
    EXPECT_FALSE(m.keyDown(Qt::Key_1, false, false));
    m.wheel(120, false);
    EXPECT_DOUBLE_EQ(m.angle(), 0);
    EXPECT_TRUE(m.keyDown(Qt::Key_Pause, false, false));
    EXPECT_TRUE(m.emStop());
}

TEST_F(Throttle, WheelSteps)
{
    m.wheel(120, true);
    EXPECT_DOUBLE_EQ(m.angle(), 15);
    m.wheel(120, false);
    EXPECT_DOUBLE_EQ(m.angle(), 18);
    m.wheel(-120, false);
    m.wheel(-120, true);
    EXPECT_DOUBLE_EQ(m.angle(), 0);
}

TEST_F(Throttle, OptionsChangeButtonsAndUpdateItemReleasesTheReplacedRecord)
{
    m.openOptions();
    auto &b = m.boxes();
    b.caption[2] = QString(19, QLatin1Char('x'));
    EXPECT_FALSE(m.validateCaption(3));
    EXPECT_EQ(b.caption[2].size(), 18);
    b.caption[3].clear();
    EXPECT_TRUE(m.validateCaption(4));
    EXPECT_EQ(b.caption[3], QStringLiteral("Function - F4"));
    b.use[6] = true;   // F7 in use, momentary
    b.latch[0] = true; // F1 latching
    b.centreZero = true;
    m.acceptOptions();
    EXPECT_TRUE(m.optionsChanged());
    EXPECT_EQ(m.fnTag(1), ThrottleModel::FnTag::LatchDn);
    EXPECT_EQ(m.fnTag(7), ThrottleModel::FnTag::PressOf);
    EXPECT_DOUBLE_EQ(m.angle(), 150);
    EXPECT_FALSE(entry().pending()); // nothing is sent by the options

    m.close(true);
    ASSERT_EQ(host.items.size(), 2u);
    const clsItem &old = host.items[0];
    const clsItem &copy = host.items[1];
    EXPECT_TRUE(old.Deleted());
    EXPECT_EQ(old.Controller(), 0);
    EXPECT_EQ(old.flagAt(1), QLatin1Char('_'));
    EXPECT_EQ(copy.Controller(), 0);
    EXPECT_EQ(copy.flagAt(1), QLatin1Char('_'));
    EXPECT_EQ(copy.flagAt(2), QLatin1Char('E'));
    EXPECT_TRUE(copy.CentreZero());
    EXPECT_EQ(copy.FunctionName(2), QString(18, QLatin1Char('x')));
    EXPECT_EQ(copy.FunctionCode(0), 3);
    EXPECT_EQ(copy.FunctionCode(6), 1);
    EXPECT_EQ(host.slotMap, QStringLiteral("DDDDDDDD"));
    EXPECT_EQ(host.operateCount, 0);
    EXPECT_EQ(host.edits, 1);
}

TEST_F(Throttle, CancelledOptionsChangeNothingInUse)
{
    m.openOptions();
    m.boxes().use[0] = false;
    m.boxes().percent = true;
    m.cancelOptions();
    EXPECT_EQ(m.fnTag(1), ThrottleModel::FnTag::PressOf);
    EXPECT_FALSE(m.optionsChanged());
    EXPECT_FALSE(m.boxes().percent);
    m.close(true);
    EXPECT_EQ(host.items.size(), 1u);
    EXPECT_EQ(host.edits, 0);
}

// The program's own operate buffer, drained the way the link tick drains it: one entry per tick, in turn.
TEST(ThrottleInTheProgram, TheLinkTakesOnlyTheLatestCommandOfEachPanel)
{
    MorvaneState state;
    std::vector<clsItem> items(2, clsItem::blankTemplate());
    items[0].setMainCV(0, 3);
    items[1].setMainCV(0, 4);
    ProgramOperateHost host(state, items);
    state.linkOwned().bConnected = true;
    ThrottleModel a(host), b(host);
    ASSERT_TRUE(a.open(QStringLiteral("L1")));
    ASSERT_TRUE(b.open(QStringLiteral("L2")));
    EXPECT_EQ(state.opBuff.OperateSlots, QStringLiteral("AADDDDDD"));
    EXPECT_EQ(state.iOperateCount, 2);
    a.stepButton(1);
    a.stepButton(1);
    b.pressFunction(0);
    QStringList sent;
    while (const auto slot = state.opBuff.takeNextPending())
        sent << QString::fromLatin1(state.opBuff.OpCmndBuff[std::size_t(*slot)].command.toHex(' ').toUpper());
    EXPECT_EQ(sent, QStringList({"05 01 A2 00 03 02 14", "05 01 93 10 04 90 94"}));
    EXPECT_FALSE(state.opBuff.bOpCmndPending);
    a.close(false);
    b.close(false);
    EXPECT_EQ(state.opBuff.OperateSlots, QStringLiteral("DDDDDDDD"));
    EXPECT_EQ(state.iOperateCount, 0);
}

TEST(ThrottleTitle, UpdateQuestionTitle)
{
    EXPECT_EQ(ThrottleModel::updateTitle(QStringLiteral("Item #12 - Addr 3 - Big Boy")),
              QStringLiteral("Item #12 - Function/Speed Options Changed"));
}

} // namespace
