// The mimic editor without windows: what Accept Edit leaves in the diagram record and the turnout and block
// tables for each kind of edit, duplicate turnouts, titles found by the diagram's key, the edit history through
// more edits than it holds, the clipboards with a paste at the diagram's edge, and the press decisions.
#include "core/MorvaneState.h"
#include "mimic/MimicCellEdit.h"
#include "mimic/MimicEditor.h"
#include "mimic/MimicPanel.h"
#include "mimic/MimicPress.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <memory>

namespace {

// Fixture that builds the editor on plain state with no windows. Members are initialized in
// declaration order: panel takes mimic and state, and ops takes panel and editor. Each of those
// must be declared before the member that uses it, or it would be handed an object that is not yet
// built.
class Editor : public ::testing::Test
{
protected:
    // The turnout rows are written before any diagram exists, so every test starts with turnouts
    // 12 and 20 known to the table and with no location of their own.
    void SetUp() override
    {
        // Turnouts 12 and 20 belong to accessory items, 12 shown N, 20 shown R.
        state.turnoutsOwned().TurnoutTable[12][1] = 1;
        state.turnoutsOwned().TurnoutTable[12][0] = 0x0300;
        state.turnoutsOwned().TurnoutTable[20][1] = 2;
        state.turnoutsOwned().TurnoutTable[20][0] = 0x0000;
        // Three calls give diagrams 1 to 3. The tests reach them by number, and the link test
        // expects three link entries.
        for (int i = 0; i < 3; ++i)
            panel.newMimic();
    }
    // Returns a reference into the mimic state, so it reflects later edits. A test that needs a
    // snapshot copies it into a value, as `before` does further down.
    const clsMimic &diagram(int n) { return *mimic.diagram(n); }
    // A cell edit for diagram n at column c and row r, built over the same mimic and program state
    // that acceptEdit will write to.
    MimicCellEdit open(int n, int c, int r) { return MimicCellEdit(diagram(n), c, r, mimic, state); }
    // Picks an entry, fills the boxes as the user would, and accepts.
    MimicEditor::AcceptResult edit(int n, int c, int r, int entry, const QString &turnout = {},
                                   const QString &block = {}, const QString &blockName = {}, const QString &text = {},
                                   bool openPath = false)
    {
        // Each call opens a fresh cell edit, so boxes from an earlier edit never carry over.
        MimicCellEdit e = open(n, c, r);
        // pick returns a message only when it refuses the entry, so any refusal here fails the
        // calling test.
        EXPECT_FALSE(e.pick(entry).has_value());
        // Empty arguments skip their box. That is why the turnout-without-address case passes the
        // text "0" rather than nothing: only then does the address reach validation.
        if (!turnout.isEmpty()) {
            // The text is typed first and then validated, as leaving the box would do, so
            // validateTurnAddr sees the typed text.
            e.turnAddrTyped(turnout);
            e.validateTurnAddr();
        }
        if (!block.isEmpty()) {
            e.blockNumTyped(block);
            e.validateBlockNum();
        }
        if (!blockName.isEmpty())
            e.textChanged(MimicCellEdit::Text::BlockName, blockName);
        if (!text.isEmpty())
            e.textChanged(MimicCellEdit::Text::Desc, text);
        if (openPath)
            e.setOpenPath(true);
        // The result carries both whether anything was applied and any message, and callers check
        // either one.
        return ops.acceptEdit(n, e);
    }
    // Leg 1 reads column 2 of the turnout's row and any other leg reads column 5. Tests compare
    // this with diagram*256 + column*16 + row. For example, diagram 2, cell (3,3) gives 512 + 48 +
    // 3 = 563.
    int location(int a, int leg) { return state.turnouts().TurnoutTable[size_t(a)][leg == 1 ? 2 : 5]; }

