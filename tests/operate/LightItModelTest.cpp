// The Light-It panel without its window: the commands of its three modes and the brightness transfer.
#include "FakeOperateHost.h"
#include "core/MorvaneState.h"
#include "operate/LightItModel.h"
#include "operate/ThrottleCommands.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class LightIt : public ::testing::Test
{
protected:
    // A Light-It at decoder address `address` in the given stored mode (1 Loco, 2 Accessory, 4 Signal).
    void open(int mode, int address = 3, quint8 states = 0)
    {
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeAccessory);
        it.setFlagAt(6, u'L');
        it.setHiddenCV(120, quint8(mode));
        it.setHiddenCV(121, states);
        it.setMainCV(142, quint8(address & 0xFF));
        it.setMainCV(143, quint8(address >> 8));
        it.setMainCV(131, 0);  // CV 132: LED 0 follows F0
        it.setMainCV(132, 9);  // CV 133: LED 1 follows F9
        it.setMainCV(133, 28); // CV 134: LED 2 follows F28
        for (int k = 0; k < 18; ++k)
            it.setMainCV(144 + k, quint8(k <= 15 ? k : k + 14)); // CV 145-162: the default pictures
        for (int c = 248; c < 253; ++c)
            it.setMainCV(c, 0xFF);
        it.setMainCV(139, 250); // CV 140-142 brightness
        it.setMainCV(140, 10);
        it.setMainCV(141, 255);
        host.items[0] = it;
        ASSERT_TRUE(m.open(QStringLiteral("L1")));
    }
    QStringList wire()
    {
        host.tickAll();
        QStringList out;
        for (const auto &b : host.entries[0].wire)
            out << QString::fromLatin1(b.toHex(' ').toUpper());
        host.entries[0].wire.clear();
        return out;
    }
    quint8 cv(int n) { return host.items[0].MainCV(n - 1); }
    QString column() { return host.cells[QStringLiteral("L1/Funct 1-8")]; }

    MorvaneState state;
    FakeOperateHost host;
    LightItModel m{host, state};
};

TEST_F(LightIt, LocoModeRebuildsTheFunctionStatesAndTogglesThem)
{
    open(1, 3, 0x02); // LED 1 on
    EXPECT_EQ(cv(249), 0);
    EXPECT_EQ(cv(251), 0x01); // F9
    EXPECT_EQ(cv(253), 0);
    EXPECT_EQ(m.ledFunctionLabel(1), QStringLiteral("F9"));
    EXPECT_TRUE(m.ledLit(1));
    m.pressLed(0);
    EXPECT_EQ(wire(), QStringList({"05 01 A2 00 03 07 10"}));
    EXPECT_EQ(column(), QStringLiteral("GY_____L"));
    m.pressLed(2);
    m.pressLed(1); // overwrites the command not yet taken
    EXPECT_EQ(wire(), QStringList({"05 01 A2 00 03 09 00"}));
    EXPECT_EQ(cv(253), 0x80);
    EXPECT_EQ(column(), QStringLiteral("G_R____L"));
    EXPECT_TRUE(m.statesChanged());
}

TEST_F(LightIt, LocoAddressFromOneHundredAndTwentyEightIsLong)
{
    open(1, 128);
    m.pressLed(0);
    EXPECT_EQ(wire(), QStringList({"05 01 A2 C0 80 07 10"}));
}

TEST_F(LightIt, AccessoryModeSwitchesAllThreeLeds)
{
    open(2, 10);
    EXPECT_FALSE(m.ledButtonsEnabled());
    m.pressAccessory();
    EXPECT_EQ(wire(), QStringList({"05 01 AD 00 0A 03 00"}));
    EXPECT_EQ(host.items[0].HiddenCV(121), 0x0F);
    EXPECT_EQ(column(), QStringLiteral("GYR____A"));
    EXPECT_TRUE(m.ledLit(2));
    m.pressAccessory();
    EXPECT_EQ(wire(), QStringList({"05 01 AD 00 0A 04 00"}));
    EXPECT_EQ(host.items[0].HiddenCV(121), 0x00);
    EXPECT_EQ(column(), QStringLiteral("_______A"));
}

