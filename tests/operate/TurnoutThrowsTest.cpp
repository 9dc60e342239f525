// A turnout thrown whose command never reached the station goes back to the position the station last took,
// unless a later throw of it is still on its way.
#include "core/CommandLog.h"
#include "core/CommandQueue.h"
#include "operate/TurnoutThrows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TurnoutThrows, ALostThrowGoesBackToWhereTheStationLeftTheTurnout)
{
    struct Throw {
        bool normal;
        WriteOutcome outcome;
    };
    struct Case {
        const char *name;
        std::vector<Throw> throws; // of turnout 4, normal at first, settled in this order after all were thrown
        std::vector<bool> putBack; // the positions turnout 4 was put back to
    };
    const Case cases[] = {
        {"acknowledged", {{false, WriteOutcome::Acknowledged}}, {}},
        {"never sent", {{false, WriteOutcome::NotSent}}, {true}},
        {"refused by the station", {{false, WriteOutcome::Refused}}, {true}},
        {"unanswered: the station may have thrown it", {{false, WriteOutcome::NoReply}}, {}},
        {"taken, then the next lost", {{false, WriteOutcome::Acknowledged}, {true, WriteOutcome::NotSent}}, {false}},
        {"both lost: back once, to the start", {{false, WriteOutcome::NotSent}, {true, WriteOutcome::NotSent}}, {true}},
    };
    for (const Case &c : cases) {
        CommandLog log;
        CommandQueue queue(log);
        std::vector<std::pair<int, bool>> putBack;
        TurnoutThrows throws(queue, [&](int turnout, bool normal) { putBack.emplace_back(turnout, normal); });
        std::vector<quint64> serials;
        bool position = true;
        for (const Throw &t : c.throws) {
            serials.push_back(queue.GenCmdPkt(QByteArray::fromHex("0501AD00040300"), 4, 0, 0).serial);
            throws.thrown(serials.back(), 4, t.normal, position);
            position = t.normal;
        }
        for (std::size_t k = 0; k < c.throws.size(); ++k)
            queue.settle(serials[k], c.throws[k].outcome);
        std::vector<std::pair<int, bool>> expected;
        for (bool p : c.putBack)
            expected.emplace_back(4, p);
        EXPECT_EQ(putBack, expected) << c.name;
    }
}

// A station's own macro sets several turnouts with one command: all go back when it is lost, none when it
// reached the station.
TEST(TurnoutThrows, OneCommandThrowingSeveralTurnoutsPutsThemAllBack)
{
    for (const WriteOutcome outcome : {WriteOutcome::NotSent, WriteOutcome::Acknowledged, WriteOutcome::NoReply}) {
        CommandLog log;
        CommandQueue queue(log);
        std::vector<std::pair<int, bool>> putBack;
        TurnoutThrows throws(queue, [&](int turnout, bool normal) { putBack.emplace_back(turnout, normal); });
        const quint64 serial = queue.GenCmdPkt(QByteArray::fromHex("02019C05"), 0, 0, 0).serial;
        throws.thrown(serial, 1, false, true);
        throws.thrown(serial, 2, true, false);
        queue.settle(serial, outcome);
        const std::vector<std::pair<int, bool>> expected =
            outcome == WriteOutcome::NotSent ? std::vector<std::pair<int, bool>>{{1, true}, {2, false}}
                                             : std::vector<std::pair<int, bool>>{};
        EXPECT_EQ(putBack, expected) << int(outcome);
    }
}

} // namespace
