// The consist manager's work on the item list, the consist tables and the bytes it hands to the queue:
// activation on each kind of connection, transfer of a station's consist into the list (with the
// reassignment of a locomotive from another consist), clearing, and what the window shows of a consist.
#include "ncedata/ConsistManager.h"

#include "ConsistFakeList.h"

#include <gtest/gtest.h>

namespace {

using C = ConsistCommands::Connection;
using Members = std::array<std::pair<quint8, quint8>, 6>;

// Turns spaced hex text into bytes by dropping the spaces before parsing, so "0A 0B" gives the two
// bytes 0x0A and 0x0B; every expected command below is written this way so it can be read.
QByteArray consistManagerHex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Builds an expected command sequence with one byte array per text, in the order given.
std::vector<QByteArray> hexList(std::initializer_list<const char *> lines)
{
    std::vector<QByteArray> out;
    for (const char *l : lines)
        out.push_back(consistManagerHex(l));
    return out;
}

// Builds a sequence in which each command appears twice in a row, so {"X", "Y"} gives X, X, Y, Y;
// the USB expectations are written with it.
std::vector<QByteArray> repeatEach(std::initializer_list<const char *> lines)
{
    std::vector<QByteArray> out;
    for (const char *l : lines) {
        out.push_back(consistManagerHex(l));
        out.push_back(consistManagerHex(l));
    }
    return out;
}

// Members are built in declaration order: the list takes the state, and the manager takes all
// three. Reordering them would hand a member to another before it is built.
struct Fixture {
    MorvaneState state;
    ConsistViewState view;
    ConsistFakeList list{state};
    ConsistManager manager{state, view, list};

    // Appends an item and at once rebuilds the rows and consist marks, as the real list does after
    // an edit. The status letters then always match the listed consist items. Returns the new
    // item's index.
    int add(clsItem item)
    {
        list.list.push_back(std::move(item));
        list.refresh();
        return int(list.list.size()) - 1;
    }
    // Stores a consist as the command station reported it. The lead comes from slot 0 and the rear
    // from slot 5. The four mids are flattened into eight bytes, so slot 2's pair {0, 10} lands in
    // mids[2] and mids[3].
    void station(int c, const Members &m)
    {
        ConsistRecords::SentConsist s;
        s.lead = {m[0].first, m[0].second};
        s.rear = {m[5].first, m[5].second};
        for (int k = 0; k < 4; ++k) {
            s.mids[size_t(2 * k)] = m[size_t(k + 1)].first;
            s.mids[size_t(2 * k + 1)] = m[size_t(k + 1)].second;
        }
        ConsistRecords::storeSent(state, c, s);
        // A consist the list already marked 'A' becomes 'B', whose owner reads "Morvane + NCE".
        // Any other letter becomes 'C', read as "NCE".
        QChar &st = state.consistsOwned().sCnstStatus[c];
        st = st == u'A' ? QChar(u'B') : QChar(u'C');
    }
    QChar status(int c) const { return state.consists().sCnstStatus.at(c); }
};

} // namespace

