// The accessory panel without its window: outputs, the accessory commands it queues, Program / SetUp, options.
#include "FakeOperateHost.h"
#include "core/MorvaneState.h"
#include "operate/AccessoryModel.h"
#include "operate/BasicTurnoutControl.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every command waiting on the command queue, oldest first, as spaced hex.
QStringList queued(MorvaneState &state)
{
    QStringList out;
    while (state.queue.waiting() > 0) {
        out << QString::fromLatin1(state.queue.next().command.toHex(' ').toUpper());
        state.queue.consumeNext();
    }
    return out;
}

class Accessory : public ::testing::Test
{
protected:
    // A station is connected unless a test says otherwise.
    Accessory() { state.linkOwned().bConnected = true; }
    // An accessory decoder on board address 2: outputs 1-4 at addresses 5-8.
    clsItem &addAccessory(int index, quint8 cv1 = 2)
    {
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeAccessory);
        it.setMainCV(0, cv1);
        host.items[index] = it;
        return host.items[index];
    }
    void open(quint8 cv1 = 2)
    {
        addAccessory(0, cv1);
        ASSERT_TRUE(m.open(QStringLiteral("L1")));
        // The list's rebuild would record the owner of each address.
        for (int k = 0; k < 4; ++k) {
            state.turnoutsOwned().TurnoutTable[std::size_t(5 + k)][1] = 1;
            state.turnoutsOwned().TurnoutTable[std::size_t(5 + k)][0] = std::int16_t(k);
        }
    }
    MorvaneState state;
    FakeOperateHost host;
    QList<QPair<int, int>> notified;
    BasicTurnoutControl turnouts{state, host, [this](int owner, int index) { notified.append({owner, index}); }};
    AccessoryModel m{host, state, turnouts};
};

TEST_F(Accessory, FirstOpeningSetsUpFourOutputsFromTheTurnoutStates)
{
    state.turnoutsOwned().TurnoutStates[0] = 0xDF; // address 6 reversed in the command station
    open();
    const clsItem &it = host.items[0];
    EXPECT_EQ(it.flagAt(8), QLatin1Char('Y'));
    EXPECT_EQ(it.Controller(), 17);
    EXPECT_TRUE(m.optionsChanged());
    EXPECT_EQ(m.frameCaption(), QStringLiteral("Program / Setup  -  CS01"));
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(m.buttonsEnabled(k));
        EXPECT_EQ(m.captionLabel(k), QStringLiteral(" Output %1").arg(k + 1));
        EXPECT_EQ(m.addressLabel(k), QStringLiteral(" Addr %1").arg(5 + k, 4, 10, QLatin1Char('0')));
    }
    EXPECT_EQ(m.normalPicture(1), QStringLiteral("GreenUpOff"));
    EXPECT_EQ(m.reversePicture(1), QStringLiteral("RedDown"));
    EXPECT_EQ(m.normalPicture(0), QStringLiteral("GreenUp"));
    for (int k = 4; k < 8; ++k) {
        EXPECT_FALSE(m.buttonsEnabled(k));
        EXPECT_EQ(m.captionLabel(k), QStringLiteral(" Not Used"));
        EXPECT_EQ(m.addressLabel(k), QStringLiteral(" ===="));
        EXPECT_EQ(m.normalPicture(k), QStringLiteral("GreyUp"));
    }
    EXPECT_EQ(it.FunctionsLow(), 0x0D);
    EXPECT_TRUE(m.statesChanged());
}

TEST_F(Accessory, AnOutputPressQueuesItsAccessoryCommand)
{
    open();
    m.clickOutput(3); // output 2 Reverse: address 6
    m.clickOutput(0); // output 1 Normal: address 5
    EXPECT_EQ(queued(state), QStringList({"05 01 AD 00 06 04 00", "05 01 AD 00 05 03 00"}));
    EXPECT_EQ(host.cells[QStringLiteral("L1/Funct 1-8")], QStringLiteral("0200____"));
    EXPECT_EQ(host.items[0].FunctionsLow() & 0x0F, 0x0D);
    EXPECT_FALSE(state.turnouts().TurnoutStates[0] & 0x20); // address 6 is bit 5 of byte 0
    EXPECT_EQ(notified, (QList<QPair<int, int>>{{1, 3}, {1, 0}}));
    m.toggleOutput(2);
    EXPECT_EQ(queued(state), QStringList({"05 01 AD 00 06 03 00"}));
}

