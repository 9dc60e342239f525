// The item list's half of the consist status letters and a consist stored as sent: the other half, from
// the command station, must survive both.
#include "core/state/ConsistRecords.h"

#include "core/MorvaneState.h"

#include <gtest/gtest.h>

TEST(ConsistRecords, ItemListMarksChangeOnlyTheListHalf)
{
    struct Case {
        char before, cleared, marked;
    };
    // N none, A list only, B list and station, C station only.
    const Case cases[] = {{'N', 'N', 'A'}, {'A', 'N', 'A'}, {'B', 'C', 'B'}, {'C', 'C', 'B'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        MorvaneState cleared, marked;
        cleared.consistsOwned().sCnstStatus[7] = QLatin1Char(c.before);
        marked.consistsOwned().sCnstStatus[7] = QLatin1Char(c.before);
        ConsistRecords::clearItemListMarks(cleared);
        ConsistRecords::markItemListConsist(marked, 7);
        EXPECT_EQ(cleared.consists().sCnstStatus.at(7), QLatin1Char(c.cleared));
        EXPECT_EQ(marked.consists().sCnstStatus.at(7), QLatin1Char(c.marked));
    }
}

TEST(ConsistRecords, AddressZeroAndAddressesOutsideTheTablesChangeNothing)
{
    MorvaneState s;
    ConsistRecords::markItemListConsist(s, 0);
    ConsistRecords::markItemListConsist(s, 128);
    ConsistRecords::storeSent(s, 128, {{0xC4, 0xD2}, {0x00, 0x03}, {}});
    ConsistRecords::storeSent(s, -1, {{0xC4, 0xD2}, {0x00, 0x03}, {}});
    EXPECT_EQ(s.consists().sCnstStatus, QString(128, QLatin1Char('N')));
    for (size_t i = 0; i < 2; ++i)
        for (std::uint8_t b : s.consists().CnstLead[i])
            EXPECT_EQ(b, 0);
}

TEST(ConsistRecords, ASentConsistReplacesItsRowOnly)
{
    MorvaneState s;
    s.consistsOwned().CnstMids[7][5] = 0x55;
    s.consistsOwned().CnstLead[0][6] = 0x66;
    ConsistRecords::storeSent(s, 5, {{0x00, 0x03}, {0xC4, 0xD2}, {0x00, 0x07}});
    EXPECT_EQ(s.consists().CnstLead[0][5], 0x00);
    EXPECT_EQ(s.consists().CnstLead[1][5], 0x03);
    EXPECT_EQ(s.consists().CnstRear[0][5], 0xC4);
    EXPECT_EQ(s.consists().CnstRear[1][5], 0xD2);
    EXPECT_EQ(s.consists().CnstMids[1][5], 0x07);
    EXPECT_EQ(s.consists().CnstMids[7][5], 0x00); // an empty mid slot clears what was there
    EXPECT_EQ(s.consists().CnstLead[0][6], 0x66);
    EXPECT_EQ(s.consists().sCnstStatus.at(5), QLatin1Char('N')); // storing leaves the letters alone
}