TEST(ConsistManager, ActivationSendsTheConsistInTheFormOfTheConnection)
{
    // Each case names a connection, a consist and its direction bits, the full command sequence
    // activate must return, and the status letter it leaves.
    struct Case {
        const char *what;
        C connection;
        int address;
        Members members;
        quint8 dirs;
        bool stationHolds;
        std::vector<QByteArray> bytes;
        char status;
    };
    const Case cases[] = {
        {"serial, lead 1234 reversed, rear 3", C::Serial, 5, {{{0xC4, 0xD2}, {}, {}, {}, {}, {0, 3}}}, 0x01, false,
         hexList({"05 01 A2 C4 D2 0A 05", "05 01 A2 00 03 0D 05"}), 'B'},
        {"serial, held by the station: killed twice first", C::Serial, 5, {{{0, 3}, {}, {}, {}, {}, {}}}, 0, true,
         hexList({"05 01 A2 00 05 11 00", "05 01 A2 00 05 11 00", "05 01 A2 00 03 0B 05"}), 'B'},
        {"serial, mids in order with their op", C::Serial, 9, {{{0, 3}, {0, 4}, {}, {0, 6}, {}, {0, 7}}}, 0x08, false,
         hexList({"05 01 A2 00 03 0B 09", "05 01 A2 00 07 0D 09", "05 01 A2 00 04 0F 09", "05 01 A2 00 06 0E 09"}),
         'B'},
        {"USB with memory, consist 120: the record keeps two mids", C::UsbWithMemory, 120,
         {{{0, 3}, {}, {0, 10}, {0, 11}, {0, 12}, {0, 4}}}, 0, false,
         [] {
             std::vector<QByteArray> v = repeatEach({"06 01 AE 00 03 00 13 78", "06 01 AE 00 04 00 13 78",
                                                     "06 01 AE 00 0A 00 13 78", "06 01 AE 00 0B 00 13 78",
                                                     "06 01 AE 00 0C 00 13 78"});
             for (const char *b : {"03 01 B3 0D 38", "02 01 B4 03", "02 01 B4 00", "02 01 B4 04", "02 01 B4 00",
                                   "02 01 B4 0A", "02 01 B4 00", "02 01 B4 0B", "02 01 B4 00"})
                 v.push_back(consistManagerHex(b));
             return v;
         }(),
         'B'},
        {"USB, consist 20: CV19 only, reversed lead", C::Usb, 20, {{{0, 5}, {}, {}, {}, {}, {}}}, 0x01, false,
         repeatEach({"06 01 AE 00 05 00 13 94"}), 'A'},
        {"USB with memory, consist 20: not in the station's list", C::UsbWithMemory, 20,
         {{{0, 5}, {}, {}, {}, {}, {}}}, 0, false, repeatEach({"06 01 AE 00 05 00 13 14"}), 'A'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // The lead item gets the lead pair's address. A nonzero high byte means 1234, which loco()
        // stores as 0xC0 | (1234 >> 8) = 0xC4 and 1234 & 0xFF = 0xD2, the pair used in the first
        // case. Otherwise the low byte is a short address.
        const int lead = f.add(ConsistFakeList::loco(QStringLiteral("Lead"), c.members[0].first ? 1234 : c.members[0].second,
                                                     clsItem::TypeMultiple));
        // The consist goes in after its lead, so refresh marks its address in the status table.
        // Activation takes the item's list index, not the address.
        const int index = f.add(ConsistFakeList::consist(c.address, c.members, c.dirs));
        // Overwrites the mark refresh made, so the manager sees a consist the station already
        // holds.
        if (c.stationHolds)
            f.state.consistsOwned().sCnstStatus[c.address] = u'B';
        // The grid is coloured before activating, here and in the clear test, as the window has
        // done before either button can be pressed.
        f.manager.colourGrid();
        // The returned sequence is compared whole, so the order, the repeats and the count all
        // matter.
        EXPECT_EQ(f.manager.activate(index, c.connection), c.bytes);
        EXPECT_EQ(f.status(c.address), QLatin1Char(c.status));
        const clsItem &item = f.list.list[size_t(index)];
        // MainCV(62) is the byte consist() sets from its active flag. Activation must set it to 1
        // and set flag 3 to '_'.
        EXPECT_EQ(item.MainCV(62), 1);
        EXPECT_EQ(item.flagAt(3), u'_');
        EXPECT_TRUE(item.isConsistActive());
        // The lead's own item is marked active as well.
        EXPECT_TRUE(f.list.list[size_t(lead)].isConsistActive());
        // The station-side tables at the address hold the lead pair and the rear's low byte,
        // whatever status letter results.
        EXPECT_EQ(f.state.consists().CnstLead[0][size_t(c.address)], c.members[0].first);
        EXPECT_EQ(f.state.consists().CnstLead[1][size_t(c.address)], c.members[0].second);
        EXPECT_EQ(f.state.consists().CnstRear[1][size_t(c.address)], c.members[5].second);
        // An activation calls markChanged exactly once, however many commands it produced.
        EXPECT_EQ(f.list.changes, 1);
        // An activated consist the station cannot list shows as activated, and offers Clear on the track.
        const ConsistManager::Cell cell = f.manager.colourCell(c.address);
        // Only the two USB cases at address 20 stay 'A'; every other case ends 'B'.
        if (c.status == 'A') {
            EXPECT_EQ(cell.back, ConsistManager::kActivated);
            const ConsistManager::Display d = f.manager.show(c.address, true, cell, true);
            EXPECT_FALSE(d.activate);
            EXPECT_TRUE(d.clear);
            // The caption is compared exactly, including its run of three spaces.
            EXPECT_EQ(d.clearCaption, QStringLiteral("Clear Directly   on Track"));
        } else {
            EXPECT_EQ(cell.back, ConsistManager::kBoth);
        }
    }
}

TEST(ConsistManager, TransferOfAStationConsistMakesAConsistItemAndItsLocomotives)
{
    Fixture f;
    // Forty unrelated locomotives at addresses 50 to 89 fill indices 0 to 39. The new consist
    // therefore lands at index 40, and its default name counts one past its index, "#41".
    for (int i = 0; i < 40; ++i)
        f.add(ConsistFakeList::loco(QStringLiteral("Other %1").arg(i), 50 + i));
    // Lead is short address 3 and rear the long 1234 pair. The status becomes 'C', since no listed
    // consist marked 12.
    f.station(12, {{{0, 3}, {}, {}, {}, {}, {0xC4, 0xD2}}});
    // 0x20 is the direction byte and goes to the new item's MainCV(61). No listed locomotive
    // belongs to another consist, so the question callback must not run.
    f.manager.transfer(12, 0x20, [](const QString &) -> bool {
        ADD_FAILURE() << "no question expected";
        return false;
    });
    // 40 existing items, plus the consist, plus one new locomotive each for lead and rear: 43.
    ASSERT_EQ(f.list.list.size(), 43u);
    const clsItem &consist = f.list.list[40];
    EXPECT_EQ(consist.Description(), QStringLiteral("New Consist #41"));
    EXPECT_EQ(consist.ItemType(), clsItem::TypeConsist);
    EXPECT_EQ(consist.MainCV(18), 12);
    EXPECT_EQ(consist.MainCV(28), 2);
    EXPECT_EQ(consist.MainCV(61), 0x20);
    // Member pairs start at MainCV(49): slot n's high and low bytes sit at 49 + 2n and 50 + 2n.
    // The lead's low byte is therefore at 50, and the rear (n = 5) at 59 and 60.
    EXPECT_EQ(consist.MainCV(50), 3);
    EXPECT_EQ(consist.MainCV(59), 0xC4);
    EXPECT_EQ(consist.MainCV(60), 0xD2);
    struct Expect {
        const char *description;
        // Each field is named by its CV number and read from MainCV(number - 1).
        quint8 cv1, cv17, cv18, cv29, cv19;
        char role;
    };
    // The rear's 0x8C is 12 with bit 0x80 set, matching the 0x20 direction bit passed for the
    // rear. The short lead still gets 0xC0 and its address in MainCV(16) and MainCV(17).
    const Expect members[] = {{"New Locomotive #42", 3, 0xC0, 3, 2, 12, 'L'},
                              {"New Locomotive #43", 3, 0xC4, 0xD2, 0x22, 0x8C, 'R'}};
    for (size_t i = 0; i < 2; ++i) {
        const clsItem &m = f.list.list[41 + i];
        SCOPED_TRACE(members[i].description);
        EXPECT_EQ(m.Description(), QLatin1String(members[i].description));
        EXPECT_EQ(m.ItemType(), clsItem::TypeMultiple);
        EXPECT_EQ(m.MainCV(0), members[i].cv1);
        EXPECT_EQ(m.MainCV(16), members[i].cv17);
        EXPECT_EQ(m.MainCV(17), members[i].cv18);
        EXPECT_EQ(m.MainCV(28), members[i].cv29);
        EXPECT_EQ(m.MainCV(18), members[i].cv19);
        // Flag 8 holds each member's role: 'L' for the lead and 'R' for the rear, as the later
        // tests also read it.
        EXPECT_EQ(m.flagAt(8), QLatin1Char(members[i].role));
        EXPECT_EQ(m.flagAt(2), u'E');
    }
    // The 'C' left by station() becomes 'B' once the consist is in the list.
    EXPECT_EQ(f.status(12), u'B');
    EXPECT_EQ(f.list.changes, 1);
}

TEST(ConsistManager, TransferTakesListedLocomotivesAndAsksBeforeTakingOneFromAnotherConsist)
{
    // Consist 30 is led by locomotive 7 with mid 2 = locomotive 8 (reversed); the station's consist 12 has
    // locomotive 7 as its lead and locomotive 9, an ordinary listed loco, as its rear.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "reassigned" : "left in its consist");
        Fixture f;
        // Mid 2 is members slot 2, so its pair sits at MainCV(53) and MainCV(54), and the 0x04
        // direction bit is its bit.
        f.add(ConsistFakeList::consist(30, {{{0, 7}, {}, {0, 8}, {}, {}, {}}}, 0x04));
        clsItem seven = ConsistFakeList::loco(QStringLiteral("Seven"), 7, clsItem::TypeMultiple);
        seven.setMainCV(18, 30);
        const int sevenIndex = f.add(seven);
        clsItem eight = ConsistFakeList::loco(QStringLiteral("Eight"), 8, clsItem::TypeMultiple);
        // 30 | 0x80 = 0x9E: consist 30 with the high bit that marks Eight as the reversed member.
        eight.setMainCV(18, 30 | 0x80);
        f.add(eight);
        const int nineIndex = f.add(ConsistFakeList::loco(QStringLiteral("Nine"), 9));
        f.station(12, {{{0, 7}, {}, {}, {}, {}, {0, 9}}});
        QStringList asked;
        // Records each question and answers it with this pass's choice.
        f.manager.transfer(12, 0, [&](const QString &text) {
            asked << text;
            return yes;
        });
        // Only Seven belongs to another consist. Nine is an ordinary locomotive and is taken
        // without asking.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Loco 007 is already assigned to another Consist ")));
        // Nine's item at its old index is marked deleted. A replacement of type Multiple, found
        // below among the shown rows, takes its place.
        EXPECT_TRUE(f.list.list[size_t(nineIndex)].Deleted());
        // The rows must be rebuilt so that deleted items drop out, because the search below walks
        // only the shown rows.
        f.list.refresh();
        // Returns the first shown item with this description, or null if none is shown.
        auto shown = [&](const QString &description) -> const clsItem * {
            for (int r : f.list.rows)
                if (f.list.list[size_t(r)].Description() == description)
                    return &f.list.list[size_t(r)];
            return nullptr;
        };
        const clsItem *nine = shown(QStringLiteral("Nine"));
        ASSERT_TRUE(nine);
        EXPECT_EQ(nine->ItemType(), clsItem::TypeMultiple);
        EXPECT_EQ(nine->MainCV(18), 12);
        EXPECT_EQ(nine->flagAt(8), u'R');
        const clsItem *sevenNow = shown(QStringLiteral("Seven"));
        ASSERT_TRUE(sevenNow);
        // Seven joins consist 12 only when the answer is yes. Its old item is deleted in exactly
        // that case.
        EXPECT_EQ(sevenNow->MainCV(18), yes ? 12 : 30);
        EXPECT_EQ(f.list.list[size_t(sevenIndex)].Deleted(), yes);
        const clsItem *old = shown(QStringLiteral("Consist 30"));
        ASSERT_TRUE(old);
        if (yes) {
            // Mid 2 moved up to lead, its direction bit with it, and its locomotive is now the lead.
            EXPECT_EQ(old->MainCV(50), 8);
            // MainCV(54) is mid 2's low byte (50 + 2 × 2) and is now empty, while MainCV(50) holds
            // the new lead 8. The direction byte goes from 0x04 to 0x01.
            EXPECT_EQ(old->MainCV(54), 0);
            EXPECT_EQ(old->MainCV(61), 0x01);
            const clsItem *eightNow = shown(QStringLiteral("Eight"));
            ASSERT_TRUE(eightNow);
            EXPECT_EQ(eightNow->flagAt(8), u'L');
        } else {
            // Answering no leaves consist 30 as it was: lead 7 and mid 2 = 8.
            EXPECT_EQ(old->MainCV(50), 7);
            EXPECT_EQ(old->MainCV(54), 8);
        }
        // The new consist lists locomotive 7 either way.
        const clsItem *fresh = shown(QStringLiteral("New Consist #%1").arg(5));
        ASSERT_TRUE(fresh);
        // Four items preceded the transfer, so the new consist is the fifth, "#5", just as "#41"
        // sat at index 40. MainCV(50) is its lead's low byte.
        EXPECT_EQ(fresh->MainCV(50), 7);
    }
}

