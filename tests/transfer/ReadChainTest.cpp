// Reads that chain into a window or a table: the setup and version read, the turnout states followed by the
// consists, and the memory watch.
#include "TransferFixture.h"

#include <cstring>

#include <gtest/gtest.h>

TEST(SetupRead, PowerProReadsAreaVersionAndDateThenShowsTheWindow)
{
    Harness h;
    std::memcpy(&h.station.mem[0x0080], "Jan 05 2009 Version 6.2", 24);
    h.station.mem[0xDC21] = 20; // 9600 baud
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::System, 0xDC00, 0xDC40, ReadPurpose::Setup});
    h.run();
    ASSERT_TRUE(h.view.setup.has_value());
    EXPECT_EQ(h.view.setup->versionText, QStringLiteral(" 6.2.1"));
    EXPECT_EQ(h.view.setup->dateText.left(23), QStringLiteral("Jan 05 2009 Version 6.2"));
    EXPECT_EQ(h.view.setup->dateText.size(), 24);
    EXPECT_EQ(h.view.setup->statusHex.size(), 160);
    EXPECT_EQ(h.view.setup->baudRate, 0);
    EXPECT_EQ(h.link.opcodes().mid(5), (QList<int>{0xAA, 0x8F, 0x8F}));
    EXPECT_EQ(h.link.addressesOf(0x8F).mid(5), (QList<std::uint32_t>{0x0080, 0x0090}));
    EXPECT_FALSE(h.engine.busy());
    EXPECT_FALSE(h.g.pollGate.pollsMayRun()); // the window holds the polls until it closes
    EXPECT_FALSE(h.link.memAccess);
}

TEST(SetupRead, UsbSystemNamesItselfInTheWindow)
{
    Harness h(true, nce::SystemKind::SB5);
    h.g.linkOwned().sSystemName = QStringLiteral("Smart Booster SB5");
    h.g.linkOwned().sNCEVersion = QStringLiteral("1.28");
    h.link.settings[QStringLiteral("Start/Rate")] = QStringLiteral("19200");
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::System, 0x0030, 0x004F, ReadPurpose::Setup});
    h.run();
    ASSERT_TRUE(h.view.setup.has_value());
    EXPECT_EQ(h.view.setup->caption, QStringLiteral("NCE Smart Booster SB5 Command Station Setup"));
    EXPECT_EQ(h.view.setup->dateText, QStringLiteral("SB5 Ver 1.28"));
    EXPECT_EQ(h.view.setup->baudRate, 1); // the link's rate, shown, not to be changed here
    EXPECT_FALSE(h.view.setup->resetButtonsEnabled);
    EXPECT_EQ(h.view.setup->statusHex.size(), 64);
}

TEST(TurnoutRead, StartupChainReadsTurnoutsThenConsists)
{
    Harness h;
    h.station.mem[0xEC00] = 0x5A;
    h.station.mem[0xECFF] = 0xA5;
    h.station.mem[0xF501] = 0x03; // consist 0 lead, low byte
    h.g.linkOwned().bLoadNCECnst = true;
    h.g.transfersOwned().bTurnOnly = false;
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, 0xEC00, 0xECF0, ReadPurpose::Turnouts});
    h.run();
    EXPECT_EQ(h.g.turnouts().TurnoutStates[0], 0x5A);
    EXPECT_EQ(h.g.turnouts().TurnoutStates[255], 0xA5);
    EXPECT_TRUE(h.g.transfers().bLoadedTurn);
    EXPECT_EQ(h.g.consists().CnstLead[1][0], 0x03);
    EXPECT_EQ(h.g.consists().sCnstStatus.at(0), QLatin1Char('C'));
    EXPECT_FALSE(h.g.link().bLoadNCECnst);
    EXPECT_EQ(h.link.count(0x8F), 16 + 96);
    EXPECT_TRUE(h.idle());
}

TEST(TurnoutRead, WrongTagEndsSilentlyAndKeepsTheOldStates)
{
    Harness h;
    h.g.turnoutsOwned().TurnoutStates.fill(0x11);
    h.garbleAt = 2;
    h.g.transfersOwned().bTurnOnly = true;
    h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, 0xEC00, 0xECF0, ReadPurpose::Turnouts});
    h.run();
    EXPECT_EQ(h.g.turnouts().TurnoutStates[0], 0x11);
    EXPECT_FALSE(h.g.transfers().bTurnOnly);
    EXPECT_FALSE(h.g.transfers().bLoadedTurn);
    EXPECT_TRUE(h.view.messages.isEmpty());
    EXPECT_TRUE(h.idle());
}

TEST(Watch, PassesRepeatUntilPausedOnBothEngines)
{
    for (bool usb : {false, true}) {
        Harness h(usb, usb ? nce::SystemKind::PowerCab : nce::SystemKind::PowerPro);
        const std::uint32_t start = usb ? 0x0FF0 : 0x8000;
        h.station.mem[start] = 0xAB;
        h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, start, start + 63, ReadPurpose::View});
        // Let three passes run, then ask for the pause.
        for (int k = 0; k < 3 && h.view.watchTexts.size() < 3;) {
            if (h.link.outbox.empty())
                break;
            const SentCommand c = h.link.outbox.front();
            h.link.outbox.pop_front();
            h.engine.onReply(*h.station.handle(c.bytes), c.id);
            k = static_cast<int>(h.view.watchTexts.size());
        }
        h.engine.requestWatchPause();
        h.run();
        ASSERT_GE(h.view.watchTexts.size(), 3);
        EXPECT_EQ(h.view.watchPauses, 1);
        EXPECT_FALSE(h.g.transfers().bNCEView); // the passes have stopped
        EXPECT_TRUE(h.idle());
        if (usb) {
            // The block would run past 0x0FFF: one line only.
            EXPECT_EQ(h.view.watchTexts[0], QStringLiteral("0FF0  AB000000  00000000  00000000  00000000\r\n"));
        } else {
            EXPECT_EQ(h.view.watchTexts[0].count(QStringLiteral("\r\n")), 4);
            EXPECT_TRUE(h.view.watchTexts[0].startsWith(QStringLiteral("8000  AB000000  ")));
        }
    }
}
