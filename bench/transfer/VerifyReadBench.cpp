// The cost of reading every block twice: backups of both system kinds against ncesim through the command
// server, once with the second read and once without, timed and counted. Run by hand.
#include "../../tests/integration/transfer/StationHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

struct Run {
    double ms = -1;
    double commands = 0;
};

Run backup(const QString &system, bool usb, nce::MemArea area, std::uint32_t from, std::uint32_t to, bool twice)
{
    Station st;
    QString why;
    if (!st.start(system, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return {};
    }
    st.g.linkOwned().bUSBMemAccess = usb;
    st.g.linkOwned().iSystemType = usb ? nce::SystemKind::PowerCab : nce::SystemKind::PowerPro;
    st.link.settings[QStringLiteral("Main/VerifyReads")] = twice ? QStringLiteral("1") : QStringLiteral("0");
    st.view.savePath = st.dir.filePath(QStringLiteral("bench.mbk"));
    QElapsedTimer t;
    t.start();
    if (!st.run(
            [&](MemoryTransferEngine &e) {
                e.startMemoryRead(ReadRequest{area, from, to, ReadPurpose::Backup});
            },
            600000))
        return {};
    return {double(t.elapsed()), double(st.link.sent.size())};
}

int measure(const char *name, const QString &system, bool usb, nce::MemArea area, std::uint32_t from, std::uint32_t to)
{
    const Run plain = backup(system, usb, area, from, to, false);
    const Run twice = backup(system, usb, area, from, to, true);
    if (plain.ms < 0 || twice.ms < 0) {
        std::fprintf(stderr, "%s: did not finish\n", name);
        return 1;
    }
    std::printf("%-26s read once %4.0f commands %7.0f ms | read twice %4.0f commands %7.0f ms | time x%.2f\n", name,
                plain.commands, plain.ms, twice.commands, twice.ms, twice.ms / plain.ms);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rc = measure("PowerPro system backup", QStringLiteral("powerpro"), false, nce::MemArea::System, 0xDC00, 0xDC40);
    rc |= measure("PowerPro consist backup", QStringLiteral("powerpro"), false, nce::MemArea::Consists, 0xF500, 0xFAF0);
    rc |= measure("PowerCab system backup", QStringLiteral("powercab"), true, nce::MemArea::System, 0x0040, 0x005F);
    rc |= measure("PowerCab combined backup", QStringLiteral("powercab"), true, nce::MemArea::Combined, 0x0040, 0x0EFF);
    return rc;
}