    MorvaneState state;
    MimicState mimic;
    MimicPanel panel{mimic, state};
    MimicEditorState editor;
    MimicEditor ops{panel, editor};
};

// One row per kind of edit. The first fields are the inputs handed to edit(); the rest are what
// the diagram record must hold afterwards.
struct EditCase {
    const char *what;
    int entry;
    QString turnout, block, blockName, text;
    bool openPath;
    std::uint8_t element, path;
    int cellTurnout, cellBlock;
    QString cellText;
};

TEST_F(Editor, AcceptEditWritesTheDiagramRecordForEachKindOfEdit)
{
    // Each case is written to its own column on row 4 (c = 2, 4, …, 14), so no case overwrites an
    // earlier one and all seven fit before the right edge.
    const EditCase cases[] = {
        {"track placed",
         2,
         {},
         {},
         {},
         QStringLiteral("Platform 1"),
         false,
         0x10,
         0x22,
         0,
         0,
         QStringLiteral("Platform 1")},
        {"track with open path", 5, {}, {}, {}, {}, true, 0x41, 0x21, 0, 0, {}},
        {"turnout numbered, shown N", 9, QStringLiteral("12"), {}, {}, {}, false, 0xA4, 0x23, 12, 0, {}},
        {"turnout numbered, shown R", 11, QStringLiteral("20"), {}, {}, {}, false, 0xC8, 0x12, 20, 0, {}},
        {"turnout without address", 10, QStringLiteral("0"), {}, {}, {}, false, 0xB0, 0x00, 0, 0, {}},
        {"block named",
         15,
         {},
         QStringLiteral("5"),
         QStringLiteral("Yard"),
         QStringLiteral("Yd"),
         false,
         0x80,
         0x00,
         0,
         5,
         QStringLiteral("Yd")},
        {"arrow", 16, {}, {}, {}, {}, false, 0x01, 0x00, 0, 0, {}},
    };
    // c steps by 2 from column 2, so the seventh case lands on column 14.
    int c = 2;
    for (const EditCase &k : cases) {
        // Labels every failure inside the loop with the case's name.
        SCOPED_TRACE(k.what);
        // Every case edits diagram 1, so the block table and the turnout table accumulate across
        // cases.
        const auto result = edit(1, c, 4, k.entry, k.turnout, k.block, k.blockName, k.text, k.openPath);
        EXPECT_TRUE(result.applied);
        EXPECT_FALSE(result.message.has_value());
        const clsMimic &m = diagram(1);
        EXPECT_EQ(m.CellElement(c, 4), k.element);
        EXPECT_EQ(m.CellPath(c, 4), k.path);
        EXPECT_EQ(m.CellTurnout(c, 4), k.cellTurnout);
        EXPECT_EQ(m.blockOf(c, 4), k.cellBlock);
        EXPECT_EQ(m.CellText(c, 4), k.cellText);
        // Only cases that leave a turnout on the cell check its location. The case with address
        // "0" leaves turnout 0 and is skipped.
        if (k.cellTurnout) {
            // Leg 1's location encodes diagram, column and row. For turnout 12 on the third case,
            // c = 6, giving 256 + 96 + 4 = 356.
            EXPECT_EQ(location(k.cellTurnout, 1), 1 * 256 + c * 16 + 4);
        }
        c += 2;
    }
    // Checked after the loop: the block-named case leaves its name in BlockNames[5], and the test
    // expects bit 0x1000 set in BlockTable[5].
    EXPECT_EQ(state.blocks().BlockNames[5], QStringLiteral("Yard"));
    EXPECT_TRUE(quint16(state.blocks().BlockTable[5]) & 0x1000);
    // Any applied edit marks the mimic set as changed.
    EXPECT_TRUE(state.mimic().bMimicSetChanged);
}

// A link cell gets its target from the chosen link entry. A block name is kept per block number,
// so a rename is seen from another diagram.
TEST_F(Editor, ALinkCellTakesItsTargetAndABlockNameReachesEveryDiagram)
{
    MimicCellEdit e = open(1, 15, 3);
    ASSERT_FALSE(e.pick(14).has_value()); // Link CL on the right edge
    e.textChanged(MimicCellEdit::Text::Desc, QStringLiteral("To Yard"));
    // Three entries, matching the three diagrams made in SetUp.
    ASSERT_EQ(e.f.linkEntries.size(), 3);
    // Choice 1 gives link target 2, as checked below. The paste test shows choice 0 giving target
    // 1.
    e.chooseLink(1);
    ops.acceptEdit(1, e);
    EXPECT_EQ(diagram(1).CellElement(15, 3), 0xF0);
    EXPECT_EQ(diagram(1).CellPath(15, 3), 0x20);
    EXPECT_EQ(diagram(1).CellLinkMimic(15, 3), 2);
    EXPECT_EQ(diagram(1).CellText(15, 3), QStringLiteral("To Yard"));

    // Block 7 is named "Goods" from diagram 2 and then renamed from diagram 3. Diagram 2's cell
    // and BlockNames[7] both show the later name.
    edit(2, 5, 5, 15, {}, QStringLiteral("7"), QStringLiteral("Goods"));
    edit(3, 6, 6, 15, {}, QStringLiteral("7"), QStringLiteral("Goods Loop"));
    EXPECT_EQ(diagram(2).CellBlockName(5, 5), QStringLiteral("Goods Loop"));
    EXPECT_EQ(state.blocks().BlockNames[7], QStringLiteral("Goods Loop"));
}

// One turnout address may sit on only one cell across all diagrams. A refusal names the diagram
// that holds it by its title.
TEST_F(Editor, ATurnoutPlacedOnAnotherDiagramIsRefusedByName)
{
    // Turnout 12 goes to cell (5,5) of diagram 1, location 256 + 80 + 5 = 341.
    edit(1, 5, 5, 9, QStringLiteral("12"));
    // Accepted again on its own cell: no duplicate.
    EXPECT_FALSE(edit(1, 5, 5, 9, QStringLiteral("12")).message.has_value());
    // The same address on another diagram is refused with a message. The text contains the
    // holder's title, here the default title of diagram 1.
    const auto second = edit(2, 3, 3, 9, QStringLiteral("12"));
    ASSERT_TRUE(second.message.has_value());
    EXPECT_EQ(second.message->title, QStringLiteral("Duplicate Turnout Address"));
    EXPECT_TRUE(second.message->text.contains(QStringLiteral("<New Layout Mimic #1>")));
    EXPECT_EQ(diagram(2).CellTurnout(3, 3), 0);
    EXPECT_EQ(diagram(2).CellElement(3, 3), 0xA0);
    EXPECT_EQ(location(12, 1), 256 + 5 * 16 + 5);
    // Replaced by a track, the turnout is free for another cell; the second leg has a location of its own.
    edit(1, 5, 5, 2);
    EXPECT_EQ(location(12, 1), 0);
    EXPECT_FALSE(edit(2, 3, 3, 9, QStringLiteral("12")).message.has_value());
    EXPECT_FALSE(edit(1, 8, 8, 10, QStringLiteral("3012")).message.has_value());
    EXPECT_EQ(location(12, 1), 2 * 256 + 3 * 16 + 3);
    EXPECT_EQ(location(12, 2), 256 + 8 * 16 + 8);
}

// Titles must be matched by diagram number, not by text.
TEST_F(Editor, TheTitleChangesOnTheEditedDiagramEvenWhenAnotherHasTheSameTitle)
{
    // Copies are edited and committed back, giving diagrams 1 and 2 the same title.
    clsMimic first = diagram(1), second = diagram(2);
    first.Title = second.Title = QStringLiteral("Station");
    panel.commitEdit(1, first);
    panel.commitEdit(2, second);
    MimicCellEdit e = open(2, 4, 4);
    e.textChanged(MimicCellEdit::Text::Title, QStringLiteral("Goods Yard"));
    e.validateText(MimicCellEdit::Text::Title);
    ops.acceptEdit(2, e);
    EXPECT_EQ(diagram(1).Title, QStringLiteral("Station"));
    // MimicTable[n][0] holds diagram n's title. Only row 2 takes the new one.
    EXPECT_EQ(mimic.MimicTable[1][0], QStringLiteral("Station"));
    EXPECT_EQ(diagram(2).Title, QStringLiteral("Goods Yard"));
    EXPECT_EQ(mimic.MimicTable[2][0], QStringLiteral("Goods Yard"));
}

// An accept that changes nothing must leave the diagram, the changed flag and the history
// untouched.
TEST_F(Editor, NothingChangedWritesNothingAndStoresNoStep)
{
    // The flag is cleared first, so any write from acceptEdit would show up as true.
    state.mimicOwned().bMimicSetChanged = false;
    const clsMimic before = diagram(1);
    // Resetting with the current state means canUndo reports only steps stored after this point.
    editor.undo.reset(1, before);
    MimicCellEdit e = open(1, 4, 4);
    // The cell is opened and accepted with no entry picked and no text, so applied is false.
    EXPECT_FALSE(ops.acceptEdit(1, e).applied);
    EXPECT_TRUE(diagram(1) == before);
    EXPECT_FALSE(state.mimic().bMimicSetChanged);
    EXPECT_FALSE(editor.undo.canUndo(1));
}

// Forty edits overrun the 32-state ring. Undo can only go back 31 steps, and Redo returns over the
// same span.
TEST_F(Editor, UndoAndRedoThroughFortyEdits)
{
    editor.undo.reset(1, diagram(1));
    std::vector<clsMimic> after;
    for (int i = 0; i < 40; ++i) {
        // Cells run column 1 + i%14, row 1 + i/14: i = 0..13 on row 1, 14..27 on row 2, 28..39 on
        // row 3. Each edit writes its own text E<i>, so every stored state differs.
        edit(1, 1 + i % 14, 1 + i / 14, 2, {}, {}, {}, QStringLiteral("E%1").arg(i));
        after.push_back(diagram(1));
    }
    // The ring holds 32 states: 31 steps back from the last edit.
    for (int k = 1; k <= 31; ++k) {
        ASSERT_TRUE(ops.undo(1)) << k;
        // After k undos the diagram equals the state after edit 39 - k. After 31 undos that is
        // after[8].
        ASSERT_TRUE(diagram(1) == after[size_t(39 - k)]) << k;
    }
    // A 32nd undo is refused and leaves the diagram at after[8].
    EXPECT_FALSE(ops.undo(1));
    EXPECT_TRUE(diagram(1) == after[8]);
    for (int k = 1; k <= 31; ++k) {
        ASSERT_TRUE(ops.redo(1)) << k;
        // Redo walks forward from after[9] up to after[39].
        ASSERT_TRUE(diagram(1) == after[size_t(8 + k)]) << k;
    }
    EXPECT_FALSE(ops.redo(1));
    // A new edit after undoing forgets what Redo could have put back.
    ops.undo(1);
    edit(1, 9, 9, 3);
    EXPECT_FALSE(ops.redo(1));
    EXPECT_TRUE(ops.undo(1));
    EXPECT_TRUE(diagram(1) == after[38]);
}

// The history is made when the program starts: it may take only what the states it was given need.
TEST(EditHistory, TakesMemoryOnlyForTheStatesItHolds)
{
    // Bytes in use from glibc: uordblks for ordinary heap allocations plus hblkhd for blocks
    // mapped on their own.
    const auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t before = inUse();
    auto editor = std::make_unique<MimicEditorState>();
    // Building the editor state alone must take less than 256 KiB.
    EXPECT_LT(inUse() - before, 256u * 1024);
    clsMimic diagram;
    // Each diagram number from 1 to Diagrams is reset once with the same empty diagram.
    for (int n = 1; n <= MimicUndo::Diagrams; ++n)
        editor->undo.reset(n, diagram);
    // One state per diagram, not a full ring each.
    EXPECT_LT(inUse() - before, size_t(MimicUndo::Diagrams) * 4 * sizeof(clsMimic));
    // One store on diagram 1 gives it a step to undo, while diagram 2, only reset, has none.
    editor->undo.store(1, diagram);
    EXPECT_TRUE(editor->undo.canUndo(1));
    EXPECT_FALSE(editor->undo.canUndo(2));
}

// Undo and Redo on one diagram change turnout locations only for that diagram's cells.
TEST_F(Editor, UndoMovesOnlyTheTurnoutsOfItsOwnDiagram)
{
    editor.undo.reset(1, diagram(1));
    editor.undo.reset(2, diagram(2));
    edit(1, 5, 5, 9, QStringLiteral("12"));
    edit(2, 6, 6, 11, QStringLiteral("20"));
    // Undoing diagram 1's last edit clears turnout 12's location. Turnout 20 keeps 512 + 96 + 6 =
    // 614 on diagram 2.
    ASSERT_TRUE(ops.undo(1));
    EXPECT_EQ(location(12, 1), 0);
    EXPECT_EQ(location(20, 1), 2 * 256 + 6 * 16 + 6);
    ASSERT_TRUE(ops.redo(1));
    // Redo writes turnout 12 back at 256 + 80 + 5 = 341.
    EXPECT_EQ(location(12, 1), 256 + 5 * 16 + 5);
}

// The cell clipboard carries the element and text but not the turnout number, so a paste never
// makes a second cell for the same turnout.
TEST_F(Editor, CellClipboardCopiesShapeAndTextButNoTurnout)
{
    edit(1, 5, 5, 9, QStringLiteral("12"));
    MimicCellEdit from = open(1, 5, 5);
    // Copied from the turnout-12 cell at (5,5).
    ops.copyCell(from);
    MimicCellEdit to = open(1, 7, 7);
    ops.pasteCell(1, to);
    // The pasted cell gets element 0xA0 with turnout 0, while the source keeps 12.
    EXPECT_EQ(diagram(1).CellElement(7, 7), 0xA0);
    EXPECT_EQ(diagram(1).CellTurnout(7, 7), 0);
    EXPECT_EQ(diagram(1).CellTurnout(5, 5), 12);

    // Cut Element empties the cell and frees its turnout.
    MimicCellEdit cut = open(1, 5, 5);
    // cutCell empties (5,5), clears turnout 12's location and leaves bCopyIsCell set, so the cut
    // fills the cell clipboard.
    ops.cutCell(1, cut);
    EXPECT_EQ(diagram(1).CellElement(5, 5), 0);
    EXPECT_EQ(location(12, 1), 0);
    EXPECT_TRUE(editor.clipboard.bCopyIsCell);
}

// A block pasted near the edge is cut to the cells that fit. Link targets and turnouts do not come
// with it, and turnouts it overwrites leave the table.
TEST_F(Editor, ABlockPastedAtTheEdgeWritesOnlyTheCellsItCovers)
{
    // A 2 x 2 block: track with text over a link cell.
    edit(1, 3, 3, 2, {}, {}, {}, QStringLiteral("A"));
    edit(1, 4, 3, 2, {}, {}, {}, QStringLiteral("B"));
    edit(1, 3, 4, 2);
    MimicCellEdit link = open(1, 4, 4);
    link.pick(13);
    link.chooseLink(2);
    ops.acceptEdit(1, link);
    // Diagram 2 has a turnout and a link cell where the paste lands.
    edit(2, 14, 14, 2);
    MimicCellEdit target = open(2, 13, 14);
    target.pick(13);
    target.chooseLink(0);
    ops.acceptEdit(2, target);
    edit(2, 14, 13, 9, QStringLiteral("20"));
    // 512 + 224 + 13 = 749: diagram 2, column 14, row 13.
    ASSERT_EQ(location(20, 1), 2 * 256 + 14 * 16 + 13);

    // Corners (3,3) and (4,4) are inclusive, so the selection is 2 x 2.
    editor.setSelection(3, 3, 4, 4);
    ops.copySelection(1);
    // A larger selection drawn later does not change what the paste writes.
    editor.setSelection(0, 0, 9, 9);
    // From (14,13) a 2 x 2 block still fits, since column 15 and row 15 are the last. From (15,15)
    // only one cell is left.
    EXPECT_EQ(editor.clipboard.pasteTarget(14, 13), QRect(14, 13, 2, 2));
    EXPECT_EQ(editor.clipboard.pasteTarget(15, 15), QRect(15, 15, 1, 1));
    // The paste lands on (14,13), (15,13), (14,14) and (15,14).
    ASSERT_TRUE(ops.pasteSelection(2, 14, 13));
    const clsMimic &m = diagram(2);
    EXPECT_EQ(m.CellText(14, 13), QStringLiteral("A"));
    EXPECT_EQ(m.CellText(15, 13), QStringLiteral("B"));
    // The link cell arrives as element 0xE0 but with link target 0.
    EXPECT_EQ(m.CellElement(15, 14), 0xE0);
    EXPECT_EQ(m.CellLinkMimic(15, 14), 0);
    // Cell (14,13), which held turnout 20, is overwritten by "A" and no longer has a turnout.
    EXPECT_EQ(m.CellTurnout(14, 13), 0);
    // The cell left of the block keeps its link target; the overwritten turnout leaves the table.
    EXPECT_EQ(m.CellLinkMimic(13, 14), 1);
    EXPECT_EQ(location(20, 1), 0);

    // Cut Selected empties the cells.
    editor.setSelection(14, 13, 15, 14);
    ops.cutSelection(2);
    EXPECT_EQ(diagram(2).CellElement(14, 13), 0);
    EXPECT_EQ(diagram(2).CellText(15, 13), QString());
}

// Text longer than a box's limit is cut to the limit with a message, not refused.
TEST_F(Editor, TextLimitsCutPastedTextAsTypedText)
{
    MimicCellEdit e = open(1, 4, 4);
    struct {
        MimicCellEdit::Text box;
        int limit;
        QString message;
    } const cases[] = {
        {MimicCellEdit::Text::Title, 64, QStringLiteral("Mimic Title is limited to 64 Characters")},
        {MimicCellEdit::Text::BlockName, 24, QStringLiteral("Block Names are limited to 24 Characters")},
        {MimicCellEdit::Text::Desc, 16, QStringLiteral("Descriptive Text is limited to 16 Characters")},
    };
    // Exactly the limit passes silently. Thirty more characters bring the message, and the box
    // keeps only the limit.
    for (const auto &k : cases) {
        EXPECT_FALSE(e.textChanged(k.box, QString(k.limit, u'x')).has_value());
        const auto m = e.textChanged(k.box, QString(k.limit + 30, u'y'));
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->text, k.message);
    }
    // The last text set in each box was the over-long one, so these sizes show it was cut to the
    // limit.
    EXPECT_EQ(e.f.title.size(), 64);
    EXPECT_EQ(e.f.blockName.size(), 24);
    EXPECT_EQ(e.f.desc.size(), 16);
}

