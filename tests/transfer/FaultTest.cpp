// A fault injected at every step of a transfer (a reply lost, or the server's time-out) leaves the program
// idle, unlocked and able to run the next transfer.
#include "TransferFixture.h"

#include "transfer/BackupText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Starter = std::function<void(Harness&)>;

struct Transfer {
    const char* name;
    bool usb;
    int system;
    Starter start;
};

void startBackup(Harness& h, int area, std::uint32_t from, std::uint32_t to)
{
    h.s.sMacroBackupFile = h.s.sCabBackupFile = QStringLiteral("x.mbk");
    h.g.iNCEMemArea = area;
    h.s.lngStartAddr = from;
    h.s.lngEndAddr = to;
    h.g.bGoNBackup = true;
    h.engine.startMemoryRead();
}

QString zeros(std::uint32_t from, int lines)
{
    return backup::buildLines(BackupLineForm::Line16, from, 0xFFFF, 0x10000, QString(32 * lines, QLatin1Char('0')))
           + QStringLiteral("\r\n");
}

const Transfer kTransfers[] = {
    {"PowerProConsistBackup", false, 8, [](Harness& h) { startBackup(h, 3, 0xF500, 0xF5F0); }},
    {"PowerProTurnoutsThenConsists", false, 8,
     [](Harness& h) {
         h.g.bLoadNCECnst = true;
         h.s.lngStartAddr = 0xEC00;
         h.s.lngEndAddr = 0xECF0;
         h.g.bGoNTurns = true;
         h.engine.startMemoryRead();
     }},
    {"PowerCabCombinedBackup", true, 1, [](Harness& h) { startBackup(h, 5, 0x40, 0xEFF); }},
    {"PowerProSetup", false, 8,
     [](Harness& h) {
         h.s.bNCECmdSetup = true;
         startBackup(h, 1, 0xDC00, 0xDC40);
     }},
    {"PowerCabRestore", true, 1,
     [](Harness& h) {
         h.s.sNCERestore = zeros(0x0D00, 8);
         h.g.iNCEMemArea = 3;
         h.s.lngStartAddr = 0x0D00;
         h.s.lngEndAddr = 0x0D7F;
         h.engine.startMemoryWrite();
     }},
    {"PowerProRestore", false, 8,
     [](Harness& h) {
         h.s.sNCERestore = zeros(0xF500, 6);
         h.g.iNCEMemArea = 3;
         h.s.lngStartAddr = 0xF500;
         h.s.lngEndAddr = 0xF55F;
         h.engine.startMemoryWrite();
     }},
    {"PowerProCabWrite", false, 8,
     [](Harness& h) {
         h.s.sNCERestore = zeros(0x8A00, 16);
         h.s.lngStartAddr = 0x8A00;
         h.s.lngEndAddr = 0x8AFF;
         h.g.iNCEMemArea = 4;
         h.s.bNCECabAlloc = true;
         h.engine.startCabMemWrite();
     }},
    {"DccTwinCabWrite", true, 3,
     [](Harness& h) {
         h.s.sNCERestore = zeros(0x0000, 16);
         h.s.lngStartAddr = 0;
         h.s.lngEndAddr = 0x70;
         h.g.iNCEMemArea = 4;
         h.s.iCabWriteNo = 0;
         h.s.bNCECabAlloc = true;
         h.engine.startCabMemWrite();
     }},
    {"PowerCabAiuRefresh", true, 1,
     [](Harness& h) {
         h.station.mem[0x0446] = 0x83;
         h.s.bCabRefresh = true;
         h.s.iCabRefresh = 4;
         startBackup(h, 4, 0x400, 0x4FF);
     }},
    {"UsbWatch", true, 1,
     [](Harness& h) {
         h.s.lngStartAddr = 0x0100;
         h.s.lngEndAddr = 0x011F;
         h.g.bGoNView = true;
         h.s.bNCEViewPause = true;
         h.engine.startMemoryRead();
     }},
};

// Counts the awaited commands of a clean run.
int cleanLength(const Transfer& t)
{
    Harness h(t.usb, t.system);
    t.start(h);
    h.run();
    return h.awaited;
}

} // namespace

class Faults : public ::testing::TestWithParam<Transfer> {};

TEST_P(Faults, EveryStepFailsCleanlyAndTheNextTransferRuns)
{
    const Transfer& t = GetParam();
    const int n = cleanLength(t);
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
        for (bool drop : {true, false}) {
            Harness h(t.usb, t.system);
            (drop ? h.dropAt : h.garbleAt) = k;
            t.start(h);
            h.run();
            ASSERT_TRUE(h.idle()) << t.name << " step " << k;
            EXPECT_FALSE(h.g.bNCEAIURead || h.s.bPCabAIURdA || h.s.bPCabAIURdB) << t.name << " step " << k;
            EXPECT_FALSE(h.s.bNCECmdSetup || h.s.bNCECmdVersn || h.s.bNCESWDate1) << t.name << " step " << k;
            EXPECT_FALSE(h.g.bNCEBackup || h.g.bNCERestore || h.s.bNCECabMem || h.g.bNCETurns) << t.name << " " << k;
            EXPECT_FALSE(h.view.busy) << t.name << " step " << k;
            // A lost reply is noticed within the watchdog's bound, not never.
            EXPECT_LE(h.now, std::chrono::milliseconds(10000) + std::chrono::milliseconds(300) * n);
            if (!h.g.bPollSuspended) {
                EXPECT_EQ(h.link.cabs, h.g.iNumDetCabs) << t.name << " step " << k;
            }
            // The next transfer runs to its end.
            h.dropAt = h.garbleAt = -1;
            h.g.bConnected = true;
            h.view.messages.clear();
            startBackup(h, 1, h.g.bUSBMemAccess ? 0x40 : 0xDC00, h.g.bUSBMemAccess ? 0x5F : 0xDC40);
            h.run();
            EXPECT_TRUE(h.idle()) << t.name << " step " << k;
            EXPECT_EQ(h.view.dialogs.size(), 1) << t.name << " step " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTransfers, Faults, ::testing::ValuesIn(kTransfers),
                         [](const auto& info) { return std::string(info.param.name); });
