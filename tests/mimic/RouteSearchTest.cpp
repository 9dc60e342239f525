// The route search on small drawn sets: which turnouts a route passes and in which position, across link
// cells and diagrams, and the searches that must end without a route (dead ends, circuits, a turnout passed
// twice) instead of looping or inventing one.
#include "mimic/DemoMimicSet.h"
#include "mimic/RouteSearch.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t kStraight = 0x10, kClimbRight = 0x50, kLinkEast = 0xE0, kLinkWest = 0xF0;

void track(clsMimic &m, int row, int from, int to)
{
    for (int c = from; c <= to; ++c)
        m.place(c, row, kStraight);
}

void link(clsMimic &m, int c, int r, std::uint8_t element, const QString &name, int target)
{
    m.place(c, r, element);
    m.setCellText(c, r, name);
    m.setCellLinkMimic(c, r, std::uint8_t(target));
}

clsMimic diagram(int n)
{
    clsMimic m = clsMimic::blank();
    m.Number = std::int16_t(n);
    return m;
}

// Row 5 main line with a facing turnout (address 1, shape A: diverging up) at column 4; the diverging leg
// climbs to row 4. Both lines end at buffer stops.
clsMimic routeSearchJunction()
{
    clsMimic m = diagram(1);
    m.place(0, 5, clsMimic::Terminal);
    track(m, 5, 1, 14);
    m.place(4, 5, 0xA0, 1);
    m.place(15, 5, clsMimic::Terminal);
    m.place(5, 4, kClimbRight);
    track(m, 4, 6, 14);
    m.place(15, 4, clsMimic::Terminal);
    return m;
}

struct Result {
    bool found = false;
    bool failed = false;
    QString text;
    RouteSearch::Warning warning = RouteSearch::Warning::None;
    int repeated = 0;
};

Result find(const std::vector<clsMimic> &set, const QString &start, const QString &end, bool east)
{
    MimicState mimic;
    mimic.MimicSet = set;
    RouteState state;
    state.bRouteEast = east;
    RouteSearch search(mimic, state);
    search.search(start, end);
    return {state.bRouteFound, state.bRouteFailed, state.sRouteText, search.warning(), search.repeatedAddress()};
}

struct Case {
    const char *name;
    std::vector<clsMimic> set;
    const char *start;
    const char *end;
    bool east;
    bool usable;
    const char *text;
};

TEST(RouteSearch, FindsTheRouteAndTheTurnoutPositions)
{
    const std::vector<clsMimic> demo = DemoMimicSet::diagrams();
    const Case cases[] = {
        {"straight, no turnout", {routeSearchJunction()}, "0115", "0135", true, true, ""},
        {"start equal to end", {routeSearchJunction()}, "0115", "0115", true, true, ""},
        {"facing turnout, straight on", {routeSearchJunction()}, "0115", "01C5", true, true, "0145A001"},
        {"facing turnout, diverging", {routeSearchJunction()}, "0115", "01C4", true, true, "01458001"},
        {"trailing on the diverging leg", {routeSearchJunction()}, "01C4", "0115", false, true, "01458001"},
        {"trailing on the straight leg", {routeSearchJunction()}, "01C5", "0115", false, true, "0145A001"},
        {"start on a buffer stop", {routeSearchJunction()}, "0105", "01A4", true, true, "01458001"},
        {"no way back against the direction", {routeSearchJunction()}, "01A5", "0115", true, false, ""},
        // Station main (turnout 5 Normal), link "Up East" to the yard, up the ladder: 1 R, 2 R, 3 N.
        {"across two diagrams", demo, "0135", "02C3", true, true,
         "0165A005024580010264800202"
         "83A003"},
        // Down the branch: the crossover leg 3005 on the down main is trailing and Normal.
        {"across three diagrams", demo, "0106", "03C4", true, true, "0176ABBD02A6A00403558006"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = find(c.set, QLatin1String(c.start), QLatin1String(c.end), c.east);
        EXPECT_EQ(r.found && !r.failed, c.usable);
        if (c.usable) {
            EXPECT_EQ(r.text, QLatin1String(c.text));
        }
    }
}

TEST(RouteSearch, ACircuitOfLinkCellsEndsWithoutARoute)
{
    // Two diagrams joined at both ends: a closed circle without a turnout, and the end is not on it.
    clsMimic a = diagram(1), b = diagram(2);
    link(a, 0, 5, kLinkEast, QStringLiteral("West Loop"), 2);
    track(a, 5, 1, 14);
    link(a, 15, 5, kLinkWest, QStringLiteral("East Loop"), 2);
    link(b, 0, 5, kLinkEast, QStringLiteral("East Loop"), 1);
    track(b, 5, 1, 14);
    link(b, 15, 5, kLinkWest, QStringLiteral("West Loop"), 1);
    for (bool east : {true, false}) {
        const Result r = find({a, b}, QStringLiteral("0135"), QStringLiteral("0138"), east);
        EXPECT_FALSE(r.found);
        EXPECT_TRUE(r.failed);
    }
}

TEST(RouteSearch, ABrokenLinkIsADeadEnd)
{
    clsMimic a = diagram(1);
    track(a, 5, 0, 14);
    link(a, 15, 5, kLinkWest, QStringLiteral("Nowhere"), 9); // no diagram 9 in the set
    const Result r = find({a}, QStringLiteral("0105"), QStringLiteral("0205"), true);
    EXPECT_TRUE(r.failed);
}

TEST(RouteSearch, ATurnoutPassedTwiceThroughAReverseLoopIsRefused)
{
    // Turnout 9 faces East; its straight leg runs into a link whose partner (found first, column by column)
    // sends the train West along the diverging leg, back through turnout 9 and past the start.
    clsMimic m = diagram(1);
    track(m, 5, 0, 14);
    m.place(4, 5, 0xA0, 9);
    m.place(5, 4, kClimbRight);
    track(m, 4, 6, 13);
    link(m, 14, 4, kLinkWest, QStringLiteral("Loop"), 1);
    link(m, 15, 5, kLinkWest, QStringLiteral("Loop"), 1);
    const Result r = find({m}, QStringLiteral("0115"), QStringLiteral("0105"), true);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.warning, RouteSearch::Warning::ReverseLoop);
    EXPECT_EQ(r.repeated, 9);
    EXPECT_TRUE(RouteSearch::warningText(r.warning, r.repeated).contains(QStringLiteral("beyond Turnout 0009")));
}

