// The cab and AIU scans as the link tick runs them: one step at a time until the data phase is complete.
#include "TransferFixture.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Sets the scan to one listed page, 0x8A, with the next page at 0x89, and clears the counters,
// flags and detected lists a scan fills.
void prepareSerial(Harness &h)
{
    h.g.transfersOwned().CabScanPages = {};
    h.g.transfersOwned().CabScanPages[0] = 0x8A;
    h.g.transfersOwned().iCabScanCount = 1;
    h.g.transfersOwned().byNextCabPage = 0x89;
    h.g.transfersOwned().iCabDataIndex = 0;
    h.g.transfersOwned().bCabScanDone = h.g.transfersOwned().bCabDataRead = false;
    h.g.transfersOwned().iNumDetCabs = h.g.transfersOwned().iNumDetAIUs = 0;
    h.g.transfersOwned().DetCabList = {};
    h.g.transfersOwned().DetAIUList = {};
}

void prepareUsb(Harness &h)
{
    prepareSerial(h);
    // 138 is 0x8A again, and the USB scan also starts its next page there rather than at 0x89.
    h.g.transfersOwned().CabScanPages[0] = 138;
    h.g.transfersOwned().byNextCabPage = 138;
}

// Calls startScanStep and runs the harness until bCabDataRead, capped at 200 steps so a scan that
// never ends fails instead of hanging; returns how many steps it took.
int runScan(Harness &h)
{
    int steps = 0;
    while (!h.g.transfers().bCabDataRead && steps < 200) {
        h.engine.startScanStep();
        h.run();
        ++steps;
        // Each step must leave the engine idle, with memory access off and bNCECabs false.
        EXPECT_TRUE(h.idle());
        EXPECT_FALSE(h.g.transfers().bNCECabs);
    }
    return steps;
}

} // namespace

TEST(SerialScan, FindsCabsAiusAndInterfacesAndReadsTheirPages)
{
    Harness h;
    // Status bytes at offset 0x65 of each bus address's page, 0x8800 + 256 * n: cab 3, an AIU at 9
    // and a device at 20.
    h.station.mem[0x8800 + 256 * 3 + 0x65] = 0x02;
    h.station.mem[0x8800 + 256 * 9 + 0x65] = 0x83;
    h.station.mem[0x8800 + 256 * 20 + 0x65] = 0x82;
    h.station.mem[0x8800 + 256 * 3 + 0x22] = 0x05; // cab 3 runs short address 5
    h.station.aiu[9] = 0x1234;
    h.items.add(1, QStringLiteral(">005"), QString(), 0, QString());
    prepareSerial(h);
    EXPECT_EQ(runScan(h), 5); // the status step, then one step per listed page
    EXPECT_EQ(h.link.count(0x9D), 63);
    EXPECT_EQ(h.link.count(0x8F), 40);
    EXPECT_EQ(h.link.count(0x9B), 1);
    EXPECT_EQ(h.g.transfers().iNumDetCabs, 1);
    EXPECT_EQ(h.g.transfers().DetCabList[0], 3);
    EXPECT_EQ(h.g.transfers().iNumDetAIUs, 1);
    EXPECT_EQ(h.g.transfers().DetAIUList[0], 9);
    EXPECT_EQ(h.cabs.cab(20).CabType, QStringLiteral("c"));
    EXPECT_EQ(h.cabs.cab(9).Loco[1].mid(20, 4), QStringLiteral("1234"));
    // holdByCab stores cab + 32, so cab 3 running address 5 makes row 1, which answers to ">005",
    // controlled by 35.
    EXPECT_EQ(h.items.rows[1].controller, 35);
    EXPECT_EQ(h.view.tips.last(), QStringLiteral("Input of Data from 04 Cabs Complete"));
    EXPECT_EQ(h.g.link().iSystemType, nce::SystemKind::PowerPro);
    // Every step ends with the no-operation command, whose reply nobody waits for.
    EXPECT_EQ(h.link.count(0x80), 5);
}

