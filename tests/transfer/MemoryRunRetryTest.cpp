// The raw memory tools give every run its one retry: a run that recovered by its retry leaves the next run (the
// window opened again, Transfer pressed again) its own, on both engines, for backups and restores.
#include "TransferFixture.h"

#include "transfer/BackupText.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MemoryRunRetry, EachRunStartsWithItsRetry)
{
    struct Case {
        const char *name;
        bool usb;
        nce::SystemKind system;
        std::uint32_t from, to;
        bool restore;
    };
    const Case cases[] = {
        {"PowerPro backup", false, nce::SystemKind::PowerPro, 0x8000, 0x80F0, false},
        {"PowerCab backup", true, nce::SystemKind::PowerCab, 0x0100, 0x01FF, false},
        {"PowerPro restore", false, nce::SystemKind::PowerPro, 0x8000, 0x80FF, true},
        {"SB5 restore", true, nce::SystemKind::SB5, 0x0100, 0x011F, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Harness h(c.usb, c.system);
        h.station.fill(0, 0xFFFF);
        QString hex;
        for (std::uint32_t a = c.from; a <= c.to; ++a)
            hex += QStringLiteral("%1").arg((a * 5) & 0xFF, 2, 16, QLatin1Char('0'));
        const QString text =
            backup::buildLines(BackupLineForm::Line16, c.from, c.to, 0x10000, hex) + QLatin1String(backup::kCrLf);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            h.view = FakeView();
            h.view.savePath = dir.filePath(QStringLiteral("run%1.mbk").arg(run));
            // One reply of each run comes back bad.
            h.awaited = 0;
            h.garbleAt = 3;
            if (c.restore)
                ASSERT_TRUE(
                    h.engine.startMemoryWrite(WriteRequest{nce::MemArea::Memory, c.from, c.to, text}).isEmpty());
            else
                h.engine.startMemoryRead(ReadRequest{nce::MemArea::Memory, c.from, c.to, ReadPurpose::Backup});
            h.run();
            EXPECT_EQ(h.view.memRetryCount, 1);
            EXPECT_FALSE(h.view.memFailedShown);
            EXPECT_TRUE(h.view.memClosed);
            EXPECT_TRUE(h.idle());
            if (c.restore) {
                for (std::uint32_t a = c.from; a <= c.to; ++a)
                    ASSERT_EQ(h.station.mem[a], (a * 5) & 0xFF) << std::hex << a;
                h.station.fill(0, 0xFFFF);
            } else {
                EXPECT_TRUE(QFileInfo::exists(h.view.savePath));
            }
        }
    }
}