TEST(RouteSearch, AnOutputAndItsSecondLegAreDifferentTurnouts)
{
    // Turnouts 5 and 3005 one after the other on the same line: not a repeat.
    clsMimic m = diagram(1);
    track(m, 5, 0, 14);
    m.place(4, 5, 0xA0, 5);
    m.place(8, 5, 0xA0, 3005);
    const Result r = find({m}, QStringLiteral("0105"), QStringLiteral("01E5"), true);
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.text, QStringLiteral("0145A0050185ABBD"));
}

TEST(RouteSearch, ViaLegsAreJoinedAndACrossingOfTheLegsIsRefused)
{
    MimicState mimic;
    mimic.MimicSet = {routeSearchJunction()};
    RouteState state;
    state.bRouteEast = true;
    state.bViaFirstLeg = true;
    RouteSearch search(mimic, state);
    // Start to via: straight over turnout 1; the second leg runs on along the main.
    search.search(QStringLiteral("0115"), QStringLiteral("0185"));
    ASSERT_TRUE(state.usable());
    EXPECT_TRUE(state.bViaSecondLeg);
    search.search(QStringLiteral("0185"), QStringLiteral("01C5"));
    EXPECT_TRUE(state.usable());
    EXPECT_EQ(state.sRouteText, QStringLiteral("0145A001"));

    // A second leg that comes back West through turnout 1 crosses the first.
    state = RouteState{};
    state.bRouteEast = true;
    state.bViaFirstLeg = true;
    search.search(QStringLiteral("0115"), QStringLiteral("0185"));
    ASSERT_TRUE(state.usable());
    state.bRouteEast = false;
    search.search(QStringLiteral("0185"), QStringLiteral("0105"));
    EXPECT_TRUE(state.bRouteFailed);
    EXPECT_EQ(search.warning(), RouteSearch::Warning::Crossover);
    EXPECT_EQ(search.repeatedAddress(), 1);
}

TEST(RouteSearch, CellCodesReadTheDiagramAsHex)
{
    const auto c = route::parseCellCode(QStringLiteral("0CDA"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->diagram, 12);
    EXPECT_EQ(c->col, 13);
    EXPECT_EQ(c->row, 10);
    EXPECT_EQ(route::cellCode(12, 13, 10), QStringLiteral("0CDA"));
    EXPECT_FALSE(route::parseCellCode(QStringLiteral("21AA")).has_value());
    EXPECT_EQ(route::routeWord(4100, true), 0xB004);
}

} // namespace