// With no station connected (the link lost, the panel holding its reconnection) nothing is kept to go out later:
// an output press and a set-up direction queue nothing, and the outputs, the item's record and the direction show
// what they showed before (the panel names them not sent, from the event loop).
TEST_F(Accessory, PressesWhileNoStationIsConnectedQueueNothingAndShowWhatWas)
{
    open();
    state.linkOwned().bConnected = false;
    const quint8 stored = host.items[0].FunctionsLow();
    const bool normal2 = m.isNormal(1);
    m.clickOutput(normal2 ? 3 : 2);
    m.toggleOutput(3);
    m.setProgramMode(true);
    m.setAddressText(QStringLiteral("5"));
    const bool lit = m.normalLit();
    EXPECT_TRUE(m.clickDirection(lit ? 1 : 0));
    EXPECT_TRUE(queued(state).isEmpty());
    EXPECT_EQ(m.isNormal(1), normal2);
    EXPECT_EQ(host.items[0].FunctionsLow(), stored);
    EXPECT_EQ(m.normalLit(), lit);
    EXPECT_TRUE(notified.isEmpty()); // no other panel or diagram was told of a throw
}

TEST_F(Accessory, OutputsWithoutAValidAddressSendNothing)
{
    open(0); // CV1 = 0: addresses -3..0
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(m.buttonsEnabled(k));
        EXPECT_EQ(m.addressLabel(k), QStringLiteral(" Addr ----"));
    }
    m.clickOutput(0);
    m.keyDown(Qt::Key_1);
    EXPECT_TRUE(queued(state).isEmpty());
    turnouts.updateTurnoutState(2045, u'N');
    turnouts.updateTurnoutState(0, u'R');
    EXPECT_TRUE(queued(state).isEmpty());
}

// A manual accessory carries an address per output: the panel throws the address the list shows for it.
TEST_F(Accessory, PerOutputAddressesOfAManualAccessory)
{
    clsItem &it = addAccessory(0, 1);
    it.setHiddenCV(123, 1);  // hidden CV 124: manual
    it.setHiddenCV(113, 2);  // hidden CV 114: two outputs
    it.setHiddenCV(0, 0x2C); // output 1 at 300
    it.setHiddenCV(8, 0x01);
    it.setHiddenCV(1, 7); // output 2 at 7
    ASSERT_TRUE(m.open(QStringLiteral("L1")));
    EXPECT_EQ(m.outputCount(), 2);
    EXPECT_EQ(m.address(0), 300);
    EXPECT_FALSE(m.exists(2));
    m.clickOutput(1);
    m.clickOutput(2);
    EXPECT_EQ(queued(state), QStringList({"05 01 AD 01 2C 04 00", "05 01 AD 00 07 03 00"}));
}

TEST_F(Accessory, LinkedChangeShowsWithoutSending)
{
    open();
    m.updateLinkedTurnout(3);
    EXPECT_FALSE(m.isNormal(1));
    EXPECT_EQ(host.cells[QStringLiteral("L1/Funct 1-8")], QStringLiteral("0200____"));
    EXPECT_TRUE(queued(state).isEmpty());
}

TEST_F(Accessory, HotKeysOnlyInOperateMode)
{
    open();
    m.keyDown(Qt::Key_3);
    EXPECT_EQ(queued(state), QStringList({"05 01 AD 00 07 04 00"}));
    m.keyDown(Qt::Key_3, true); // keypad
    m.setProgramMode(true);
    m.keyDown(Qt::Key_3);
    EXPECT_EQ(m.keyDown(Qt::Key_X), AccessoryModel::KeyAction::None);
    m.keyDown(Qt::Key_Pause);
    EXPECT_EQ(host.emStops, 1);
    m.setProgramMode(false);
    m.addressFocus();
    m.keyDown(Qt::Key_3);
    EXPECT_TRUE(queued(state).isEmpty());
    m.validateAddress();
    EXPECT_EQ(m.keyDown(Qt::Key_X), AccessoryModel::KeyAction::Close);
}

