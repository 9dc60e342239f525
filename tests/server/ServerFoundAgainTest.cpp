// A station found again on the line of an entry of the last search, which may by then be another station put in
// the first one's place: after the line was lost and reopened, when the entry is chosen again, and when a silent
// station answers again on the open line.
#include "ServerFixture.h"

#include <QRegularExpression>

namespace {

const QString kPath = QStringLiteral("/dev/sim0");

enum class How { LineLost, ChosenAgain, Silent };

struct ChangeCase {
    const char *name;
    SimSystemKind first, then;
    const char *found; // the new entry's fields after ":Rate=9600:", up to its "-#"; nullptr: the same kind
    const char *connected;
    const char *active;
    const char *usb, *type, *sysId, *cfg, *soft; // the connection settings afterwards
};

const ChangeCase kChanges[] = {
    {"PowerCab again", SimSystemKind::PowerCab, SimSystemKind::PowerCab, nullptr, "PowerCab :ID=1",
     "NCE PowerCab Active", "1", "PowerCab", "1", "3", "7.3.3"},
    {"SB5 then PowerCab", SimSystemKind::SB5, SimSystemKind::PowerCab,
     "NCE-USB=1:NCEType=PowerCab:NCESyID=1:NCECfig=3:NCESoft=7.3.3-#", "PowerCab :ID=1", "NCE PowerCab Active", "1",
     "PowerCab", "1", "3", "7.3.3"},
    // The same version reply as a PowerCab: only the name text tells them apart.
    {"PowerCab then DCC Twin", SimSystemKind::PowerCab, SimSystemKind::Twin,
     "NCE-USB=1:NCEType=DCC-Twin:NCESyID=3:NCECfig=3:NCESoft=7.3.3-#", "DCC-Twin :ID=3", "NCE PowerCab Active", "1",
     "DCC-Twin", "3", "3", "7.3.3"},
    {"PowerCab then PowerPro", SimSystemKind::PowerCab, SimSystemKind::PowerPro,
     "NCE-USB=0:NCEType=PowerPro:NCESyID=8:NCECfig=8:NCESoft=6.2.1-#", "PowerPro :ID=8", "NCE PowerPro Active", "0",
     "PowerPro", "8", "8", "6.2.1"},
};

void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }

class FoundAgain : public ServerFixture, public ::testing::WithParamInterface<std::tuple<ChangeCase, How>>
{
protected:
    // The first station switched off and `kind` switched on in its place on the same line.
    SimStation &replace(SimSystemKind kind)
    {
        stations.push_back(std::make_unique<SimStation>(kind));
        bench.stations[kPath] = stations.back().get();
        return *stations.back();
    }

    // Connected to `first`, then `then` found again on its line in the way `how` says; the records hold what
    // was said from then on.
    void foundAgain(SimSystemKind first, SimSystemKind then, How how)
    {
        SimStation &station = addStation(kPath, first);
        connectFirst();
        switch (how) {
        case How::LineLost:
            bench.unplugged << kPath;
            comm->queueCommand(hex("0501A200030600"));
            comm->pollTimerTick();
            ASSERT_FALSE(comm->linkOpen());
            replace(then);
            bench.unplugged.clear();
            clearRecords();
            comm->pollTimerTick();
            break;
        case How::ChosenAgain:
            replace(then);
            clearRecords();
            comm->connectPort(1);
            comm->pollTimerTick();
            break;
        case How::Silent:
            station.dropReplies(1);
            comm->queueCommand(hex("0501A200030600"));
            comm->pollTimerTick();
            comm->pollTimerTick();
            ASSERT_EQ(lastText(QStringLiteral("Error")), QStringLiteral("NCE PowerCab Disconnected"));
            replace(then);
            clearRecords();
            for (int k = 0; k < 40 && !comm->responding(); ++k)
                comm->pollTimerTick();
            break;
        }
    }
};

} // namespace

TEST_P(FoundAgain, IsReportedForWhatItIsBeforeItIsConnected)
{
    const auto &[c, how] = GetParam();
    foundAgain(c.first, c.then, how);
    comm->pollTimerTick();
    QStringList finished = texts(QStringLiteral("Finished"));
    if (c.found) {
        ASSERT_FALSE(finished.isEmpty());
        EXPECT_TRUE(finished.takeFirst().startsWith(
            QStringLiteral("System Connect Success @1-#:Handle=5:Port=sim0:Rate=9600:") + QLatin1String(c.found)));
    }
    ASSERT_EQ(finished.size(), how == How::Silent ? 1 : 2) << ::testing::PrintToString(finished);
    if (how != How::Silent) {
        EXPECT_TRUE(finished[0].startsWith(QStringLiteral("Selected System Connected @1:") + QLatin1String(c.connected)))
            << finished[0].toStdString();
    }
    EXPECT_EQ(finished.last(), QLatin1String(c.active));
    EXPECT_EQ(setting("NCE-USB"), QLatin1String(c.usb));
    EXPECT_EQ(setting("NCEType"), QLatin1String(c.type));
    EXPECT_EQ(setting("NCESyID"), QLatin1String(c.sysId));
    EXPECT_EQ(setting("NCECfig"), QLatin1String(c.cfg));
    EXPECT_EQ(setting("NCESoft"), QLatin1String(c.soft));
    EXPECT_TRUE(comm->linkOpen());
    EXPECT_EQ(comm->systemTypeID(), QString::fromLatin1(c.sysId).toShort());
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<ChangeCase, How>> &info)
{
    static const char *const hows[] = {"LineLost", "ChosenAgain", "Silent"};
    QString n = QString::fromLatin1(std::get<0>(info.param).name) + QLatin1Char('_') +
                QLatin1String(hows[int(std::get<1>(info.param))]);
    n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return n.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stations, FoundAgain,
                         ::testing::Combine(::testing::ValuesIn(kChanges),
                                            ::testing::Values(How::LineLost, How::ChosenAgain, How::Silent)),
                         caseName);

using ServerFoundAgain = ServerFixture;

// Something that answers on the line but is no station the search would enter is not opened as the entry's.
TEST_F(ServerFoundAgain, AnUnidentifiedStationIsNotOpened)
{
    addStation(kPath, SimSystemKind::SB5);
    connectFirst();
    bench.unplugged << kPath;
    comm->queueCommand(hex("0501A200030600"));
    comm->pollTimerTick();
    stations.push_back(std::make_unique<SimStation>(SimSystemKind::PowerCab));
    stations.back()->setVersion(7, 2, 0);
    bench.stations[kPath] = stations.back().get();
    bench.unplugged.clear();
    clearRecords();
    comm->pollTimerTick();
    EXPECT_FALSE(comm->linkOpen());
    EXPECT_TRUE(texts(QStringLiteral("Finished")).isEmpty()) << "reconnecting: nothing said";
    EXPECT_EQ(texts(QStringLiteral("Error")), QStringList{QStringLiteral("Done-Start Loop")});

    clearRecords();
    comm->connectPort(1);
    comm->pollTimerTick();
    EXPECT_FALSE(comm->linkOpen());
    ASSERT_EQ(texts(QStringLiteral("Finished")).size(), 1);
    EXPECT_TRUE(texts(QStringLiteral("Finished"))[0].startsWith(QStringLiteral("Selected System Not Found @1:")));
}
