// Timing of a programming run of 128 CVs (every CV of a grid: paged mode on the programming track, and on the
// main line) against ncesim through the command server, set beside the pacing of one command per 1000 ms
// tick after a 1500 ms entry pause (the main line: 200 ms to its first command); and how long the event loop was held during the run: the longest gap, the
// gaps over 50 ms, and the longest wait for the server to take a command. The main-line run goes once bare
// and once through the CV editor window and its Program dialog, as a user starts it. Run by hand:
//   MORVANE_BIN_DIR=build/bin QT_QPA_PLATFORM=offscreen build/bin/program_run_bench
#include "../../tests/integration/transfer/StationHarness.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditSession.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/CvGrids.h"
#include "cveditor/ProgTrack.h"
#include "cveditor/ProgramRun.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmProgramCVs.h"
#include "link/LinkScheduler.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

class BenchLink : public ProgTrackLink
{
public:
    QPointer<DBusCommandServer> server;
    // Waits for the server's id on the caller's thread, as the link once did: the figures of the old way.
    bool waitForId = false;
    int commands = 0;
    qint64 longestSend = 0; // ms until the server had taken a command
    Connection connection() const override { return {bool(server), false, 0, 0, nce::SystemKind::PowerPro}; }
    void send(const QByteArray &command, std::function<void(quint32)> taken) override
    {
        ++commands;
        if (!server) {
            taken(0);
            return;
        }
        auto t = std::make_shared<QElapsedTimer>();
        t->start();
        if (waitForId) {
            const quint32 id = server->queueCommand(command);
            longestSend = std::max(longestSend, t->elapsed());
            taken(id);
            return;
        }
        server->queueCommandAsync(command, [this, t, taken = std::move(taken)](quint32 id) {
            longestSend = std::max(longestSend, t->elapsed());
            taken(id);
        });
    }
    void setProgVrfyMode(bool on) override
    {
        if (server)
            server->setProgVrfyMode(on);
    }
    void takeLink(std::function<void(bool)> done) override { done(true); }
    void giveBackLink() override {}
};

// The editor's host: one locomotive, the bench's programming track, no settings (every option its default).
class BenchHost : public CvEditorHost
{
public:
    BenchHost(std::vector<clsItem> &items, ProgTrack &track) : m_items(items), m_track(track) {}
    std::vector<clsItem> &itemList() override { return m_items; }
    void listCommitted(int) override {}
    void accessoryEditorAdded() override {}
    void setListUpdating(bool) override {}
    Msg::Answer message(const QString &, Msg::Style, const QString &) override { return Msg::No; }
    bool allIndexCVs() const override { return false; }
    void setAllIndexCVs(bool) override {}
    bool showAcsyCVs() const override { return false; }
    CvClipboard &clipboard() override { return m_clip; }
    QString consistStatus() const override { return QString(128, u'N'); }
    void storeConsistTables(int, const ConsistCommands::Transfer &) override {}
    bool connected() const override { return true; }
    ConsistCommands::Connection connection() const override { return ConsistCommands::Connection::Serial; }
    bool takeLinkForTransfer() override { return false; }
    bool queueCommands(const std::vector<QByteArray> &) override { return false; }
    bool waitQueueEmpty() override { return false; }
    void giveBackLink() override {}
    ProgTrack *progTrack() override { return &m_track; }

private:
    std::vector<clsItem> &m_items;
    ProgTrack &m_track;
    CvClipboard m_clip;
};

clsItem benchLoco()
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(clsItem::TypeLoco);
    it.setDescription(QStringLiteral("Bench 3"));
    it.setItemFlags(QStringLiteral("__P__0____"));
    it.setMainCV(0, 3);
    return it;
}

// The application with a watch on every event it delivers: the longest delivery, and to whom.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    qint64 longestNs = 0;
    QString longestWhat;
    int over50 = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // What the delivery is about is read before it: a deferred delete destroys its receiver on the way.
        const int type = event->type();
        const char *const className = receiver ? receiver->metaObject()->className() : "nothing";
        QElapsedTimer t;
        t.start();
        const bool result = QApplication::notify(receiver, event);
        const qint64 ns = t.nsecsElapsed();
        over50 += ns > 50000000 ? 1 : 0;
        if (ns > longestNs) {
            longestNs = ns;
            longestWhat = QStringLiteral("event %1 to %2").arg(type).arg(QString::fromLatin1(className));
        }
        return result;
    }
    void resetWatch()
    {
        longestNs = 0;
        longestWhat.clear();
        over50 = 0;
    }
};

