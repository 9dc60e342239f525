// Times retrieving all 256 PowerPro macros (four sets) and writing them back against ncesim through the command
// server, against the cadence of one command per service tick plus the reply timer; and counts the link ticks a
// run of a ten-command macro needs to put its commands on the line. Run by hand.
#include "../../tests/integration/transfer/StationHarness.h"

#include "ncedata/MacroFiles.h"
#include "ncedata/MacroRun.h"

#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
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

int transfers()
{
    Station st;
    QString why;
    if (!st.start(QStringLiteral("powerpro"), &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    st.g.linkOwned().iSystemType = nce::SystemKind::PowerPro;

    // Retrieve: four sets of 64 macros, one block read each.
    QElapsedTimer t;
    t.start();
    size_t before = st.link.sent.size();
    for (int k = 0; k < 4; ++k) {
        const std::uint32_t start = 0xC800 + 0x500u * std::uint32_t(k);
        ReadRequest request{nce::MemArea::Macros, start, start + 0x4FF, ReadPurpose::MacroRetrieve};
        request.firstMacro = 64 * k;
        if (!st.run([&](MemoryTransferEngine &e) { e.startMemoryRead(request); }, 300000)) {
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
        const std::uint32_t start = 0xC800 + 0x500u * std::uint32_t(k);
        const WriteRequest request{nce::MemArea::Macros, start, start + 0x4FF,
                                   macrofile::powerProLines(macros, 64 * k) + QStringLiteral("\r\n")};
        QString error;
        if (!st.run([&](MemoryTransferEngine &e) { error = e.startMemoryWrite(request); }, 600000) ||
            !error.isEmpty()) {
            std::fprintf(stderr, "write did not finish %s\n", qPrintable(error));
            return 1;
        }
    }
    const double written = double(st.link.sent.size() - before);
    const double writeMs = double(t.elapsed());
    report("write 256 PowerPro macros", written, writeMs);
    // The PowerPro's restore waits 0.3 s before each 16-byte block write: its own cadence adds that pause.
    const double pause = double(st.driver->engine().timing().restorePause.count());
    const double blocks = 4 * 0x500 / 16;
    const double paced = written * (kTickMs + kReplyMs) + blocks * pause;
    std::printf("  %.0f block writes, each after a %.0f ms pause: cadence with the pauses %.0f ms, ratio %.2f\n",
                blocks, pause, paced, writeMs / paced);

    return 0;
}

// A run of a ten-entry macro through the program's own link, attached to its main window as the program attaches
// it (so that the link's cab scan after connecting runs and ends as it does for a user): from the moment the run
// is queued until the tenth accessory command has reached the station, counted in link ticks begun.
int runTicks()
{
    QTemporaryDir dir;
    const QString bin = qEnvironmentVariable("MORVANE_BIN_DIR");
    const QString pty = dir.filePath(QStringLiteral("pty"));
    const QString log = dir.filePath(QStringLiteral("received.log"));
    QProcess sim;
    sim.start(bin + QStringLiteral("/ncesim"), {QStringLiteral("--system"), QStringLiteral("powerpro"),
                                                QStringLiteral("--link"), pty, QStringLiteral("--log"), log});
    if (!sim.waitForStarted(5000) || !QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 10000)) {
        std::fprintf(stderr, "run: ncesim did not start\n");
        return 1;
    }
    Settings settings;
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
    settings.Sync();
    MorvaneState ms;
    auto window = std::make_unique<frmMorvane>(ms, settings);
    ScriptedMessages messages;
    window->setMessageService(&messages);
    auto attached = std::make_unique<LinkAttach>(*window, ms, settings);
    auto items = std::make_unique<ItemListAttachment>(*window, ms, settings);
    frmMorvane::StartOptions options;
    options.showSplash = false;
    window->Form_Load(options);
    attached->start();
    LinkController &link = attached->session().link();
    auto idle = [&] {
        return ms.link().bConnected && ms.link().bSystemFound && ms.startup().bStartupDone && !ms.link().bNCECabRescan && !ms.transfers().bNCECabs &&
               ms.transfers().bCabDataRead && !link.transferBusy() && ms.queue.bQueueEmpty();
    };
    if (!QTest::qWaitFor(idle, 180000)) {
        std::fprintf(stderr,
                     "run: the link did not settle (connected %d found %d started %d rescan %d cabs %d cab data %d "
                     "transfer %d queue empty %d)\n",
                     ms.link().bConnected, ms.link().bSystemFound, ms.startup().bStartupDone, ms.link().bNCECabRescan, ms.transfers().bNCECabs, ms.transfers().bCabDataRead,
                     link.transferBusy(), ms.queue.bQueueEmpty());
        return 1;
    }
    MacroState run;
    for (int k = 1; k <= 10; ++k)
        run.setEntry(7, k, *macro::EncodeAccessory(100 + k, true));
    const MacroRunPlan plan = macrorun::plan(run, {7}, MacroRunContext{});
    auto received = [&] {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromLatin1(f.readAll()).count(QStringLiteral("AD 00 ")));
    };
    const int already = received();
    // Every link tick begins with this line of the status log.
    int ticks = 0;
    QObject::connect(&ms.log, &StatusLog::lineWritten, [&](const QString &line) {
        if (line.endsWith(QLatin1String("LinkOutput Entry")))
            ++ticks;
    });
    QElapsedTimer t;
    t.start();
    for (const MacroRunCommand &c : plan.commands)
        ms.queue.GenCmdPkt(c.command, c.turnout, c.row, c.column);
    if (!QTest::qWaitFor([&] { return received() >= already + 10; }, 60000)) {
        std::fprintf(stderr, "run: the commands did not all arrive\n");
        return 1;
    }
    const double ms10 = double(t.elapsed());
    const int ticks10 = ticks;
    std::printf("%-34s %5zu commands  %8.0f ms  %d link ticks begun (%.0f ms a tick)\n", "run of a 10-entry macro",
                plan.commands.size(), ms10, ticks10, ms10 / std::max(ticks10, 1));
    items.reset();
    attached.reset();
    window.reset();
    sim.write("quit\n");
    sim.waitForFinished(3000);
    return ticks10 <= 10 ? 0 : 2;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString only = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    int rc = 0;
    if (only.isEmpty() || only == QLatin1String("transfers"))
        rc |= transfers();
    if (only.isEmpty() || only == QLatin1String("run"))
        rc |= runTicks();
    return rc;
}
