// The search for systems, identification, opening a chosen system and the poll timer's requests.
#include "ServerFixture.h"

#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// One identification case: the station to simulate and the texts expected from scanning it and
// opening it.
struct IdCase {
    const char *name;
    SimSystemKind kind;
    // Passed on to addStation; only the two old-interface cases set it.
    bool oldInterface;
    const char *version; // nullptr: the kind's own
    const char *found;   // the fields after ":Rate=9600:", or nullptr when nothing is found
    // The text placed after "Selected System Connected @1:" and before " -BTG96S96". It is nullptr
    // only where found is nullptr too.
    const char *connected;
};

// Each case becomes its own test, named from its name field. The last case, with an unknown
// version, is the only one for which the scan finds nothing.
const IdCase kIdCases[] = {
    {"PowerPro 6.2.1", SimSystemKind::PowerPro, false, nullptr,
     "NCE-USB=0:NCEType=PowerPro:NCESyID=8:NCECfig=8:NCESoft=6.2.1-#/dev/sim0-BTG96S96", "PowerPro :ID=8"},
    {"PowerCab behind USB 7.3.3", SimSystemKind::PowerCab, false, nullptr,
     "NCE-USB=1:NCEType=PowerCab:NCESyID=1:NCECfig=3:NCESoft=7.3.3-#/dev/sim0-BTG96S96", "PowerCab :ID=1"},
    {"SB5", SimSystemKind::SB5, false, nullptr,
     "NCE-USB=1:NCEType=SmBoost5:NCESyID=2:NCECfig=1:NCESoft=7.3.1-#/dev/sim0-BTG96S96", "SmBoost5 :ID=2"},
    {"DCC Twin", SimSystemKind::Twin, false, nullptr,
     "NCE-USB=1:NCEType=DCC-Twin:NCESyID=3:NCECfig=3:NCESoft=7.3.3-#/dev/sim0-BTG96S96", "DCC-Twin :ID=3"},
    {"old 6.3.0 interface", SimSystemKind::PowerCab, true, nullptr,
     "NCE-USB=1:NCEType=PowerCab:NCESyID=0:NCECfig=0:NCESoft=6.3.0-#/dev/sim0-BTG96S96", "PowerCab :ID=0"},
    {"old 6.3.1 interface", SimSystemKind::SB5, true, nullptr,
     "NCE-USB=1:NCEType=SmBoost3:NCESyID=0:NCECfig=1:NCESoft=6.3.1-#/dev/sim0-BTG96S96", "SmBoost3 :ID=0"},
    {"7.3.5 at address 3", SimSystemKind::PowerCab, false, "7.3.5",
     "NCE-USB=1:NCEType=SmBoost3:NCESyID=0:NCECfig=5:NCESoft=7.3.5-#/dev/sim0-BTG96S96", "SmBoost3 :ID=0"},
    {"unknown version 7.2.0", SimSystemKind::PowerCab, false, "7.2.0", nullptr, nullptr},
};

// Gives each test the shared fixture together with one IdCase, read through GetParam.
class Identification : public ServerFixture, public ::testing::WithParamInterface<IdCase>
{};

} // namespace