qint64 threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The event loop's view of a run: the longest gap between two 10 ms probe ticks, the gaps over 50 ms, and the
// most processor time the thread spent within one gap (a long gap with little of it was a wait: a blocking
// call, or a machine too busy to run the thread).
struct StallProbe {
    QElapsedTimer frame;
    qint64 cpuAt = 0;
    qint64 longest = 0;
    qint64 longestBusy = 0;
    int over50 = 0;
    QTimer probe;

    StallProbe()
    {
        probe.setInterval(10);
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [this] {
            const qint64 gap = frame.restart();
            const qint64 cpu = threadCpuMs();
            longest = std::max(longest, gap);
            longestBusy = std::max(longestBusy, cpu - cpuAt);
            cpuAt = cpu;
            over50 += gap > 50 ? 1 : 0;
        });
    }
    void start()
    {
        frame.start();
        cpuAt = threadCpuMs();
        probe.start();
    }
};

enum class Form { ProgTrack, Main, MainWaitingForIds, MainInWindow };

// A run is at its pace from kEarlyMs under the pacing to kSlowRatio over it: its pauses and ticks are coarse
// timers, which Qt may fire up to 5 % of their interval early to fall on a round time, so a run at its pace has
// ended up to about 0.15 s before the model as well as after it.
constexpr double kEarlyMs = 200.0;
constexpr double kSlowRatio = 1.05;

// One form's figures for the closing note.
struct Figures {
    QString name;
    double ms = 0;
    double paced = 0;
    qint64 longestStall = 0;
    int stallsOver50 = 0;

    double ratio() const { return ms / paced; }
    bool atPace() const { return ms >= paced - kEarlyMs && ratio() <= kSlowRatio; }
};

