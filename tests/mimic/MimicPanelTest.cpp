// The mimic panel's logic without windows: the set replaced only by a whole good file, saves that load back
// identical, turnouts thrown through the command queue with both legs and links, turnouts thrown by hand
// drawn as sensed, the walks that mark routes, and block occupancy.
#include "../operate/FakeOperateHost.h"
#include "core/MorvaneState.h"
#include "link/AiuReport.h"
#include "link/StateAiuLayout.h"
#include "mimic/CellPictures.h"
#include "mimic/MimicCellName.h"
#include "mimic/MimicPainter.h"
#include "mimic/MimicPanel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList queued(MorvaneState &state)
{
    QStringList out;
    while (state.queue.waiting() > 0) {
        out << QString::fromLatin1(state.queue.next().command.toHex(' ').toUpper());
        state.queue.consumeNext();
    }
    return out;
}

class Panel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.setOperate(&host, [this](int owner, int index) { notified.append({owner, index}); });
        // Addresses 5-8 are outputs 0-3 of item 1 (decoder address 2), all at N.
        for (int a = 5; a <= 8; ++a) {
            state.turnoutsOwned().TurnoutTable[size_t(a)][1] = 1;
            state.turnoutsOwned().TurnoutTable[size_t(a)][0] = std::int16_t(0x300 | (a - 5));
        }
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeAccessory);
        it.setMainCV(0, 2);
        it.setFunctionsLow(0xFF);
        host.items[0] = it;
    }
    // Puts diagrams in the set as a load would, and draws them.
    void useSet(std::vector<clsMimic> set)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.lmd"));
        ASSERT_TRUE(MimicFile::write(path, set).ok());
        ASSERT_TRUE(panel.LoadMimicSet(path).ok());
    }
    QString pictureKey(int n, int c, int r)
    {
        return CellPictures::key(MimicPainter::look(mimic.MimicSet.at(size_t(n - 1)), c, r, state).picture);
    }
    quint16 word(int a, int w) { return quint16(state.turnouts().TurnoutTable[size_t(a)][size_t(w)]); }

    MorvaneState state;
    MimicState mimic;
    MimicPanel panel{mimic, state};
    FakeOperateHost host;
    QList<QPair<int, int>> notified;
};

// A straight line on row 7 from column 0 to 15 with turnout A at column 5 and its branch up to the right.
clsMimic junction(int turnout = 5)
{
    clsMimic m = clsMimic::blank();
    for (int c = 0; c < 16; ++c)
        m.place(c, 7, 0x10);
    m.place(5, 7, 0xA0, turnout);
    m.place(6, 6, 0x20); // CL-TR: the branch climbs
    for (int c = 7; c < 16; ++c)
        m.place(c, 5, 0x10);
    return m;
}

} // namespace

TEST_F(Panel, ADamagedFileLeavesTheOpenSetAsItWas)
{
    useSet({junction(), clsMimic::blank()});
    const auto before = mimic.MimicSet;
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.lmd"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes;
    ASSERT_TRUE(MimicFile::serialise({clsMimic::blank(), clsMimic::blank(), clsMimic::blank()}, bytes));
    f.write(bytes.left(bytes.size() - 100));
    f.close();

    const auto r = panel.LoadMimicSet(bad);
    EXPECT_EQ(r.errorNumber, 62);
    EXPECT_EQ(mimic.MimicSet, before);
    EXPECT_TRUE(state.mimic().bMimicSetLoaded);
    EXPECT_EQ(mimic.MimicTable[2][3], QStringLiteral("A"));
    EXPECT_NE(word(5, 2), 0);
}