TEST_P(Identification, ScanReportsAndOpensTheSystem)
{
    const IdCase &c = GetParam();
    SimStation &station = addStation(QStringLiteral("/dev/sim0"), c.kind, c.oldInterface);
    // The version is split at its dots into three numbers, so it must have three parts.
    if (c.version) {
        const QStringList v = QString::fromLatin1(c.version).split(QLatin1Char('.'));
        station.setVersion(v[0].toUShort(), v[1].toUShort(), v[2].toUShort());
    }
    comm->connectPort(0);
    // connectPort(0) requests a search and arms the timer at 10 ms; the search itself runs on the
    // next tick.
    EXPECT_EQ(comm->armedInterval(), 10ms);
    comm->pollTimerTick();

    if (!c.found) {
        // A station with an unrecognised version counts as no system: the scan completes with zero
        // found and the timer re-arms at five seconds.
        EXPECT_EQ(texts(QStringLiteral("Finished")), QStringList{QStringLiteral("System Scan Completed @0")});
        EXPECT_EQ(comm->armedInterval(), 5000ms);
        return;
    }
    // A found system yields a success text numbered 1. After the handle, port and rate it carries
    // the case's found fields, and the completion text with a count of one follows it.
    EXPECT_EQ(texts(QStringLiteral("Finished")),
              (QStringList{QStringLiteral("System Connect Success @1-#:Handle=5:Port=sim0:Rate=9600:") +
                               QLatin1String(c.found),
                           QStringLiteral("System Scan Completed @1")}));
    EXPECT_EQ(pauses, std::vector<qint64>{200}); // the settling wait after an answering port
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("Done-Start Loop")});
    // After a search that found a system, the timer re-arms at two seconds.
    EXPECT_EQ(comm->armedInterval(), 2000ms);

    clearRecords();
    // connectPort(1) opens entry 1 of the search. The next tick connects it and switches the timer
    // to the 50 ms poll tick.
    comm->connectPort(1);
    comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("Finished")),
              QStringList{QStringLiteral("Selected System Connected @1:%1 -BTG96S96").arg(QLatin1String(c.connected))});
    EXPECT_EQ(comm->armedInterval(), 50ms);
    // Opening stores the port, the rate and the identity fields as settings. Each stored value
    // must equal the matching field of the found string with the same delimiters; NCESoft ends at
    // the '-'.
    EXPECT_EQ(setting("Port"), QStringLiteral("/dev/sim0"));
    EXPECT_EQ(setting("Rate"), QStringLiteral("9600"));
    const QString found = QString::fromLatin1(c.found);
    EXPECT_TRUE(found.contains(QStringLiteral("NCE-USB=") + setting("NCE-USB") + QLatin1Char(':')));
    EXPECT_TRUE(found.contains(QStringLiteral(":NCEType=") + setting("NCEType") + QLatin1Char(':')));
    EXPECT_TRUE(found.contains(QStringLiteral(":NCESyID=") + setting("NCESyID") + QLatin1Char(':')));
    EXPECT_TRUE(found.contains(QStringLiteral(":NCESoft=") + setting("NCESoft") + QLatin1Char('-')));

    // One more tick reports the link active. Every kind except PowerPro is reported as PowerCab.
    comm->pollTimerTick();
    const bool usb = c.kind != SimSystemKind::PowerPro;
    EXPECT_EQ(lastText(QStringLiteral("Finished")),
              usb ? QStringLiteral("NCE PowerCab Active") : QStringLiteral("NCE PowerPro Active"));
}

// Turns each case name into a valid test name, which Google Test limits to letters, digits and
// underscores; "PowerPro 6.2.1" becomes "PowerPro_6_2_1".
INSTANTIATE_TEST_SUITE_P(Systems, Identification, ::testing::ValuesIn(kIdCases), [](const auto &info) {
    QString n = QString::fromLatin1(info.param.name);
    n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return n.toStdString();
});

using ServerScan = ServerFixture;

TEST_F(ServerScan, UsbIdentificationReadsTheNameTextByteForByte)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerCab);
    comm->connectPort(0);
    comm->pollTimerTick();
    // Two NOPs and AA come first, then B10A. Each of the two B30A reads is followed by B504
    // commands, one after B30A00 and five after B30A04, twelve writes in all.
    const QList<QByteArray> expected = {hex("80"),     hex("80"),   hex("AA"),     hex("B10A"),
                                        hex("B30A00"), hex("B504"), hex("B30A04"), hex("B504"),
                                        hex("B504"),   hex("B504"), hex("B504"),   hex("B504")};
    EXPECT_EQ(bench.writes, expected);
}

TEST_F(ServerScan, BaudMatchingFindsTheStationsRate)
{
    struct Case {
        qint32 rate;
        const char *trace;
    };
    // The trace after "-#" grows with the rate found, and the success text carries that rate.
    for (const Case &c :
         {Case{19200, "/dev/sim0-BTG96S96G96R1R2M2Set19"}, Case{38400, "/dev/sim0-BTG96S96G96R1R2R3M3Set38"}}) {
        // Each rate runs in a fresh fixture: the bench, events and ports are reset and SetUp runs
        // again, so the previous rate's writes and texts do not carry over.
        bench = SimBench{};
        events.clear();
        ports.clear();
        SetUp();
        addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro).setBaud(c.rate);
        comm->connectPort(0);
        comm->pollTimerTick();
        const QStringList finished = texts(QStringLiteral("Finished"));
        ASSERT_EQ(finished.size(), 2) << c.rate;
        EXPECT_TRUE(finished[0].contains(QStringLiteral(":Rate=%1:").arg(c.rate))) << finished[0].toStdString();
        EXPECT_TRUE(finished[0].endsWith(QStringLiteral("-#") + QLatin1String(c.trace))) << finished[0].toStdString();
        comm->connectPort(1);
        comm->pollTimerTick();
        // Opening the entry stores the matched rate, not 9600.
        EXPECT_EQ(setting("Rate"), QString::number(c.rate));
        EXPECT_TRUE(comm->linkOpen());
    }
}