int runOnce(Station &st, Form form, QList<Figures> &figures)
{
    BenchLink link;
    link.server = st.server;
    link.waitForId = form == Form::MainWaitingForIds;
    QtLinkScheduler sched;
    ProgTrack track(link, sched);
    QObject::connect(st.server, &CommandServer::programVerify, &track, &ProgTrack::onProgramVerify);
    const bool main = form != Form::ProgTrack;

    std::vector<clsItem> items{benchLoco()};
    BenchHost host(items, track);
    CvEditSession bare;
    std::unique_ptr<frmConfigVars> editor;
    ProgramRun *run = nullptr;
    std::unique_ptr<ProgramRun> bareRun;
    frmProgramCVs *dialog = nullptr;
    if (form == Form::MainInWindow) {
        auto s = CvEditSession::load(items, QStringLiteral("L1"));
        editor = std::make_unique<frmConfigVars>(host, CvCatalogue::shared(), std::move(*s));
        editor->show();
        // On the main line grid 1 (CVs 129-256): no address CV that would stop the run with its question.
        editor->selectView(0, 1);
        QTest::qWait(50);
        editor->findChild<QPushButton *>(QStringLiteral("cmdProgram"))->click();
        dialog = editor->programDialog();
        dialog->findChild<QCheckBox *>(QStringLiteral("chkProgMain"))->setChecked(true);
        dialog->findChild<QRadioButton *>(QStringLiteral("optProgCV0"))->click();
        dialog->findChild<QRadioButton *>(QStringLiteral("optPrRange0"))->click();
        // The dialog is on the screen before the user can press Confirm.
        QTest::qWait(500);
        run = &dialog->run();
        QElapsedTimer paint;
        paint.start();
        for (int i = 0; i < 100; ++i)
            editor->showRunGrid(1);
        std::printf("one repaint of the grid shown: %.2f ms\n", double(paint.nsecsElapsed()) / 1e8);
    } else {
        bare.EditItem = items.front();
        for (int g = 0; g <= 1; ++g)
            for (int k = 1; k <= 128; ++k)
                bare.grids.setColour(g, k, CvGrids::Normal);
        bareRun = std::make_unique<ProgramRun>(bare, track, sched);
        run = bareRun.get();
        run->options.main = main;
        run->options.scope = 0;
        run->setCurrentGrid(main ? 1 : 0);
    }

    auto *app = static_cast<TimedApplication *>(QCoreApplication::instance());
    app->resetWatch();
    StallProbe probe;
    bool done = false;
    ProgramRun::Outcome outcome = ProgramRun::Outcome::None;
    QObject::connect(run, &ProgramRun::ended, [&](ProgramRun::Outcome o) {
        done = true;
        outcome = o;
    });
    QElapsedTimer t;
    t.start();
    probe.start();
    if (dialog)
        dialog->findChild<QPushButton *>(QStringLiteral("cmdProgConf"))->click();
    else
        run->confirm(ProgramRun::Start::Confirm);
    if (!QTest::qWaitFor([&] { return done; }, 600000) || outcome != ProgramRun::Outcome::Completed) {
        std::fprintf(stderr, "the run did not complete (%s)\n", qPrintable(run->resultText()));
        return 1;
    }
    const double ms = double(t.elapsed());
    // One command per 1000 ms tick: the entry's 1500 ms pause, then a tick per CV and one for the leave
    // (the main line: 200 ms to the first command, then a tick per further CV and the closing tick).
    const double paced = main ? 200.0 + 128 * 1000.0 : 1500.0 + 129 * 1000.0;
    const char *name = form == Form::ProgTrack           ? "128 CVs, programming track"
                       : form == Form::Main              ? "128 CVs, main line"
                       : form == Form::MainWaitingForIds ? "128 CVs, main line, ids waited for"
                                                         : "128 CVs, main line, window";
    std::printf("%-34s %4d commands %9.0f ms  paced %9.0f ms  ratio %.3f  longest stall %lld ms (busy %lld ms)  "
                "stalls over 50 ms %d  longest send %lld ms\n",
                name, link.commands, ms, paced, ms / paced, static_cast<long long>(probe.longest),
                static_cast<long long>(probe.longestBusy), probe.over50, static_cast<long long>(link.longestSend));
    std::printf("    longest event delivery %.1f ms: %s; deliveries over 50 ms %d\n", double(app->longestNs) / 1e6,
                qPrintable(app->longestWhat), app->over50);
    std::fflush(stdout);
    figures.append({QString::fromLatin1(name), ms, paced, probe.longest, probe.over50});
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    TimedApplication app(argc, argv);
    Station st;
    QString why;
    if (!st.start(QStringLiteral("powerpro"), &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    // The machine's own noise: the probe over ten idle seconds.
    StallProbe idle;
    idle.start();
    QTest::qWait(10000);
    std::printf("idle: longest gap %lld ms (busy %lld ms), gaps over 50 ms %d\n", static_cast<long long>(idle.longest),
                static_cast<long long>(idle.longestBusy), idle.over50);
    std::fflush(stdout);
    // Only the forms named on the command line (prog, main, sync, window), else all four.
    const QStringList args = app.arguments().mid(1);
    const auto wanted = [&](const char *form) { return args.isEmpty() || args.contains(QLatin1String(form)); };
    int failed = 0;
    QList<Figures> figures;
    if (wanted("prog"))
        failed |= runOnce(st, Form::ProgTrack, figures);
    if (wanted("main"))
        failed |= runOnce(st, Form::Main, figures);
    if (wanted("sync"))
        failed |= runOnce(st, Form::MainWaitingForIds, figures);
    if (wanted("window"))
        failed |= runOnce(st, Form::MainInWindow, figures);
    // The closing note: every form against its pacing, and no stall over 50 ms on a quiet machine.
    std::printf("\nagainst the pacing (at pace: from %.1f s under it to ratio %.2f; no stall over 50 ms on a quiet "
                "machine):\n",
                kEarlyMs / 1000.0, kSlowRatio);
    for (const Figures &f : figures)
        std::printf("  %-34s ratio %.3f (%+.2f s)  %s  longest stall %lld ms, stalls over 50 ms %d\n",
                    qPrintable(f.name), f.ratio(), (f.ms - f.paced) / 1000.0,
                    f.atPace() ? "at pace     " : "OUT OF RANGE", static_cast<long long>(f.longestStall),
                    f.stallsOver50);
    return failed;
}
