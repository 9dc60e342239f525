// Times retrieving all 256 PowerPro macros (four sets) and writing them back against ncesim through the command
// server, against the cadence of one command per service tick plus the reply timer; and counts the link ticks a
// run of a ten-command macro needs to put its commands on the line. Run by hand.
#include "../../tests/integration/transfer/StationHarness.h"

#include "ncedata/MacroFiles.h"
#include "ncedata/MacroRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr double kTickMs = 50.0;
constexpr double kReplyMs = 10.0;

void report(const char *name, double commands, double ms)
{
    const double cadence = commands * (kTickMs + kReplyMs);
    std::printf("%-34s %5.0f commands  %8.0f ms  cadence %8.0f ms  ratio %.2f\n", name, commands, ms, cadence,
                ms / cadence);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Station st;
    QString why;
    if (!st.start(QStringLiteral("powerpro"), &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    st.g.iSystemType = 8;

    // Retrieve: four sets of 64 macros, one block read each.
    QElapsedTimer t;
    t.start();
    size_t before = st.link.sent.size();
    for (int k = 0; k < 4; ++k) {
        st.g.iNCEMemArea = 2;
        st.g.bGoNBackup = true;
        st.s.bLoadNCEMacr = true;
        st.s.sFirstMacro = QString::number(64 * k);
        st.s.lngStartAddr = 0xC800 + 0x500u * std::uint32_t(k);
        st.s.lngEndAddr = st.s.lngStartAddr + 0x4FF;
        if (!st.run([](MemoryTransferEngine &e) { e.startMemoryRead(); }, 300000)) {
            std::fprintf(stderr, "retrieve did not finish\n");
            return 1;
        }
    }
    report("retrieve 256 PowerPro macros", double(st.link.sent.size() - before), double(t.elapsed()));

    // Write back: the four sets as the window builds them.
    MacroState macros;
    for (int m = 0; m < 256; ++m)
        macros.setEntry(m, 1, *macro::EncodeAccessory(m + 1, m % 2 == 0));
    t.restart();
    before = st.link.sent.size();
    for (int k = 0; k < 4; ++k) {
        st.g.iNCEMemArea = 2;
        st.s.sNCERestore = macrofile::powerProLines(macros, 64 * k) + QStringLiteral("\r\n");
        st.s.lngStartAddr = 0xC800 + 0x500u * std::uint32_t(k);
        st.s.lngEndAddr = st.s.lngStartAddr + 0x4FF;
        QString error;
        if (!st.run([&](MemoryTransferEngine &e) { error = e.startMemoryWrite(); }, 600000) || !error.isEmpty()) {
            std::fprintf(stderr, "write did not finish %s\n", qPrintable(error));
            return 1;
        }
    }
    report("write 256 PowerPro macros", double(st.link.sent.size() - before), double(t.elapsed()));
    std::printf("  (the engine pauses %lld ms between the PowerPro's block writes)\n",
                static_cast<long long>(st.driver->engine().timing().restorePause.count()));

    // A run of ten entries: the plan is queued whole; the link tick sends one entry per 200 ms tick after the
    // previous reply, so the ten commands are on the line after ten ticks.
    MacroState run;
    for (int k = 1; k <= 10; ++k)
        run.setEntry(7, k, *macro::EncodeAccessory(k, true));
    QElapsedTimer p;
    p.start();
    const MacroRunPlan plan = macrorun::plan(run, {7}, MacroRunContext{});
    std::printf("%-34s %5zu commands  planned in %lld us; on the line within %zu link ticks\n", "run of a 10-entry macro",
                plan.commands.size(), static_cast<long long>(p.nsecsElapsed() / 1000), plan.commands.size());
    return 0;
}