TEST(ConsistManager, ReTransferReleasesTheOldMembersFirst)
{
    Fixture f;
    // The list already holds consist 12 with lead 3 and mid 1 = 4, and both locomotives are
    // assigned to it. The station's consist 12 has lead 3 only.
    f.add(ConsistFakeList::consist(12, {{{0, 3}, {0, 4}, {}, {}, {}, {}}}));
    clsItem three = ConsistFakeList::loco(QStringLiteral("Three"), 3, clsItem::TypeMultiple);
    three.setMainCV(18, 12);
    f.add(three);
    clsItem four = ConsistFakeList::loco(QStringLiteral("Four"), 4, clsItem::TypeMultiple);
    four.setMainCV(18, 12);
    f.add(four);
    f.station(12, {{{0, 3}, {}, {}, {}, {}, {}}});
    // Listed and in the station, so station() turned the list's mark into 'B'.
    ASSERT_EQ(f.status(12), u'B');
    // Any question is answered no.
    f.manager.transfer(12, 0, [](const QString &) { return false; });
    f.list.refresh();
    // Counts the shown consist items: the re-transfer must replace the listed consist 12, not add
    // a second one.
    int consists = 0;
    for (int r : f.list.rows) {
        const clsItem &item = f.list.list[size_t(r)];
        if (item.ItemType() == clsItem::TypeConsist) {
            ++consists;
            EXPECT_EQ(item.MainCV(50), 3);
            // MainCV(52) is mid 1's low byte (50 + 2 × 1), so the old mid is gone.
            EXPECT_EQ(item.MainCV(52), 0);
        } else if (item.Description() == QStringLiteral("Four")) {
            // Four, dropped from the consist, is a plain locomotive again: type Loco, no consist
            // number and role flag '_'.
            EXPECT_EQ(item.ItemType(), clsItem::TypeLoco);
            EXPECT_EQ(item.MainCV(18), 0);
            EXPECT_EQ(item.flagAt(8), u'_');
        } else if (item.Description() == QStringLiteral("Three")) {
            EXPECT_EQ(item.ItemType(), clsItem::TypeMultiple);
            EXPECT_EQ(item.MainCV(18), 12);
        }
    }
    EXPECT_EQ(consists, 1);
}