// Address and block boxes pad good numbers to four digits and reset refused ones to 0000.
TEST_F(Editor, NumberBoxesKeepTheirRanges)
{
    MimicCellEdit e = open(1, 4, 4);
    // Entry 9 is the turnout entry used elsewhere, which opens the address box.
    e.pick(9);
    struct {
        QString typed;
        bool refused;
        QString kept;
    } const turnouts[] = {{QStringLiteral("7"), false, QStringLiteral("0007")},
                          {QStringLiteral("2044"), false, QStringLiteral("2044")},
                          {QStringLiteral("2500"), true, QStringLiteral("0000")},
                          {QStringLiteral("3001"), false, QStringLiteral("3001")},
                          {QStringLiteral("5045"), true, QStringLiteral("0000")}};
    // The cases keep 7 (as 0007), 2044 and 3001, and refuse 2500 and 5045.
    for (const auto &k : turnouts) {
        // The field is written directly, without turnAddrTyped, so only validateTurnAddr decides
        // here.
        e.f.turnAddr = k.typed;
        EXPECT_EQ(e.validateTurnAddr().has_value(), k.refused) << qPrintable(k.typed);
        EXPECT_EQ(e.f.turnAddr, k.kept) << qPrintable(k.typed);
    }
    // Block numbers run up to 2047: 2048 is refused and reset, while 2047 passes.
    e.f.blockNum = QStringLiteral("2048");
    EXPECT_TRUE(e.validateBlockNum().has_value());
    EXPECT_EQ(e.f.blockNum, QStringLiteral("0000"));
    e.f.blockNum = QStringLiteral("2047");
    EXPECT_FALSE(e.validateBlockNum().has_value());
}

