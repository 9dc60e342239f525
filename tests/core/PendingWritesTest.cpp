/*
 * Checks the text built for writes that did not get through. lostLines turns Lost entries into one
 * line per name, giving each name's outcome as wording after a spaced dash. lostText places those
 * lines between a heading and a closing line, separated by blank CRLF lines, with a three-space
 * indent before each lost line.
 */
#include "core/PendingWrites.h"

#include <gtest/gtest.h>

namespace {

using Lost = PendingWrites::Lost;

// One line per name, in the order first lost, with the worst that became of a write of that name.
TEST(PendingWritesText, NamesEachLostWriteOnceWithTheWorstOutcome)
{
    struct Case {
        const char *name;
        std::vector<Lost> lost;
        QStringList lines;
    };
    // In the second case, Number of Packets is lost first with NoReply and then with NotSent, and
    // its single line reads Not Sent, so NotSent counts as worse than NoReply.
    const Case cases[] = {
        {"one of each",
         {{0, QStringLiteral("Output 3 Reverse"), WriteOutcome::NoReply},
          {1, QStringLiteral("Output 4 Reverse"), WriteOutcome::NotSent},
          {2, QStringLiteral("Output 5 Normal"), WriteOutcome::Refused}},
         {QStringLiteral("Output 3 Reverse  -  Not Confirmed"), QStringLiteral("Output 4 Reverse  -  Not Sent"),
          QStringLiteral("Output 5 Normal  -  Refused by the Station")}},
        {"a group answered late, then not sent",
         {{0, QStringLiteral("Number of Packets"), WriteOutcome::NoReply},
          {1, QStringLiteral("Number of Packets"), WriteOutcome::NotSent},
          {2, QStringLiteral("Momentum"), WriteOutcome::NotSent}},
         {QStringLiteral("Number of Packets  -  Not Sent"), QStringLiteral("Momentum  -  Not Sent")}},
        {"nothing lost", {}, {}},
    };
    // Each case is named in the failure message; the empty case shows that nothing lost gives an
    // empty list of lines.
    for (const Case &c : cases)
        EXPECT_EQ(PendingWrites::lostLines(c.lost), c.lines) << c.name;

    EXPECT_EQ(PendingWrites::lostText(QStringLiteral("Cab 05 - Changes Not Transferred"),
                                      {{0, QStringLiteral("Analog Aux Channel"), WriteOutcome::NotSent}},
                                      QStringLiteral("   Please Start Transfer Again")),
              QStringLiteral("Cab 05 - Changes Not Transferred\r\n\r\n   Analog Aux Channel  -  Not Sent\r\n\r\n"
                             "   Please Start Transfer Again"));
}

} // namespace