TEST_F(Panel, ASavedSetLoadsBackIdenticalWithoutOccupiedMarks)
{
    clsMimic m = junction();
    m.setCellBlock(2, 7, 7);
    m.setCellAttrib(2, 7, clsMimic::AttrOpenPath);
    useSet({m});
    state.blocksOwned().BlockTable[7] = 0x0800;
    panel.UpdateBlockDetect(7);
    EXPECT_EQ(pictureKey(1, 2, 7), QStringLiteral("J1122"));

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.lmd")), second = dir.filePath(QStringLiteral("b.lmd"));
    ASSERT_TRUE(panel.saveSet(first).ok());
    EXPECT_FALSE(mimic.MimicSet[0].CellBlock(2, 7) & clsMimic::BlockOccupied);
    EXPECT_FALSE(state.mimic().bMimicSetChanged);
    const auto saved = mimic.MimicSet;
    ASSERT_TRUE(panel.LoadMimicSet(first).ok());
    EXPECT_EQ(mimic.MimicSet, saved);
    ASSERT_TRUE(panel.saveSet(second).ok());
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(Panel, LoadingRecordsBlocksAndWhereEachTurnoutIsDrawn)
{
    clsMimic m = junction();
    m.setCellBlock(1, 7, 12);
    m.setCellBlockName(1, 7, QStringLiteral("Up Main"));
    clsMimic second = clsMimic::blank();
    second.place(3, 4, 0xC0, 3005);
    state.turnoutsOwned().TurnoutTable[5][0] = std::int16_t(word(5, 0) | 0x2000);
    useSet({m, second});
    EXPECT_EQ(word(5, 2), 1 * 256 + 5 * 16 + 7);
    EXPECT_EQ(word(5, 5), 2 * 256 + 3 * 16 + 4);
    EXPECT_TRUE(state.blocks().BlockTable[12] & 0x1000);
    EXPECT_EQ(state.blocks().BlockNames[12], QStringLiteral("Up Main"));
    // The turnout took its position from the table when drawn: A4 with path 23.
    EXPECT_EQ(mimic.MimicSet[0].CellElement(5, 7), 0xA4);
    EXPECT_EQ(mimic.MimicSet[0].CellPath(5, 7), 0x23);
    panel.UnloadMimics();
    EXPECT_EQ(word(5, 2), 0);
    EXPECT_FALSE(state.blocks().BlockTable[12] & 0x1000);
}

TEST_F(Panel, ToggleQueuesTheCommandAndMovesBothLegs)
{
    clsMimic second = clsMimic::blank();
    second.place(3, 4, 0xC0, 3005);
    state.turnoutsOwned().TurnoutTable[5][0] = std::int16_t(word(5, 0) | 0x2000);
    useSet({junction(), second});
    state.queue.ClearCommandQueue();

    int t = 5;
    EXPECT_EQ(panel.UpdateTurnoutState(t, u'F', 0, 0), QChar(u'R'));
    EXPECT_EQ(queued(state), QStringList{QStringLiteral("05 01 AD 00 05 04 00")});
    EXPECT_FALSE(word(5, 0) & 0x100);
    EXPECT_FALSE(word(5, 4) & 0x800);
    EXPECT_EQ(mimic.MimicSet[0].CellElement(5, 7), 0xA8);
    EXPECT_EQ(mimic.MimicSet[1].CellElement(3, 4), 0xC8);
    EXPECT_EQ(pictureKey(1, 5, 7), QStringLiteral("TA832"));
    // The owner's output byte, its list column and its open panel follow.
    EXPECT_EQ(host.items[0].FunctionsLow(), 0xFE);
    EXPECT_EQ(host.cells.value(QStringLiteral("L1/Funct 1-8")), QStringLiteral("1000____"));
    EXPECT_EQ(notified, (QList<QPair<int, int>>{{1, 1}}));
}

TEST_F(Panel, SecondLegOfAnInvertedPairCommandsTheOutputAddress)
{
    clsMimic second = clsMimic::blank();
    second.place(3, 4, 0xC0, 3005);
    state.turnoutsOwned().TurnoutTable[5][0] = std::int16_t(word(5, 0) | 0x2000 | 0x4000);
    useSet({junction(), second});
    state.queue.ClearCommandQueue();

    int t = 3005;
    panel.UpdateTurnoutState(t, u'F', 0, 0);
    EXPECT_EQ(t, 5);
    EXPECT_EQ(queued(state), QStringList{QStringLiteral("05 01 AD 00 05 04 00")});
    EXPECT_EQ(mimic.MimicSet[0].CellElement(5, 7), 0xA8); // leg 1 R
    EXPECT_EQ(mimic.MimicSet[1].CellElement(3, 4), 0xC4); // leg 2 N
}

TEST_F(Panel, ALinkedAddressIsCommandedFirst)
{
    state.turnoutsOwned().TurnoutTable[5][0] = std::int16_t(word(5, 0) | 0x1000 | 0x80);
    state.turnoutsOwned().TurnoutTable[5][4] = 12;
    state.turnoutsOwned().TurnoutTable[12][1] = 1;
    int t = 5;
    panel.UpdateTurnoutState(t, u'R', 0, 0);
    EXPECT_EQ(queued(state),
              (QStringList{QStringLiteral("05 01 AD 00 0C 03 00"), QStringLiteral("05 01 AD 00 05 04 00")}));
}

TEST_F(Panel, ASensedTurnoutKeepsItsShownPositionAndGoesRed)
{
    state.turnoutsOwned().TurnoutTable[5][3] = 0x21;
    useSet({junction()});
    int t = 5;
    panel.UpdateTurnoutState(t, u'R', 0, 0);
    EXPECT_TRUE(word(5, 0) & 0x200);
    EXPECT_TRUE(word(5, 0) & 0x400);
    EXPECT_TRUE(state.turnouts().TurnoutStates[0] & 0x10);
    EXPECT_EQ(MimicPainter::look(mimic.MimicSet[0], 5, 7, state).colour, QColor(255, 0, 0));
}

TEST_F(Panel, AStaleLocationNeverMovesAnotherCell)
{
    clsMimic m = junction();
    m.place(9, 9, 0xC0, 6);
    useSet({m});
    // Word 2 of address 5 made to point at the cell of turnout 6.
    state.turnoutsOwned().TurnoutTable[5][2] = std::int16_t(1 * 256 + 9 * 16 + 9);
    const std::uint8_t before = mimic.MimicSet[0].CellElement(9, 9);
    int t = 5;
    panel.UpdateTurnoutState(t, u'R', 0, 0);
    EXPECT_EQ(mimic.MimicSet[0].CellElement(9, 9), before);
    panel.rebuildTurnoutLocations();
    EXPECT_EQ(word(5, 2), 1 * 256 + 5 * 16 + 7);
}

TEST_F(Panel, WalksMarkTheSetAndUnsetRoutes)
{
    useSet({junction()});
    const clsMimic &m = mimic.MimicSet[0];
    // At N the straight on is set (state 1) and the branch unset (state 2), up to the grid's edge.
    EXPECT_EQ(m.CellElement(6, 7), 0x11);
    EXPECT_EQ(m.CellElement(15, 7), 0x11);
    EXPECT_EQ(m.CellElement(6, 6), 0x22);
    EXPECT_EQ(m.CellElement(15, 5), 0x12);
    // Left of the turnout nothing is traced.
    EXPECT_EQ(m.CellElement(4, 7), 0x10);
    int t = 5;
    panel.UpdateTurnoutState(t, u'R', 0, 0);
    EXPECT_EQ(m.CellElement(6, 7), 0x12);
    EXPECT_EQ(m.CellElement(6, 6), 0x21);
    EXPECT_EQ(m.CellElement(10, 5), 0x11);
    EXPECT_EQ(pictureKey(1, 6, 6), QStringLiteral("K2123"));
}

TEST_F(Panel, AWalkFollowsLinksAndEndsOnACircuitOfLinks)
{
    // Diagram 1: turnout then track to an F link "A" at column 8 (track arrives from its West side).
    clsMimic one = clsMimic::blank();
    one.place(2, 3, 0xA0, 5);
    for (int c = 3; c < 8; ++c)
        one.place(c, 3, 0x10);
    one.place(8, 3, 0xF0);
    one.setCellText(8, 3, QStringLiteral("A"));
    one.setCellLinkMimic(8, 3, 2);
    // Diagram 2: E link "A" at column 0, track on, then an F link "B" back to diagram 1...
    clsMimic two = clsMimic::blank();
    two.place(0, 0, 0xE0);
    two.setCellText(0, 0, QStringLiteral("A"));
    two.setCellLinkMimic(0, 0, 1);
    two.place(1, 0, 0x10);
    two.place(2, 0, 0xF0);
    two.setCellText(2, 0, QStringLiteral("B"));
    two.setCellLinkMimic(2, 0, 1);
    // ...whose partner on diagram 1 is an E link "B" leading straight into an F link "B" again: a circuit.
    one.place(10, 10, 0xE0);
    one.setCellText(10, 10, QStringLiteral("B"));
    one.setCellLinkMimic(10, 10, 2);
    one.place(11, 10, 0x10);
    one.place(12, 10, 0xF0);
    one.setCellText(12, 10, QStringLiteral("B"));
    one.setCellLinkMimic(12, 10, 2);
    useSet({one, two}); // the load traces every route: it must end
    EXPECT_EQ(mimic.MimicSet[1].CellElement(1, 0), 0x11);
    EXPECT_EQ(mimic.MimicSet[0].CellElement(11, 10), 0x11);
    EXPECT_EQ(mimic.MimicSet[0].CellElement(7, 3), 0x11);
}

TEST_F(Panel, OccupancyShowsOnlyOnTracedCellsAndTerminals)
{
    clsMimic m = junction();
    for (int c = 0; c < 16; ++c)
        m.setCellBlock(c, 7, 9);
    m.place(0, 8, 0x80);
    m.setCellBlock(0, 8, 9);
    useSet({m});
    state.blocksOwned().BlockTable[9] = std::int16_t(0x1000 | 0x0800);
    panel.UpdateBlockDetect(9);
    EXPECT_EQ(pictureKey(1, 8, 7), QStringLiteral("J1122"));
    EXPECT_EQ(pictureKey(1, 5, 7), QStringLiteral("SA423"));
    EXPECT_EQ(pictureKey(1, 0, 8), QStringLiteral("J8000"));
    EXPECT_EQ(pictureKey(1, 2, 7), QStringLiteral("K1022")); // plain track never shows occupancy
    state.blocksOwned().BlockTable[9] = 0x1000;
    panel.UpdateBlockDetect(9);
    EXPECT_EQ(pictureKey(1, 8, 7), QStringLiteral("K1122"));
    EXPECT_EQ(pictureKey(1, 5, 7), QStringLiteral("TA423"));
}

TEST_F(Panel, ABlockSensedOccupiedBeforeTheLoadShowsAsTheSetLoads)
{
    clsMimic m = junction();
    m.setCellBlock(2, 7, 7);
    m.setCellAttrib(2, 7, clsMimic::AttrOpenPath);
    m.place(0, 8, clsMimic::Terminal);
    m.setCellBlock(0, 8, 7);
    state.blocksOwned().BlockTable[7] = 0x0800;
    useSet({m});
    EXPECT_EQ(pictureKey(1, 2, 7), QStringLiteral("J1122"));
    EXPECT_EQ(pictureKey(1, 0, 8), QStringLiteral("J8000"));
    // Occupancy is shown, not stored: the diagram in the set carries no occupied mark.
    EXPECT_FALSE(mimic.MimicSet[0].CellBlock(2, 7) & clsMimic::BlockOccupied);
    state.blocksOwned().BlockTable[7] = 0;
    panel.UpdateBlockDetect(7);
    EXPECT_EQ(pictureKey(1, 2, 7), QStringLiteral("K1122"));
}

TEST_F(Panel, TheReportsForcedByALoadApplyEveryInputOfAnUnchangedAiu)
{
    // AIU 5: input 6 senses turnout 6, input 7 block 12. Its first report has been applied: both clear.
    state.aiuOwned().AIUInputs[5][5] = 6;
    state.aiuOwned().AIUInputs[5][6] = 0x2000 | 12;
    StateAiuLayout layout(state);
    applyAiuReport({5, 0x0000, 0x0000}, layout);
    ASSERT_TRUE(state.blocks().BlockTable[12] & 0x0800);
    state.transfersOwned().iNumDetAIUs = 1;
    state.transfersOwned().DetAIUList[0] = 5;
    int forced = 0;
    panel.setForceAIUReport([&forced](int n) { forced = n; });
    useSet({junction()});
    EXPECT_EQ(forced, 2);
    EXPECT_TRUE(word(6, 0) & 0x0800); // not yet reported
    // The forced report of an input word that did not change still applies every input.
    const AiuReportEffects fx = applyAiuReport({5, 0x0000, 0x0000}, layout);
    EXPECT_EQ(fx.blocks, QList<int>{12});
    EXPECT_EQ(fx.turnouts, QList<int>{6});
    EXPECT_FALSE(word(6, 0) & 0x0800);
    EXPECT_FALSE(word(6, 0) & 0x0300); // commanded and shown Reverse, as sensed
}

TEST_F(Panel, AManualTurnoutShowsWhatItsInputSenses)
{
    // Turnout 6, thrown by hand (the manual mark, an italic number), is sensed by input 6 of AIU 5.
    state.aiuOwned().AIUInputs[5][5] = 6;
    state.turnoutsOwned().TurnoutTable[6][0] = std::int16_t(word(6, 0) | 0x0040);
    clsMimic m = junction(6);
    m.setCellAttrib(5, 7, clsMimic::AttrItalic);
    useSet({m});
    ASSERT_EQ(pictureKey(1, 5, 7), QStringLiteral("TA423"));
    StateAiuLayout layout(state);
    panel.aiuReportApplied(applyAiuReport({5, 0x0000, 0x0020}, layout));
    EXPECT_EQ(pictureKey(1, 5, 7), QStringLiteral("TA832"));
    EXPECT_EQ(mimic.MimicSet[0].CellPath(5, 7), 0x32);
    panel.aiuReportApplied(applyAiuReport({5, 0x0020, 0x0020}, layout));
    EXPECT_EQ(pictureKey(1, 5, 7), QStringLiteral("TA423"));
}

TEST_F(Panel, NewDiagramsTakeTheNextNumberAndAFreeTitle)
{
    EXPECT_EQ(panel.newMimic(), 1);
    EXPECT_EQ(mimic.MimicSet[0].Title, QStringLiteral("New Layout Mimic #1"));
    EXPECT_EQ(mimic.MimicSet[0].Options, 128);
    mimic.MimicTable[1][0] = QStringLiteral("NEW LAYOUT MIMIC #2");
    EXPECT_EQ(panel.newMimic(), 2);
    EXPECT_EQ(mimic.MimicSet[1].Title, QStringLiteral("New Layout Mimic #2#"));
    for (int i = 3; i <= 32; ++i)
        panel.newMimic();
    EXPECT_EQ(panel.newMimic(), 0);
    EXPECT_EQ(mimic.lngMimicCount(), 32);
}

TEST_F(Panel, ReorderingRenumbersDiagramsLinksAndTurnoutLocations)
{
    clsMimic north = clsMimic::blank(), south = clsMimic::blank(), yard = clsMimic::blank();
    north.Title = QStringLiteral("North");
    south.Title = QStringLiteral("South");
    yard.Title = QStringLiteral("Yard");
    north.place(0, 0, 0xE0);
    north.setCellLinkMimic(0, 0, 3);
    north.place(0, 1, 0xE0);
    north.setCellLinkMimic(0, 1, 2);
    south.place(5, 7, 0xA0, 5);
    useSet({north, south, yard});
    EXPECT_EQ(word(5, 2), 2 * 256 + 5 * 16 + 7);

    ASSERT_TRUE(panel.reorder({3, 1, 2}));
    ASSERT_EQ(mimic.lngMimicCount(), 3);
    EXPECT_EQ(mimic.MimicSet[0].Title, QStringLiteral("Yard"));
    EXPECT_EQ(mimic.MimicSet[1].Title, QStringLiteral("North"));
    EXPECT_EQ(mimic.MimicSet[2].Title, QStringLiteral("South"));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(mimic.MimicSet[size_t(n - 1)].Number, n);
        EXPECT_EQ(mimic.MimicTable[size_t(n)][1], QString::number(n));
    }
    EXPECT_EQ(mimic.MimicSet[1].CellLinkMimic(0, 0), 1);
    EXPECT_EQ(mimic.MimicSet[1].CellLinkMimic(0, 1), 3);
    EXPECT_EQ(word(5, 2), 3 * 256 + 5 * 16 + 7);
    EXPECT_TRUE(state.mimic().bMimicSetChanged);

    // Diagrams left out of the order keep numbers of their own after the listed ones.
    ASSERT_TRUE(panel.reorder({2}));
    EXPECT_EQ(mimic.MimicSet[0].Title, QStringLiteral("North"));
    EXPECT_EQ(mimic.MimicSet[1].Title, QStringLiteral("Yard"));
    EXPECT_EQ(mimic.MimicSet[2].Title, QStringLiteral("South"));
    EXPECT_FALSE(panel.reorder({1, 1}));
    EXPECT_FALSE(panel.reorder({4}));
}