TEST_F(LightIt, SignalModeSendsAspects)
{
    open(4, 10);
    m.pressAspect(9);
    m.pressAspect(17);
    EXPECT_EQ(wire(), QStringList({"05 01 AD 00 0A 05 1F"}));
    EXPECT_EQ(column(), QStringLiteral("____31_S"));
    EXPECT_EQ(m.selectedAspect(), 17);
    m.pressAspect(9);
    EXPECT_EQ(wire(), QStringList({"05 01 AD 00 0A 05 09"}));
    EXPECT_EQ(column(), QStringLiteral("G_R_09_S"));
    m.pressAspect(16);
    EXPECT_EQ(wire(), QStringList({"05 01 AD 00 0A 05 1E"}));
}

TEST_F(LightIt, AnAddressNoCommandCanCarrySendsNothing)
{
    open(2, 0);
    m.pressAccessory();
    EXPECT_TRUE(wire().isEmpty());
    EXPECT_EQ(column(), QStringLiteral("GYR____A")); // the panel still shows what was asked
}

TEST_F(LightIt, BrightnessButtons)
{
    open(1);
    m.brightnessButton(1);
    EXPECT_EQ(cv(140), 255);
    m.selectBrightness(1);
    m.brightnessButton(2);
    EXPECT_EQ(cv(141), 0);
    EXPECT_TRUE(m.statesChanged());
    EXPECT_TRUE(wire().isEmpty()); // nothing is sent before Confirm

    LightItModel other(host, state);
    host.items[1] = host.items[0];
    host.items[1].setMainCV(139, 255);
    ASSERT_TRUE(other.open(QStringLiteral("L2")));
    other.brightnessButton(0);
    EXPECT_EQ(host.items[1].MainCV(139), 255);
    EXPECT_FALSE(other.statesChanged());
}

TEST_F(LightIt, BrightnessTransferAsksForEachLed)
{
    open(1, 3);
    m.beginTransfer();
    ASSERT_EQ(m.transferLed(), 0);
    EXPECT_TRUE(m.transferQuestion().startsWith(QStringLiteral(" To transfer the W/G LED Brightness setting")));
    EXPECT_FALSE(m.answerTransfer(false));
    m.nextTransferLed();
    EXPECT_TRUE(m.answerTransfer(true)); // LED 1 (Y), brightness 10, to CV 141
    m.nextTransferLed();
    EXPECT_FALSE(m.answerTransfer(false));
    m.nextTransferLed();
    EXPECT_FALSE(m.transferring());
    const QStringList sent = wire();
    ASSERT_EQ(sent, QStringList({"07 01 95 08 03 EC 8C 0A 69"}));

    state.linkOwned().bNCEUSB = true;
    m.beginTransfer();
    EXPECT_TRUE(m.answerTransfer(true));
    EXPECT_EQ(wire(), QStringList({"06 01 AE 00 03 00 8C FA"}));
}

// The link drops with a signal aspect on the line unanswered and another written behind it: the panel and the
// list show the aspect the station was sent and name it as not confirmed, and the one it never got.
TEST_F(LightIt, ALostLinkShowsTheAspectTheStationWasSent)
{
    open(4, 10);
    QStringList notSent;
    QObject::connect(&m, &LightItModel::commandsNotSent, [&](const QStringList &lines) { notSent << lines; });
    m.pressAspect(9);
    host.entries[0].tick(false); // on the line, its answer held back
    const QString sentColumn = column();
    m.pressAspect(3);
    ASSERT_EQ(m.selectedAspect(), 3);
    host.entries[0].loseLink();
    EXPECT_EQ(m.selectedAspect(), 9);
    EXPECT_EQ(column(), sentColumn);
    EXPECT_EQ(notSent,
              QStringList({QStringLiteral("Aspect 9  -  Not Confirmed"), QStringLiteral("Aspect 3  -  Not Sent")}));
    EXPECT_EQ(wire(), QStringList({"05 01 AD 00 0A 05 09"}));
}

TEST_F(LightIt, ClosingGivesTheSlotBackAndFlagsChangedStates)
{
    open(2, 10);
    m.pressAccessory();
    m.close();
    EXPECT_EQ(host.statusChanges, 1);
    EXPECT_EQ(host.items[0].Controller(), 0);
    EXPECT_EQ(host.slotMap, QStringLiteral("DDDDDDDD"));
}

} // namespace