TEST(ConsistManager, TransferInTheBackupViewTakesTheFileAndMarksTheFileStatus)
{
    Fixture f;
    // In the backup view, transfer reads the tables in view.backup and updates that status table
    // rather than the live state's.
    f.view.bFromBackupFile = true;
    f.view.backup.CnstLead[1][115] = 9;
    f.view.backup.sCnstStatus[115] = u'C';
    f.manager.transfer(115, 0, [](const QString &) { return false; });
    EXPECT_EQ(f.view.backup.sCnstStatus[115], u'B');
    // The list started empty, so the new consist is the first item: lead low byte 9 at MainCV(50)
    // and address 115 at MainCV(18).
    EXPECT_EQ(f.list.list.front().MainCV(50), 9);
    EXPECT_EQ(f.list.list.front().MainCV(18), 115);
}

TEST(ConsistManager, ClearRemovesTheConsistAsTheConnectionAllows)
{
    // Each case sets whether the consist is listed and active, whether the station holds it, the
    // commands clear must return and the letter left after.
    struct Case {
        const char *what;
        C connection;
        int address;
        bool listed, active, inStation;
        std::vector<QByteArray> bytes;
        char after;
    };
    const Case cases[] = {
        {"serial, in list and station", C::Serial, 5, true, true, true,
         hexList({"05 01 A2 00 05 11 00", "05 01 A2 00 05 11 00"}), 'A'},
        {"serial, station only", C::Serial, 5, false, false, true,
         hexList({"05 01 A2 00 05 11 00", "05 01 A2 00 05 11 00"}), 'N'},
        {"USB, activated on the track", C::Usb, 20, true, true, false,
         repeatEach({"06 01 AE 00 03 00 13 00", "06 01 AE C4 D2 00 13 00"}), 'A'},
        {"USB with memory, station only: the station's members and record", C::UsbWithMemory, 120, false, false, true,
         [] {
             // The station-only USB-with-memory case adds one further command and eight copies of
             // another after the doubled member pair. Plain USB sends the doubled pair alone.
             std::vector<QByteArray> v = repeatEach({"06 01 AE 00 03 00 13 00", "06 01 AE C4 D2 00 13 00"});
             v.push_back(consistManagerHex("03 01 B3 0D 38"));
             for (int i = 0; i < 8; ++i)
                 v.push_back(consistManagerHex("02 01 B4 00"));
             return v;
         }(),
         'N'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Lead is short 3 and rear long 1234. The rear's high byte 0xC4 is what CnstRear[0] is
        // checked to have lost.
        const Members members{{{0, 3}, {}, {}, {}, {}, {0xC4, 0xD2}}};
        const int lead = f.add(ConsistFakeList::loco(QStringLiteral("Three"), 3, clsItem::TypeMultiple));
        int index = -1;
        if (c.listed) {
            clsItem item = ConsistFakeList::consist(c.address, members, 0, c.active);
            // Flag 9 is set to 'V' on both the consist and its lead before clearing. The checks
            // after clear expect neither to read as active.
            item.setFlagAt(9, u'V');
            index = f.add(item);
            f.list.list[size_t(lead)].setFlagAt(9, u'V');
        }
        // The station copy is stored after the list item, so a listed consist starts at 'B' and a
        // station-only one at 'C'.
        if (c.inStation)
            f.station(c.address, members);
        f.manager.colourGrid();
        EXPECT_EQ(f.manager.clear(c.address, c.connection), c.bytes);
        // A consist still in the list falls back to 'A'; one held only by the station becomes 'N'.
        EXPECT_EQ(f.status(c.address), QLatin1Char(c.after));
        // In every case the station-side tables for the address are zeroed.
        EXPECT_EQ(f.state.consists().CnstLead[1][size_t(c.address)], 0);
        EXPECT_EQ(f.state.consists().CnstRear[0][size_t(c.address)], 0);
        // Only the listed cases have an item to check, and its MainCV(62) must be back to 0.
        if (index >= 0) {
            EXPECT_EQ(f.list.list[size_t(index)].MainCV(62), 0);
            EXPECT_FALSE(f.list.list[size_t(index)].isConsistActive());
            EXPECT_FALSE(f.list.list[size_t(lead)].isConsistActive());
        }
    }
}

TEST(ConsistManager, ShowGivesTheMembersOfTheChosenSource)
{
    Fixture f;
    // Short 3 and long 1234 are listed so members can be found by address; 99 is not listed.
    f.add(ConsistFakeList::loco(QStringLiteral("Short Three"), 3));
    f.add(ConsistFakeList::loco(QStringLiteral("Long 1234"), 1234));
    f.add(ConsistFakeList::consist(7, {{{0, 3}, {}, {}, {}, {}, {}}}));
    // Under loco()'s encoding 0xC0 | (address >> 8), the rear pair 0xE7 0x10 is address 0x2710 =
    // 10000.
    f.station(7, {{{0xC4, 0xD2}, {0, 99}, {}, {}, {}, {0xE7, 0x10}}});
    const ConsistManager::Cell cell = f.manager.colourCell(7);
    EXPECT_EQ(cell.back, ConsistManager::kBoth);

    // From the station's record: the owner is named as for 'B', Transfer and Clear are offered and
    // Activate is not. The address shows two digits.
    const ConsistManager::Display station = f.manager.show(7, true, cell, true);
    EXPECT_EQ(station.owner, QStringLiteral("Morvane + NCE"));
    EXPECT_TRUE(station.transfer);
    EXPECT_TRUE(station.clear);
    EXPECT_FALSE(station.activate);
    EXPECT_EQ(station.address, QStringLiteral("07"));
    // Addresses show four digits ("0099") and empty slots show dashes. A member absent from the
    // list gets a fixed text.
    const QString rows[6][2] = {{"1234", "Long 1234"},
                                {"0099", "Item not found in Loaded Item List"},
                                {" - - - -", QString(QStringLiteral(" -")).repeated(24)},
                                {" - - - -", QString(QStringLiteral(" -")).repeated(24)},
                                {" - - - -", QString(QStringLiteral(" -")).repeated(24)},
                                // 10000 and above: the list shows "====", so no row matches.
                                {"10000", "Item not found in Loaded Item List"}};
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(station.memberAddress[size_t(n)], rows[n][0]) << n;
        EXPECT_EQ(station.memberDescription[size_t(n)], rows[n][1]) << n;
    }
    // The list's own consist 7 has lead 3, found as "Short Three". From this source Clear is not
    // offered.
    const ConsistManager::Display list = f.manager.show(7, false, cell, false);
    EXPECT_EQ(list.memberAddress[0], QStringLiteral("0003"));
    EXPECT_EQ(list.memberDescription[0], QStringLiteral("Short Three"));
    EXPECT_FALSE(list.clear);

    // With no list loaded, the description says so instead of searching.
    f.list.isLoaded = false;
    EXPECT_EQ(f.manager.show(7, true, cell, true).memberDescription[0], QStringLiteral("No Item List Loaded"));
}