TEST_F(Panel, DeletingADiagramClosesTheGapAndLinksToItLeadNowhere)
{
    clsMimic north = clsMimic::blank(), south = clsMimic::blank(), yard = clsMimic::blank();
    north.Title = QStringLiteral("North");
    south.Title = QStringLiteral("South");
    yard.Title = QStringLiteral("Yard");
    north.place(0, 0, 0xE0);
    north.setCellLinkMimic(0, 0, 2);
    north.place(0, 1, 0xE0);
    north.setCellLinkMimic(0, 1, 3);
    south.place(2, 3, 0x10);
    south.setCellBlock(2, 3, 40);
    yard.place(5, 7, 0xA0, 5);
    useSet({north, south, yard});
    state.mimicOwned().bMimicSetChanged = false;

    ASSERT_TRUE(panel.deleteMimic(2));
    ASSERT_EQ(mimic.lngMimicCount(), 2);
    EXPECT_EQ(mimic.MimicSet[1].Title, QStringLiteral("Yard"));
    EXPECT_EQ(mimic.MimicSet[1].Number, 2);
    EXPECT_EQ(mimic.MimicTable[2][0], QStringLiteral("Yard"));
    EXPECT_EQ(mimic.MimicSet[0].CellLinkMimic(0, 0), 0);
    EXPECT_EQ(mimic.MimicSet[0].CellLinkMimic(0, 1), 2);
    EXPECT_EQ(word(5, 2), 2 * 256 + 5 * 16 + 7);
    EXPECT_FALSE(state.blocks().BlockTable[40] & 0x1000); // drawn only on the deleted diagram
    EXPECT_TRUE(state.mimic().bMimicSetChanged);
    EXPECT_FALSE(panel.deleteMimic(3));

    ASSERT_TRUE(panel.deleteMimic(1));
    ASSERT_TRUE(panel.deleteMimic(1));
    EXPECT_EQ(mimic.lngMimicCount(), 0);
    EXPECT_FALSE(state.mimic().bMimicSetLoaded);
    EXPECT_EQ(word(5, 2), 0);
}