TEST_F(Accessory, ProgramAddressThrowsAndWatchesSensedTurnouts)
{
    open();
    m.setProgramMode(true);
    EXPECT_EQ(AccessoryModel::addressChar(QLatin1Char('n')), AccessoryModel::CharAction::Normal);
    EXPECT_EQ(AccessoryModel::addressChar(QLatin1Char('x')), AccessoryModel::CharAction::Swallow);
    m.setAddressText(QStringLiteral("5"));
    EXPECT_TRUE(m.clickDirection(0));
    EXPECT_EQ(host.items[0].Speed(), 5);
    EXPECT_EQ(queued(state), QStringList({"05 01 AD 00 05 03 00"}));
    EXPECT_EQ(notified.last(), qMakePair(1, 0)); // the owner's panel shows its output 1 Normal

    state.turnoutsOwned().TurnoutTable[100][3] = 17;    // sensed by an AIU input
    state.turnoutsOwned().TurnoutTable[100][0] = 0x200; // reported Normal, last commanded Reverse
    m.setAddressText(QStringLiteral("100"));
    EXPECT_TRUE(m.validateAddress());
    EXPECT_EQ(m.addressText(), QStringLiteral("0100"));
    EXPECT_TRUE(m.sensedLabelVisible() && m.sensedPictureVisible() && m.sensedNormal());
    EXPECT_EQ(m.sensedLabel(), QStringLiteral("Sensed"));
    EXPECT_FALSE(m.normalLit());
    EXPECT_EQ(state.OperAcsySensed[0], 100);
    EXPECT_EQ(state.OperAcsySensed[8], 0);
    m.updateSensedTurnout(QStringLiteral("R"));
    EXPECT_FALSE(m.sensedNormal());
    EXPECT_TRUE(queued(state).isEmpty());

    m.setAddressText(QStringLiteral("3000"));
    EXPECT_FALSE(m.validateAddress());
    EXPECT_EQ(m.addressText(), QStringLiteral("0000"));
    EXPECT_EQ(state.OperAcsySensed[0], 100);
    EXPECT_FALSE(m.clickDirection(1));
    EXPECT_FALSE(m.checkState());
    EXPECT_EQ(host.items[0].Speed(), 0);
    EXPECT_TRUE(queued(state).isEmpty());

    m.setProgramMode(false);
    EXPECT_FALSE(m.sensedLabelVisible());
    EXPECT_EQ(state.OperAcsySensed[0], 0);
}

TEST_F(Accessory, OptionsAndUpdateItem)
{
    open();
    m.openOptions();
    m.setUseBox(1, false);
    m.captionBox(0) = QString(25, QLatin1Char('a'));
    EXPECT_FALSE(m.validateCaption(0));
    EXPECT_EQ(m.captionBox(0).size(), 24);
    m.captionBox(2).clear();
    EXPECT_TRUE(m.validateCaption(2));
    EXPECT_EQ(m.captionBox(2), QStringLiteral("Output 3"));
    m.captionBox(3) = QStringLiteral("Yard & Siding");
    m.validateCaption(3);
    m.acceptOptions();
    EXPECT_FALSE(m.buttonsEnabled(1));
    EXPECT_EQ(m.normalPicture(1), QStringLiteral("GreyUp"));
    EXPECT_EQ(m.captionLabel(3), QStringLiteral("Yard & Siding"));

    m.close(true);
    ASSERT_EQ(host.items.size(), 2u);
    const clsItem &old = host.items[0];
    const clsItem &copy = host.items[1];
    EXPECT_TRUE(old.Deleted());
    EXPECT_EQ(old.Controller(), 0);
    EXPECT_EQ(old.flagAt(1), QLatin1Char('_'));
    EXPECT_EQ(copy.flagAt(2), QLatin1Char('E'));
    EXPECT_EQ(copy.Controller(), 0);
    EXPECT_EQ(copy.FunctionName(3), QStringLiteral("Yard & Siding").leftJustified(24, QLatin1Char(' ')));
    EXPECT_EQ(copy.FunctionCode(1) & 1, 0);
    EXPECT_EQ(copy.FunctionCode(0) & 1, 1);
    EXPECT_EQ(host.statusChanges, 1);
    EXPECT_EQ(host.slotMap, QStringLiteral("DDDDDDDD"));
}

TEST_F(Accessory, CancelKeepsTheOutputsInUse)
{
    open();
    m.openOptions();
    m.setUseBox(0, false);
    m.cancelOptions();
    EXPECT_TRUE(m.buttonsEnabled(0));
    EXPECT_EQ(m.captionLabel(0), QStringLiteral(" Output 1"));
}

} // namespace