// After a garbled reply the scan resumes at the page it failed on, so that page's status read
// appears twice.
TEST(SerialScan, TagMismatchResumesAtTheSamePageAndClearsTheAiuMark)
{
    Harness h;
    h.station.mem[0x8800 + 256 * 2 + 0x65] = 0x83; // bus address 2 is an AIU
    prepareSerial(h);
    h.garbleAt = 10;
    h.engine.startScanStep();
    h.run();
    EXPECT_FALSE(h.g.transfers().bCabScanDone);
    // 0x89 + 10 is 0x93, the high byte of 0x8800 + 256 * 11, the address counted below.
    EXPECT_EQ(h.g.transfers().byNextCabPage, 0x89 + 10);
    h.garbleAt = -1;
    runScan(h);
    EXPECT_EQ(h.link.addressesOf(0x9D).count(0x8800u + 256 * 11 + 0x65), 2);

    // An abandoned AIU input read must not leave the next read of that device unable to finish.
    Harness a;
    a.station.mem[0x8800 + 256 * 2 + 0x65] = 0x83;
    prepareSerial(a);
    a.engine.startScanStep();
    a.run();
    // awaited counts the replies already delivered, so the fault lands ten awaited commands into
    // the second step, not ten from the start.
    a.garbleAt = a.awaited + 10; // the AIU input read of the first device
    a.engine.startScanStep();
    a.run();
    EXPECT_FALSE(a.g.transfers().bNCEAIURead);
    EXPECT_EQ(runScan(a), 2);
    EXPECT_TRUE(a.g.transfers().bCabDataRead);
}

namespace {

// Clears the 32 bytes at 0x0A00 and writes text there, so the zeros end it.
void identity(FakeStation &st, const char *text)
{
    std::memset(&st.mem[0x0A00], 0, 32);
    std::memcpy(&st.mem[0x0A00], text, std::strlen(text));
}

} // namespace

TEST(UsbScan, IdentifiesThePowerCabAndReadsOnlyChangedCabs)
{
    Harness h(true, nce::SystemKind::None);
    h.link.settings[QStringLiteral("Start/NCESoft")] = QStringLiteral("7.3.7");
    identity(h.station, "NCE POWERCAB 1.65");
    // Status at offset 0x46 of each cab's page, 0x0100 * n.
    h.station.mem[0x0346] = 0x06; // cab 3 present and active
    h.station.mem[0x0546] = 0x83; // cab 5 an AIU
    h.station.mem[0x0322] = 0x07; // cab 3 runs short address 7
    // The expected "1234" for cab 5 shows 0x0B0B read as the high byte and 0x0B0A as the low.
    h.station.mem[0x0B0A] = 0x34;
    h.station.mem[0x0B0B] = 0x12;
    h.items.add(2, QStringLiteral(">007"), QString(), 0, QString());
    prepareUsb(h);
    runScan(h);
    EXPECT_EQ(h.g.link().iSystemType, nce::SystemKind::PowerCab);
    EXPECT_EQ(h.g.link().sSystemName, QStringLiteral("Power Cab"));
    EXPECT_EQ(h.g.link().sNCEVersion, QStringLiteral("1.65"));
    EXPECT_EQ(h.link.settings.value(QStringLiteral("Start/NCEVern")), QStringLiteral("1.65"));
    EXPECT_EQ(h.view.backCaption, QStringLiteral("PowerCab Combo &Backup"));
    EXPECT_EQ(h.view.connectionTipText, QStringLiteral("Connected - USB I/F 7.3.7 - Power Cab Ver 1.65"));
    EXPECT_EQ(h.g.transfers().DetCabList[0], 3);
    EXPECT_EQ(h.g.transfers().DetAIUList[0], 5);
    // Cab 3 running address 7 puts row 2, which answers to ">007", under cab 3 + 32 = 35.
    EXPECT_EQ(h.items.rows[2].controller, 35);
    EXPECT_EQ(h.cabs.cab(5).Loco[1].mid(20, 4), QStringLiteral("1234"));
    EXPECT_FALSE(h.cabs.cab(2).DataLoaded); // unchanged (all zero) and passed over
    EXPECT_TRUE(h.cabs.cab(3).DataLoaded);
    EXPECT_EQ(h.view.tips.last(), QStringLiteral("Input of Data from 03 Cabs Complete"));
}

TEST(UsbScan, DccTwinReadsItsOwnCabsFirst)
{
    Harness h(true, nce::SystemKind::None);
    identity(h.station, "NCE DCC TWIN V1.2");
    h.station.mem[0xC0] = 5;
    h.station.mem[0xC2] = 9;
    prepareUsb(h);
    runScan(h);
    EXPECT_EQ(h.g.link().iSystemType, nce::SystemKind::DccTwin);
    EXPECT_EQ(h.cabs.cab(0).CabType, QStringLiteral("t"));
    EXPECT_TRUE(h.cabs.cab(0).Active);
    EXPECT_EQ(h.g.transfers().DetCabList[0], 1);
    EXPECT_TRUE(h.g.transfers().bCabDataRead);
}