// Each position lists the entries refused there. Any entry not listed must be allowed, as at the
// interior cell (1,5), which refuses none.
TEST(MimicCellEditEdge, EntriesThatWouldLeaveTheDiagramAreRefused)
{
    struct {
        int c, r;
        std::vector<int> refused;
    } const cases[] = {
        {0, 5, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}},
        {1, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}},
        {15, 5, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {14, 15, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {5, 0, {3, 4, 7, 8, 9, 10}},
        {5, 15, {5, 6, 7, 8, 11, 12}},
        {1, 5, {}},
    };
    // Every entry from 1 to Entries is tried at each position, so an entry refused by mistake at
    // an unlisted spot also fails.
    for (const auto &k : cases)
        for (int e = 1; e <= MimicCellEdit::Entries; ++e) {
            const bool expected = std::find(k.refused.begin(), k.refused.end(), e) != k.refused.end();
            EXPECT_EQ(MimicCellEdit::edgeRefuses(k.c, k.r, e), expected) << k.c << "," << k.r << " entry " << e;
        }
}

// Each row pairs a press with modes and the action decide must return. The row index is streamed,
// so a failure names its row.
TEST(MimicPressTest, ThePressDecidesByButtonKeysAndMode)
{
    using namespace MimicPress;
    struct {
        Press press;
        Modes modes;
        Action action;
    } const cases[] = {
        {{true, false, true, false}, {}, Action::Selection},
        {{true, false, true, true}, {false, true, false}, Action::Selection},
        {{true, false, false, true}, {}, Action::RoutePanel},
        {{true, false, false, true}, {false, true, false}, Action::RoutePanel},
        {{true, false, false, false}, {true, false, false}, Action::RoutePanel},
        {{false, true, false, false}, {}, Action::EditPanel},
        {{false, true, false, false}, {true, false, false}, Action::EditPanel},
        {{true, false, false, false}, {false, true, false}, Action::EditPanel},
        {{true, false, false, false}, {false, false, true}, Action::OneClick},
        {{true, false, false, false}, {}, Action::None},
        {{false, true, true, false}, {}, Action::None},
        {{false, true, false, true}, {}, Action::None},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(decide(cases[i].press, cases[i].modes), cases[i].action) << i;

    // refusal maps an action and two more arguments to a refusal kind. These four rows fix
    // Connected, CvEditorOpen and two cases of None.
    EXPECT_EQ(refusal(Action::Selection, true, 0), Refusal::Connected);
    EXPECT_EQ(refusal(Action::EditPanel, false, 1), Refusal::CvEditorOpen);
    EXPECT_EQ(refusal(Action::RoutePanel, true, 1), Refusal::None);
    EXPECT_EQ(refusal(Action::Selection, false, 1), Refusal::None);
}

TEST(MimicPressTest, CellsPanelsAndBarsInTwips)
{
    using namespace MimicPress;
    // Columns are 690 twips wide and rows 450 high. X past 16 columns stays at 15, and negative X
    // at 0.
    EXPECT_EQ(CellColFromX(689), 0);
    EXPECT_EQ(CellColFromX(690), 1);
    EXPECT_EQ(CellColFromX(15 * 690 - 1), 14);
    EXPECT_EQ(CellColFromX(15 * 690), 15);
    EXPECT_EQ(CellColFromX(16 * 690 + 500), 15);
    EXPECT_EQ(CellColFromX(-3), 0);
    EXPECT_EQ(CellRowFromY(449), 0);
    EXPECT_EQ(CellRowFromY(450), 1);

    const QSize cell(690, 450);
    // The panel ends 15 twips past the pressed cell's top-left. x = 8*690 - 5430 + 15 = 105, y =
    // 8*450 - 3030 + 15 = 585, corner 3.
    const Placement edit88 = place(8, 8, QSize(5430, 3030), cell, 8, 8, 15);
    EXPECT_EQ(edit88.topLeft, QPoint(105, 585));
    EXPECT_EQ(edit88.corner, 3);
    // The panel starts at the corner after the pressed cell: (7+1)*690 = 5520, (7+1)*450 = 3600,
    // corner 0.
    const Placement edit77 = place(7, 7, QSize(5430, 3030), cell, 8, 8, 15);
    EXPECT_EQ(edit77.topLeft, QPoint(5520, 3600));
    EXPECT_EQ(edit77.corner, 0);
    // Left of the cell and one row below: x = 13*690 - 1680 + 15 = 7305, y = 3*450 = 1350, corner
    // 1.
    EXPECT_EQ(place(13, 2, QSize(1680, 960), cell, 13, 13, 15).topLeft, QPoint(13 * 690 - 1680 + 15, 3 * 450));
    EXPECT_EQ(place(13, 2, QSize(1680, 960), cell, 13, 13, 15).corner, 1);

    // Four 60-twip bars around columns 3..6 and rows 2..5. The top bar is 4*690 = 2760 wide at
    // (2070,900). The left bar is 4*450 = 1800 high. The bottom bar sits at y = 900 + 1800 - 60 =
    // 2640, and the right bar at x = 2070 + 2760 - 60 = 4770.
    const auto bars = frame(3, 2, 6, 5, cell, 60);
    EXPECT_EQ(bars[0], QRect(2070, 900, 2760, 60));
    EXPECT_EQ(bars[1], QRect(2070, 900, 60, 1800));
    EXPECT_EQ(bars[2].topLeft(), QPoint(2070, 2640));
    EXPECT_EQ(bars[3].topLeft(), QPoint(4770, 900));

    // A run of Shift presses keeps the cell pressed before it as the anchor.
    Anchor a;
    // Traced: the first Shift press at (3,2) reads as (3,2), a second at (6,5) leaves it there,
    // and a plain press at (1,7) moves it.
    a.press(false, 0, 0);
    a.press(true, 3, 2);
    EXPECT_EQ(QPoint(a.col, a.row), QPoint(3, 2));
    a.press(true, 6, 5);
    EXPECT_EQ(QPoint(a.col, a.row), QPoint(3, 2));
    a.press(false, 1, 7);
    EXPECT_EQ(QPoint(a.col, a.row), QPoint(1, 7));

    // Each row gives an element byte and cell text, with the selection text and start-button state
    // routeOffer must give.
    struct {
        std::uint8_t e;
        QString text, sel;
        bool start;
    } const offers[] = {{0x00, QStringLiteral("x"), QStringLiteral("Undefined"), false},
                        {0x11, QStringLiteral("Up"), QStringLiteral("Up"), true},
                        {0x11, QString(), QString(), false},
                        {0x80, QString(), QStringLiteral("Undefined"), false},
                        {0xA4, QStringLiteral("x"), QStringLiteral("Undefined"), false},
                        {0xE0, QString(), QString(), true}};
    // The element is printed as a number on failure, so the row can be told.
    for (const auto &k : offers) {
        const RouteOffer o = routeOffer(k.e, k.text);
        EXPECT_EQ(o.sSelCellText, k.sel) << int(k.e);
        EXPECT_EQ(o.enableStart, k.start) << int(k.e);
    }
}

} // namespace