TEST_F(Panel, BlockNeighboursAndElementsAreBuiltOnLoad)
{
    clsMimic a = clsMimic::blank();
    a.place(3, 0, 0x10);
    a.setCellBlock(3, 0, 5);
    a.place(4, 0, 0x10);
    a.setCellBlock(4, 0, 7);
    a.place(3, 2, 0xA0, 12);
    a.setCellBlock(3, 2, 17);
    a.place(4, 2, 0x10);
    a.setCellBlock(4, 2, 19);
    a.place(5, 5, 0xA0, 22);
    a.setCellBlock(5, 5, 27);
    a.place(6, 4, 0x50);
    a.setCellBlock(6, 4, 28);
    a.place(0, 9, 0xE0);
    a.setCellText(0, 9, QStringLiteral("A"));
    a.setCellLinkMimic(0, 9, 2);
    a.place(1, 9, 0x10);
    a.setCellBlock(1, 9, 3);
    clsMimic b = clsMimic::blank();
    b.place(0, 0, 0xE0);
    b.setCellText(0, 0, QStringLiteral("A"));
    b.setCellLinkMimic(0, 0, 1);
    b.place(1, 0, 0x10);
    b.setCellBlock(1, 0, 4);
    b.place(0, 3, 0x10);
    b.setCellBlock(0, 3, 45);
    b.place(1, 3, 0xC0, 46);
    b.setCellBlock(1, 3, 45);
    useSet({a, b});
    EXPECT_EQ(state.blocks().BlockEastAdj[5], QStringLiteral("x0000b0007"));
    EXPECT_EQ(state.blocks().BlockWestAdj[7], QStringLiteral("x0000b0005"));
    EXPECT_EQ(state.blocks().BlockWestAdj[19], QStringLiteral("n0012b0017"));
    EXPECT_EQ(state.blocks().BlockEastAdj[17], QStringLiteral("n0012b0019"));
    EXPECT_EQ(state.blocks().BlockEastAdj[27], QStringLiteral("r0022b0028"));
    EXPECT_EQ(state.blocks().BlockWestAdj[28], QStringLiteral("r0022b0027"));
    EXPECT_EQ(state.blocks().BlockWestAdj[3], QStringLiteral("X0000B0004X0000B0004"));
    EXPECT_EQ(state.blocks().BlockWestAdj[4], QStringLiteral("X0000B0003X0000B0003"));
    EXPECT_EQ(state.blocks().BlockElements[45], QStringLiteral("e02t0000e11t0046"));
    EXPECT_TRUE(state.blocks().BlockElements[0].startsWith(QStringLiteral("e01t0000")));
}