TEST(ConsistManager, CellsAndOwnersFollowTheStatusLetter)
{
    // back and text are the cell's colours, owner is the label's text, and activate is whether
    // Activate is offered.
    struct Case {
        char status;
        bool listed, active, backup;
        quint32 back, text;
        const char *owner;
        bool activate;
        const char *heard; // what a screen reader reads for the grid cell
    };
    const Case cases[] = {
        {'N', false, false, false, ConsistManager::kWhite, ConsistManager::kBlack, "Not in Use", false,
         "Consist 40 - Not in Use"},
        {'A', true, false, false, ConsistManager::kListOnly, ConsistManager::kBlack, "Morvane", true,
         "Consist 40 - Morvane"},
        {'A', true, true, false, ConsistManager::kActivated, ConsistManager::kWhite, "Morvane", false,
         "Consist 40 - Morvane, activated"},
        {'A', false, false, false, ConsistManager::kWhite, ConsistManager::kBlack, "Morvane", false,
         "Consist 40 - Morvane"},
        {'B', true, false, false, ConsistManager::kBoth, ConsistManager::kBlack, "Morvane + NCE", false,
         "Consist 40 - Morvane + NCE"},
        {'B', true, false, true, ConsistManager::kBoth, ConsistManager::kBlack, "Morvane+Bk'File", false,
         "Consist 40 - Morvane+Bk'File"},
        {'C', false, false, false, ConsistManager::kSourceOnly, ConsistManager::kBlack, "NCE", false,
         "Consist 40 - NCE"},
        {'C', false, false, true, ConsistManager::kSourceOnly, ConsistManager::kBlack, "Backup File", false,
         "Consist 40 - Backup File"},
    };
    // Per the table: 'A' listed and inactive offers Activate, and an active one turns the cell to
    // the activated colour with white text. 'A' unlisted stays white. The backup view changes only
    // the owner names.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.status) + (c.backup ? " backup" : "") + (c.active ? " active" : ""));
        Fixture f;
        // The consist goes in without add(), and refresh then runs for every case, so the marks
        // are rebuilt even when nothing is listed.
        if (c.listed)
            f.list.list.push_back(ConsistFakeList::consist(40, {}, 0, c.active));
        f.list.refresh();
        // The status letter below is written after refresh, which clears and re-marks the table,
        // so this is the letter the cell sees. In the backup view, the file's table is written
        // instead.
        f.view.bFromBackupFile = c.backup;
        (c.backup ? f.view.backup.sCnstStatus : f.state.consistsOwned().sCnstStatus)[40] = QLatin1Char(c.status);
        const ConsistManager::Cell cell = f.manager.colourCell(40);
        EXPECT_EQ(cell.back, c.back);
        EXPECT_EQ(cell.text, c.text);
        const ConsistManager::Display d = f.manager.show(40, true, cell, true);
        EXPECT_EQ(d.owner, QLatin1String(c.owner));
        EXPECT_EQ(d.activate, c.activate);
        // The read name is the address and the owner, plus ", activated" for an active consist.
        EXPECT_EQ(f.manager.cellName(40, cell), QLatin1String(c.heard));
    }
}
