// End to end: panels of the operator's program run against a simulated station through the program's own link
// and command server. A throttle moved and a function pressed, and an accessory output thrown, put their exact
// bytes on the line; the emergency stop stops every running loco.
#include "TestMain.h"
#include "../common/StationTest.h"

#include "core/EmergencyStop.h"
#include "core/LocoPanelControl.h"
#include "core/ServerControl.h"
#include "core/UserAlert.h"
#include "link/CommandServer.h"
#include "link/LinkCoreControl.h"
#include "operate/AccessoryModel.h"
#include "operate/BasicTurnoutControl.h"
#include "operate/ProgramOperateHost.h"
#include "operate/ThrottleModel.h"
#include "platform/ScriptedMessages.h"

namespace {

// The server calls of the emergency stop, through the link's server.
class LinkServerControl : public ServerControl
{
public:
    explicit LinkServerControl(LinkSession &s) : m_s(s) {}
    bool NCEMemAccess() const override { return m_s.server() && m_s.server()->nceMemAccess(); }
    void setNumberAIUs(qint16 n) override
    {
        if (m_s.server())
            m_s.server()->setNumberAIUs(n);
    }
    void setNumberCabs(qint16 n) override
    {
        if (m_s.server())
            m_s.server()->setNumberCabs(n);
    }
    void SetEmStop() override
    {
        if (m_s.server())
            m_s.server()->setEmStop();
    }
    void ClearEmStop() override
    {
        if (m_s.server())
            m_s.server()->clearEmStop();
    }
    void setEmergencyStopActive(bool active) override { m_s.link().setEmergencyStopActive(active); }
    void TrackPower(bool on) override
    {
        if (m_s.server())
            m_s.server()->trackPower(on);
    }
    void setOperateState(bool l) override
    {
        if (m_s.server())
            m_s.server()->setOperateState(l);
    }
    void StopAllEvents() override
    {
        if (m_s.server())
            m_s.server()->stopAllEvents();
    }

private:
    LinkSession &m_s;
};

class NoAlert : public UserAlert
{
public:
    void ShowUserAlert(const QString &, int, const QString &, const QString &) override {}
    void setResumeVisible(bool) override {}
    void closeAlert() override {}
};

// A throttle as the emergency stop finds it among the open windows.
class ThrottlePanel : public QObject, public LocoPanelControl
{
public:
    explicit ThrottlePanel(ThrottleModel &m) : m_m(m) {}
    quint8 byAddrHi() const override { return m_m.addrHi(); }
    quint8 byAddrLo() const override { return m_m.addrLo(); }
    void ExternalEmStop() override { m_m.externalEmStop(); }

private:
    ThrottleModel &m_m;
};

class OperateEndToEnd : public StationTest
{
protected:
    std::vector<clsItem> items;
    std::unique_ptr<ProgramOperateHost> host;

    bool usb() const { return QLatin1String(GetParam()) == QLatin1String("powercab"); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startStation());

        // Loco 3 (28 steps) and loco 1234 (long address), and an accessory decoder on board address 2.
        clsItem loco = clsItem::blankTemplate();
        loco.setItemType(clsItem::TypeLoco);
        loco.setMainCV(0, 3);
        items.push_back(loco);
        clsItem longLoco = loco;
        longLoco.setMainCV(16, 0xC4);
        longLoco.setMainCV(17, 0xD2);
        longLoco.setMainCV(28, 0x20);
        items.push_back(longLoco);
        clsItem acsy = clsItem::blankTemplate();
        acsy.setItemType(clsItem::TypeAccessory);
        acsy.setMainCV(0, 2);
        items.push_back(acsy);
        host = std::make_unique<ProgramOperateHost>(ms, items);

        startSession();
        ASSERT_TRUE(waitConnected()) << trail();
    }

    bool onTheLine(const QString &line)
    {
        return waitUntil([&] { return received(line); }, 60000);
    }
};

TEST_P(OperateEndToEnd, AThrottleMovedAndAFunctionPressedPutTheirBytesOnTheLine)
{
    ThrottleModel throttle(*host);
    ASSERT_TRUE(throttle.open(QStringLiteral("L1")));
    throttle.stepButton(1); // 15 degrees: step 1 of 28
    EXPECT_TRUE(onTheLine(QStringLiteral("A2 00 03 02 10")));
    throttle.pressFunction(0);
    EXPECT_TRUE(onTheLine(usb() ? QStringLiteral("A2 00 03 07 10") : QStringLiteral("93 10 03 90 93")));
    throttle.setDirection(false);
    EXPECT_TRUE(onTheLine(QStringLiteral("A2 00 03 01 10")));
    throttle.close(false);
}

TEST_P(OperateEndToEnd, AnAccessoryOutputThrownPutsItsCommandOnTheLine)
{
    BasicTurnoutControl turnouts(ms, *host, {});
    AccessoryModel acsy(*host, ms, turnouts);
    ASSERT_TRUE(acsy.open(QStringLiteral("L3")));
    acsy.clickOutput(3); // output 2 Reverse: address 6
    EXPECT_TRUE(onTheLine(QStringLiteral("AD 00 06 04 00")));
    acsy.close(false);
}

TEST_P(OperateEndToEnd, TheEmergencyStopStopsEveryRunningLoco)
{
    ThrottleModel a(*host), b(*host);
    ASSERT_TRUE(a.open(QStringLiteral("L1")));
    ASSERT_TRUE(b.open(QStringLiteral("L2")));
    ThrottlePanel pa(a), pb(b);
    ms.windows.add(&pa, QStringLiteral("OperateLocoL1"));
    ms.windows.add(&pb, QStringLiteral("OperateLocoL2"));
    a.stepButton(1);
    b.stepButton(1);
    ASSERT_TRUE(onTheLine(QStringLiteral("A2 C4 D2 02 10")));

    ScriptedMessages messages;
    LinkServerControl server(*session);
    LinkCoreControl link(ms);
    NoAlert alert;
    EmergencyStop stop(ms, ms.windows, messages, server, link, alert, {});
    stop.InitiateEmStop();
    if (usb()) {
        // Through the USB interface every panel's loco gets its own stop command.
        EXPECT_TRUE(onTheLine(QStringLiteral("A2 00 03 06 00")));
        EXPECT_TRUE(onTheLine(QStringLiteral("A2 C4 D2 06 00")));
    } else {
        // Elsewhere the command station's broadcast stop reaches every loco at once.
        EXPECT_TRUE(onTheLine(QStringLiteral("93 60 00 41 41")));
    }
    EXPECT_TRUE(a.emStop());
    EXPECT_TRUE(b.emStop());
    a.close(false);
    b.close(false);
}

INSTANTIATE_TEST_SUITE_P(Systems, OperateEndToEnd, ::testing::Values("powercab", "powerpro"));

} // namespace

MORVANE_TEST_MAIN(OperateEndToEndTest)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