// What a screen reader hears of a cell: its kind and state, the turnout number and position, the block and its
// occupancy, the text it shows and the route finder's mark.
TEST(MimicCellNames, ACellIsNamedByWhatItShows)
{
    using Mark = MimicCellName::RouteMark;
    MorvaneState tables;
    tables.blocksOwned().BlockTable[7] = std::int16_t(0x1800); // on a mimic, occupied
    clsMimic m = clsMimic::blank();
    m.place(0, 0, 0xA4, 12);                     // turnout A, Normal
    m.place(1, 0, 0xA8, 12);                     // the same, Reverse
    m.place(2, 0, 0xA0, 3012);                   // no position yet
    m.place(3, 0, 0x11);                         // open track of block 7
    m.setCellBlock(3, 0, 7);
    m.setCellText(3, 0, QStringLiteral("Up Main"));
    m.place(4, 0, 0x10);                         // plain track of block 8: occupancy never shown
    m.setCellBlock(4, 0, 8);
    m.place(5, 0, clsMimic::Terminal);           // a terminal of a free block
    m.setCellBlock(5, 0, 9);
    m.place(6, 0, 0xE0);                         // a link to diagram 2
    m.setCellLinkMimic(6, 0, 2);
    m.setCellText(6, 0, QStringLiteral("Yard"));
    m.setCellText(7, 0, QStringLiteral("Goods Shed")); // a label on an empty cell
    m.place(8, 0, 0x02);                         // an arrow
    struct Case {
        int col;
        Mark mark;
        const char *name;
    };
    const Case cases[] = {
        {0, Mark::None, "Turnout 0012 Normal"},
        {1, Mark::OnRouteReverse, "Turnout 0012 Reverse, on the route, set Reverse"},
        {2, Mark::None, "Turnout 3012, no position"},
        {3, Mark::Start, "Track, open path, Block 0007 occupied, Up Main, Route start"},
        {4, Mark::None, "Track, Block 0008"},
        {5, Mark::End, "Terminal, Block 0009 free, Route end"},
        {6, Mark::Via, "Link to Mimic 02, Yard, Route via"},
        {7, Mark::None, "Goods Shed"},
        {8, Mark::None, "Arrow left, green"},
        {9, Mark::None, "Empty"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MimicCellName::describe(m, c.col, 0, tables, c.mark), QLatin1String(c.name)) << c.col;
}
