// A fault injected at every step of a transfer (a reply lost, or the server's time-out) leaves the program
// idle, unlocked and able to run the next transfer.
#include "TransferFixture.h"

#include "transfer/BackupText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Starter = std::function<void(Harness &)>;

struct Transfer {
    const char *name;
    bool usb;
    nce::SystemKind system;
    Starter start;
};

void startBackup(Harness &h, nce::MemArea area, std::uint32_t from, std::uint32_t to,
                 ReadPurpose purpose = ReadPurpose::Backup, int cab = 0)
{
    h.engine.startMemoryRead(ReadRequest{area, from, to, purpose, cab, QStringLiteral("x.mbk")});
}

QString zeros(std::uint32_t from, int lines)
{
    return backup::buildLines(BackupLineForm::Line16, from, 0xFFFF, 0x10000, QString(32 * lines, QLatin1Char('0'))) +
           QStringLiteral("\r\n");
}

const Transfer kTransfers[] = {
    {"PowerProConsistBackup", false, nce::SystemKind::PowerPro,
     [](Harness &h) { startBackup(h, nce::MemArea::Consists, 0xF500, 0xF5F0); }},
    {"PowerProConsistBackupReadTwice", false, nce::SystemKind::PowerPro,
     [](Harness &h) {
         h.link.settings[QStringLiteral("Main/VerifyReads")] = QStringLiteral("1");
         startBackup(h, nce::MemArea::Consists, 0xF500, 0xF5F0);
     }},
    {"PowerCabSystemBackupReadTwice", true, nce::SystemKind::PowerCab,
     [](Harness &h) {
         h.link.settings[QStringLiteral("Main/VerifyReads")] = QStringLiteral("1");
         startBackup(h, nce::MemArea::System, 0x40, 0x5F);
     }},
    {"PowerProTurnoutsThenConsists", false, nce::SystemKind::PowerPro,
     [](Harness &h) {
         h.g.linkOwned().bLoadNCECnst = true;
         h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, 0xEC00, 0xECF0, ReadPurpose::Turnouts});
     }},
    {"PowerCabCombinedBackup", true, nce::SystemKind::PowerCab,
     [](Harness &h) { startBackup(h, nce::MemArea::Combined, 0x40, 0xEFF); }},
    {"PowerProSetup", false, nce::SystemKind::PowerPro,
     [](Harness &h) { startBackup(h, nce::MemArea::System, 0xDC00, 0xDC40, ReadPurpose::Setup); }},
    {"PowerCabRestore", true, nce::SystemKind::PowerCab,
     [](Harness &h) {
         h.engine.startMemoryWrite(WriteRequest{nce::MemArea::Consists, 0x0D00, 0x0D7F, zeros(0x0D00, 8)});
     }},
    {"PowerProRestore", false, nce::SystemKind::PowerPro,
     [](Harness &h) {
         h.engine.startMemoryWrite(WriteRequest{nce::MemArea::Consists, 0xF500, 0xF55F, zeros(0xF500, 6)});
     }},
    {"PowerProCabWrite", false, nce::SystemKind::PowerPro,
     [](Harness &h) {
         h.engine.startCabMemWrite(
             WriteRequest{nce::MemArea::Cabs, 0x8A00, 0x8AFF, zeros(0x8A00, 16), WritePurpose::CabAllocation});
     }},
    {"DccTwinCabWrite", true, nce::SystemKind::DccTwin,
     [](Harness &h) {
         h.engine.startCabMemWrite(
             WriteRequest{nce::MemArea::Cabs, 0, 0x70, zeros(0x0000, 16), WritePurpose::CabAllocation, 0});
     }},
    {"PowerCabAiuRefresh", true, nce::SystemKind::PowerCab,
     [](Harness &h) {
         h.station.mem[0x0446] = 0x83;
         startBackup(h, nce::MemArea::Cabs, 0x400, 0x4FF, ReadPurpose::CabStatus, 4);
     }},
    {"UsbWatch", true, nce::SystemKind::PowerCab,
     [](Harness &h) {
         h.engine.requestWatchPause();
         h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, 0x0100, 0x011F, ReadPurpose::View});
     }},
};

// Counts the awaited commands of a clean run.
int cleanLength(const Transfer &t)
{
    Harness h(t.usb, t.system);
    t.start(h);
    h.run();
    return h.awaited;
}

} // namespace

class Faults : public ::testing::TestWithParam<Transfer>
{};

TEST_P(Faults, EveryStepFailsCleanlyAndTheNextTransferRuns)
{
    const Transfer &t = GetParam();
    const int n = cleanLength(t);
    ASSERT_GT(n, 0);
    for (int k = 0; k < n; ++k) {
        for (bool drop : {true, false}) {
            Harness h(t.usb, t.system);
            (drop ? h.dropAt : h.garbleAt) = k;
            t.start(h);
            h.run();
            ASSERT_TRUE(h.idle()) << t.name << " step " << k;
            EXPECT_FALSE(h.g.transfers().bNCEAIURead || h.engine.busy()) << t.name << " step " << k;
            EXPECT_FALSE(h.g.transfers().bNCEBackup || h.g.transfers().bNCERestore || h.g.transfers().bNCETurns)
                << t.name << " " << k;
            EXPECT_FALSE(h.view.busy) << t.name << " step " << k;
            // A lost reply is noticed within the watchdog's bound, not never.
            EXPECT_LE(h.now, std::chrono::milliseconds(10000) + std::chrono::milliseconds(300) * n);
            if (!h.g.link().bPollSuspended) {
                EXPECT_EQ(h.link.cabs, h.g.transfers().iNumDetCabs) << t.name << " step " << k;
            }
            // The next transfer runs to its end.
            h.dropAt = h.garbleAt = -1;
            h.g.linkOwned().bConnected = true;
            h.view.messages.clear();
            startBackup(h, nce::MemArea::System, h.g.link().bUSBMemAccess ? 0x40 : 0xDC00,
                        h.g.link().bUSBMemAccess ? 0x5F : 0xDC40);
            h.run();
            EXPECT_TRUE(h.idle()) << t.name << " step " << k;
            EXPECT_EQ(h.view.dialogs.size(), 1) << t.name << " step " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTransfers, Faults, ::testing::ValuesIn(kTransfers),
                         [](const auto &info) { return std::string(info.param.name); });