TEST_F(ServerScan, SilentPortFailsTheBaudMatchAndIsPassedOver)
{
    // A muted station answers no probe at any rate.
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro).setMute(true);
    comm->connectPort(0);
    comm->pollTimerTick();
    EXPECT_TRUE(texts(QStringLiteral("Error"))
                    .contains(QStringLiteral("MatchBaudRate Failed /dev/sim0-BTG96S96G96R1R2R3m4NotSet")));
    EXPECT_EQ(texts(QStringLiteral("Finished")), QStringList{QStringLiteral("System Scan Completed @0")});
    // Two probes at 9600, two at each of three rates, one more at 19200.
    EXPECT_EQ(bench.writes.size(), 9);
}

TEST_F(ServerScan, AFifthSystemIsNeverProbed)
{
    // Five stations are attached, but the scan stops after four. It gives four success texts
    // numbered 1 to 4 and a completion with 4.
    for (int k = 0; k < 5; ++k)
        addStation(QStringLiteral("/dev/sim%1").arg(k), SimSystemKind::PowerPro);
    comm->connectPort(0);
    comm->pollTimerTick();
    const QStringList finished = texts(QStringLiteral("Finished"));
    ASSERT_EQ(finished.size(), 5);
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(finished[k - 1].startsWith(QStringLiteral("System Connect Success @%1-#").arg(k)));
    EXPECT_EQ(finished[4], QStringLiteral("System Scan Completed @4"));
    // Only four ports are opened, so the fifth is never touched.
    EXPECT_EQ(bench.opens, 4);
}

TEST_F(ServerScan, NoStationSearchesAgainEveryFiveSeconds)
{
    // With no station, a search finds nothing and re-arms at five seconds. The next tick searches
    // again, which adds a second completion text and no Error.
    comm->connectPort(0);
    comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("Finished")), QStringList{QStringLiteral("System Scan Completed @0")});
    EXPECT_EQ(comm->armedInterval(), 5000ms);
    comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("Finished")).size(), 2);
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{});
}

TEST_F(ServerScan, OpeningAnEntryBeforeAnySearchWaitsThenSearches)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    // Entry 1 is opened before any search. The first tick gives only Done-Start Loop, the second
    // gives Wait-Start Loop and re-arms at two seconds, and the third runs the search, which finds
    // the one station.
    comm->connectPort(1);
    comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("Done-Start Loop")});
    comm->pollTimerTick();
    EXPECT_EQ(lastText(QStringLiteral("Error")), QStringLiteral("Wait-Start Loop"));
    EXPECT_EQ(comm->armedInterval(), 2000ms);
    comm->pollTimerTick();
    EXPECT_EQ(lastText(QStringLiteral("Finished")), QStringLiteral("System Scan Completed @1"));
}

TEST_F(ServerScan, RequestsBeforeATickOnlyTheLastIsServed)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    // Both requests come before the tick, and only the later one, the disconnect, is carried out,
    // so no search text appears.
    comm->connectPort(0);
    comm->disconnectLink();
    comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("Disconnect Loop")});
    EXPECT_TRUE(texts(QStringLiteral("Finished")).isEmpty());
    EXPECT_EQ(comm->armedInterval(), 2000ms);
}

TEST_F(ServerScan, StopAllEventsClosesTheLinkAndNothingFollowsEver)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    connectFirst();
    // After stopAllEvents, one tick closes the link and disarms the timer. A later connectPort
    // still returns 1 but arms nothing, and the events list stays empty.
    comm->stopAllEvents();
    comm->pollTimerTick();
    EXPECT_FALSE(comm->linkOpen());
    EXPECT_FALSE(comm->armedInterval());
    EXPECT_EQ(comm->connectPort(0), 1);
    EXPECT_FALSE(comm->armedInterval()) << "the timer stays stopped for good";
    EXPECT_TRUE(events.empty());
}

TEST_F(ServerScan, SelectedSystemGoneIsReported)
{
    addStation(QStringLiteral("/dev/sim0"), SimSystemKind::PowerPro);
    comm->connectPort(0);
    comm->pollTimerTick();
    // The port disappears after the search, so opening entry 1 reports it not found, with nothing
    // after the colon, followed by the loop text Done-Start Loop.
    bench.unplugged << QStringLiteral("/dev/sim0");
    clearRecords();
    comm->connectPort(1);
    comm->pollTimerTick();
    EXPECT_EQ(texts(QStringLiteral("Finished")), QStringList{QStringLiteral("Selected System Not Found @1:")});
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("Done-Start Loop")});
}
