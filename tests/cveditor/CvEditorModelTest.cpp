// The editor's logic without a window: consist commands byte for byte, the working copy's load, marks,
// type changes and commit with the list's undo, the grids' colours and greying, and the CV clipboard.
#include "cveditor/ConsistCommands.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditSession.h"
#include "cveditor/CvGrids.h"
#include "items/ItemUndoRing.h"

#include <gtest/gtest.h>

namespace {

// Spaces are stripped before hex decoding, so the expected frames below can be written byte by
// byte, as in "05 01 A2".
QByteArray cvEditorModelHex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Decodes each spaced hex string in order, so one list can be compared with a vector of commands
// in a single EXPECT_EQ.
std::vector<QByteArray> hexes(std::initializer_list<const char *> texts)
{
    std::vector<QByteArray> out;
    for (const char *t : texts)
        out.push_back(cvEditorModelHex(t));
    return out;
}

// MainCV indices here are CV numbers minus one: index 0 holds CV1, which gets the short address.
// Changing index 28 later colours grid cell 29.
clsItem cvEditorModelLoco(const QString &desc, int shortAddr)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(clsItem::TypeLoco);
    it.setDescription(desc);
    // Position 6 of this string as counted by flagAt and setFlagAt holds the profile character
    // '0'. Positions 2 and 3 hold the E and P marks that the editor sets. So flagAt counts from 1:
    // flagAt(3) reads the 'P' stored at string index 2.
    it.setItemFlags(QStringLiteral("__P_N0____"));
    it.setMainCV(0, quint8(shortAddr));
    return it;
}

// Consist 5: Lead short 3 forward, Rear long 1234 reversed, no mids.
clsItem cvEditorModelConsist(int address)
{
    clsItem c = clsItem::blankTemplate();
    c.setItemType(clsItem::TypeConsist);
    c.setItemFlags(QStringLiteral("__P_N0____"));
    // Index 18 is CV19, the consist address that every member receives.
    c.setMainCV(18, quint8(address));
    // Indices 49/50 hold the lead's two address bytes (00 03) and 59/60 the rear's (C4 D2). These
    // come back unchanged as tr.lead and tr.rear.
    c.setMainCV(49, 0x00);
    c.setMainCV(50, 0x03);
    c.setMainCV(59, 0xC4);
    c.setMainCV(60, 0xD2);
    c.setMainCV(61, 0x20);
    return c;
}

} // namespace

// Each station command appears twice in a row in the expected lists. Only the serial case with
// holds=true starts with two extra frames ending in the consist address. For address 120 (0x78)
// the lead's frames end in 78 and the rear's in F8, which is 0x78 plus 0x80. Address 5 gives 05
// and 85 the same way.
TEST(ConsistCommands, TransfersPutTheStationsBytesInQueueOrder)
{
    const struct {
        int address;
        bool holds;
        ConsistCommands::Connection conn;
        std::vector<QByteArray> bytes;
    } cases[] = {
        {5, true, ConsistCommands::Connection::Serial,
         hexes({"05 01 A2 00 05 11 00", "05 01 A2 00 05 11 00", "05 01 A2 00 03 0B 05", "05 01 A2 00 03 0B 05",
                "05 01 A2 C4 D2 0C 05", "05 01 A2 C4 D2 0C 05"})},
        {5, false, ConsistCommands::Connection::Usb,
         hexes({"06 01 AE 00 03 00 13 05", "06 01 AE 00 03 00 13 05", "06 01 AE C4 D2 00 13 85",
                "06 01 AE C4 D2 00 13 85"})},
        {120, false, ConsistCommands::Connection::UsbWithMemory,
         hexes({"06 01 AE 00 03 00 13 78", "06 01 AE 00 03 00 13 78", "06 01 AE C4 D2 00 13 F8",
                "06 01 AE C4 D2 00 13 F8", "03 01 B3 0D 38", "02 01 B4 03", "02 01 B4 00", "02 01 B4 D2", "02 01 B4 C4",
                "02 01 B4 00", "02 01 B4 00", "02 01 B4 00", "02 01 B4 00"})},
        // Below 112 the memory entry is not written even with memory access.
        {5, false, ConsistCommands::Connection::UsbWithMemory,
         hexes({"06 01 AE 00 03 00 13 05", "06 01 AE 00 03 00 13 05", "06 01 AE C4 D2 00 13 85",
                "06 01 AE C4 D2 00 13 85"})},
    };
    for (const auto &t : cases) {
        // activate returns both the queued byte frames and the member addresses it read from the
        // consist. Each case therefore checks the frames and the parsed lead, rear and mids.
        const auto tr = ConsistCommands::activate(cvEditorModelConsist(t.address), t.holds, t.conn);
        EXPECT_EQ(tr.commands, t.bytes) << t.address;
        EXPECT_EQ(tr.lead, (std::array<quint8, 2>{0x00, 0x03}));
        EXPECT_EQ(tr.rear, (std::array<quint8, 2>{0xC4, 0xD2}));
        // No mid slot was set by the helper, so all eight mid bytes stay zero.
        EXPECT_EQ(tr.mids, (std::array<quint8, 8>{}));
    }
}

TEST(ConsistCommands, MemoryEntryCarriesTheFirstTwoMidsAndReleaseClearsCv19)
{
    // Address 120 is at or above 112, so the memory entry is written after the CV19 writes.
    clsItem c = cvEditorModelConsist(120);
    // Mids in slots Mid 2, Mid 3, Mid 4 (short 7, 8, 9).
    c.setMainCV(54, 7);
    c.setMainCV(56, 8);
    c.setMainCV(58, 9);
    const auto tr = ConsistCommands::activate(c, false, ConsistCommands::Connection::UsbWithMemory);
    // The memory entry is the last nine frames: one opening frame, then lead, rear and two mids.
    // Each address goes out low byte first, so lead 00 03 appears as 03 then 00 and rear C4 D2 as
    // D2 then C4.
    std::vector<QByteArray> tail(tr.commands.end() - 9, tr.commands.end());
    EXPECT_EQ(tail, hexes({"03 01 B3 0D 38", "02 01 B4 03", "02 01 B4 00", "02 01 B4 D2", "02 01 B4 C4", "02 01 B4 07",
                           "02 01 B4 00", "02 01 B4 08", "02 01 B4 00"}));
    // Mid 4 still gets its two CV19 writes.
    EXPECT_EQ(std::count(tr.commands.begin(), tr.commands.end(), cvEditorModelHex("06 01 AE 00 09 00 13 78")), 2);
    // mids holds four address pairs in slot order. Slot 1 is empty, so the first two filled slots
    // (7 and 8) are the ones that reach the memory entry, and 9 does not.
    EXPECT_EQ(tr.mids, (std::array<quint8, 8>{0, 0, 0, 7, 0, 8, 0, 9}));

    clsItem l = cvEditorModelLoco(QStringLiteral("Long"), 3);
    l.setMainCV(16, 0xC4);
    l.setMainCV(17, 0xD2);
    l.setMainCV(28, 0x22);
    // Release writes to the long address taken from indices 16/17 (C4 D2), not the short address
    // 3. Both frames end in 00.
    EXPECT_EQ(ConsistCommands::releaseMember(l), hexes({"06 01 AE C4 D2 00 13 00", "06 01 AE C4 D2 00 13 00"}));
}

TEST(CvEditSession, LoadGivesMakersTheirIndexPagesAndMarksOnlyWhatItChanged)
{
    const struct {
        char profile;
        int pages, expected;
        bool edited;
    } cases[] = {{'1', 0, 3, true}, {'6', 3, 4, true}, {'3', 0, 0, false}, {'3', 2, 4, true}, {'2', 0, 0, false}};
    // Only these cases mark the copy edited: pages were raised, to 3 for profile '1' and to 4 for
    // '6' and for '3' with 2 pages. Profile '3' with 0 pages and profile '2' keep their count and
    // stay unedited.
    for (const auto &t : cases) {
        clsItem it = cvEditorModelLoco(QStringLiteral("L"), 3);
        it.setFlagAt(6, QLatin1Char(t.profile));
        it.setIndexPages(qint16(t.pages));
        // The "L" key picks a list entry by its 1-based position: "L1" is the first item, "L2" the
        // second.
        auto s = CvEditSession::load({it}, QStringLiteral("L1"));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->EditItem.IndexPages(), t.expected) << t.profile;
        EXPECT_EQ(s->bCVsChanged, t.edited) << t.profile;
    }
    // An empty list gives no session, so callers must test the result before using it.
    EXPECT_FALSE(CvEditSession::load({}, QStringLiteral("L1")));

    // An accessory's short output records are laid over the default record; an empty consist is not active.
    clsItem acc = clsItem::blankTemplate();
    acc.setItemType(clsItem::TypeAccessory);
    acc.setFunctionName(2, QStringLiteral("Yard"));
    clsItem cn = clsItem::blankTemplate();
    cn.setItemType(clsItem::TypeConsist);
    cn.setMainCV(62, 1);
    auto sa = CvEditSession::load({acc, cn}, QStringLiteral("L1"));
    // The short stored name replaces only the first four characters of the default "Output 3"
    // record. The rest of that fixed-width record survives as "ut 3" and the padded "Not Linked"
    // part.
    EXPECT_EQ(sa->EditItem.FunctionName(2), QStringLiteral("Yardut 3                Not Linked              "));
    EXPECT_TRUE(sa->bCVsChanged);
    EXPECT_EQ(sa->EditItem.flagAt(2), u'E');
    auto sc = CvEditSession::load({acc, cn}, QStringLiteral("L2"));
    // CV63 (index 62) set to 1 on a consist with no members is reset to 0, and this reset alone
    // does not mark the copy edited.
    EXPECT_EQ(sc->EditItem.MainCV(62), 0);
    EXPECT_FALSE(sc->bCVsChanged);
}

TEST(CvEditSession, CommitAppendsTheCopyAndUndoBringsTheOldEntryBack)
{
    std::vector<clsItem> list{cvEditorModelLoco(QStringLiteral("Switcher"), 3), cvEditorModelLoco(QStringLiteral("Mogul"), 4)};
    ItemUndoRing undo;
    // Snapshots are taken before and after commit, so one undo steps back to the list as it was
    // before the commit.
    undo.SaveUndoState(list);
    auto s = CvEditSession::load(list, QStringLiteral("L2"));
    s->setDescription(QStringLiteral("Mogul 2-6-0"));
    EXPECT_EQ(s->EditItem.flagAt(2), u'E');
    EXPECT_EQ(s->EditItem.flagAt(3), u'P'); // unchanged from the list's entry
    // setCV takes a grid and a CV number: CV3 lands in MainCV index 2, and its cell (0, 3) turns
    // Changed.
    EXPECT_TRUE(s->setCV(0, 3, 40, false));
    EXPECT_EQ(s->grids.colour(0, 3), CvGrids::Changed);
    // Commit does not overwrite entry 1. It marks that entry deleted and appends the edited copy,
    // so the list grows from two entries to three.
    const auto c = s->commit(list);
    ASSERT_TRUE(c.ok);
    undo.SaveUndoState(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[1].Deleted());
    EXPECT_EQ(list[1].Description(), QStringLiteral("Mogul"));
    EXPECT_EQ(list[2].Description(), QStringLiteral("Mogul 2-6-0"));
    EXPECT_EQ(list[2].MainCV(2), 40);
    EXPECT_EQ(list[2].flagAt(9), u'_');
    // Undo brings back the pre-commit snapshot, in which the old Mogul is live again and the
    // appended entry is deleted.
    ASSERT_TRUE(undo.undo(list));
    EXPECT_FALSE(list[1].Deleted());
    EXPECT_TRUE(list[2].Deleted());
}

TEST(CvEditSession, ASecondCommitFromAStaleCopyIsRefused)
{
    std::vector<clsItem> list{cvEditorModelLoco(QStringLiteral("Switcher"), 3)};
    auto first = CvEditSession::load(list, QStringLiteral("L1"));
    auto second = CvEditSession::load(list, QStringLiteral("L1"));
    first->setDescription(QStringLiteral("One"));
    second->setDescription(QStringLiteral("Two"));
    ASSERT_TRUE(first->commit(list).ok);
    // The second session was loaded before the first commit deleted its source entry. Its commit
    // is refused with an error text and appends nothing.
    const auto late = second->commit(list);
    EXPECT_FALSE(late.ok);
    EXPECT_FALSE(late.error.isEmpty());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Description(), QStringLiteral("One"));
}

TEST(CvEditSession, TypeChangesOfABlankItem)
{
    clsItem blank = clsItem::blankTemplate();
    blank.setItemType(clsItem::TypeNone);
    std::vector<clsItem> list{blank};

    auto l = CvEditSession::load(list, QStringLiteral("L1"));
    l->changeToLoco();
    EXPECT_EQ(l->EditItem.ItemType(), clsItem::TypeLoco);
    EXPECT_EQ(l->EditItem.Description(), QStringLiteral("Blank Locomotive #1"));
    EXPECT_EQ(l->EditItem.MainCV(0), 3);
    EXPECT_EQ(l->EditItem.MainCV(16), 192);
    EXPECT_EQ(l->EditItem.MainCV(28), 2);
    EXPECT_EQ(l->EditItem.SpeedSteps(), 28);
    EXPECT_EQ(l->EditItem.ItemFlags().mid(1, 2), QStringLiteral("EP"));

    // The highest free consist address; 0 is never taken, and with none free nothing changes.
    QString status(128, u'N');
    status[127] = u'B';
    status[126] = u'a';
    auto c = CvEditSession::load(list, QStringLiteral("L1"));
    // changeToConsist returns false when it found an address; here it takes 125 and stores status
    // "A" for it.
    EXPECT_FALSE(c->changeToConsist(status));
    EXPECT_EQ(c->consistAddress(), 125);
    EXPECT_EQ(c->sCnAddrStatus, QStringLiteral("A"));
    EXPECT_TRUE(c->bBlankConsist);
    QString full(128, u'B');
    full[0] = u'N';
    auto f = CvEditSession::load(list, QStringLiteral("L1"));
    // Every address except 0 is taken and 0 is never offered. The call returns true and leaves the
    // item a blank TypeNone, unedited.
    EXPECT_TRUE(f->changeToConsist(full));
    EXPECT_EQ(f->EditItem.ItemType(), clsItem::TypeNone);
    EXPECT_FALSE(f->bCVsChanged);

    auto a = CvEditSession::load(list, QStringLiteral("L1"));
    a->changeToAccessory();
    EXPECT_EQ(a->EditItem.ItemType(), clsItem::TypeAccessory);
    // Making an accessory sets bit 0x80 of CV29 (index 28).
    EXPECT_EQ(a->EditItem.MainCV(28) & 0x80, 0x80);
    EXPECT_EQ(a->EditItem.FunctionName(7), QStringLiteral("Output 8                Not Linked              "));
    EXPECT_EQ(a->EditItem.flagAt(8), u'Y');
    // Output addressing with address bytes 0 never shows a negative address.
    a->EditItem.setMainCV(0, 0);
    a->EditItem.setMainCV(28, 0xC0);
    // The address is clamped at 0 rather than going negative when both address bytes are zero.
    EXPECT_EQ(a->accessoryAddress(), 0);
}

TEST(CvGrids, SelectionRulesAndTheButtonSummary)
{
    CvGrids g;
    clsItem it = cvEditorModelLoco(QStringLiteral("L"), 3);
    g.fill(it, CvCatalogue::shared(), false, false);
    // Changed and selected are kept as separate bits of one cell colour, so cell 7 is
    // ChangedSelected inside the selected range 5 to 25.
    g.markChanged(0, 7);
    g.selectRange(0, 5, 25);
    EXPECT_EQ(g.colour(0, 5), CvGrids::Selected);
    EXPECT_EQ(g.colour(0, 7), CvGrids::ChangedSelected);
    EXPECT_EQ(g.colour(0, 26), CvGrids::Normal);
    // toggle flips only the selection bit, leaving the changed mark in place.
    g.toggle(0, 7);
    EXPECT_EQ(g.colour(0, 7), CvGrids::Changed);
    g.invertAll(0);
    // Two inversions cancel, restoring each cell's selection exactly.
    g.invertAll(0);
    EXPECT_EQ(g.colour(0, 7), CvGrids::Changed);
    EXPECT_EQ(g.colour(0, 5), CvGrids::Selected);
    const auto f = g.summary(3);
    EXPECT_TRUE(f.changed && f.selected);
    // A refill keeps changed marks and clears selections.
    g.fill(it, CvCatalogue::shared(), false, false);
    EXPECT_EQ(g.colour(0, 7), CvGrids::Changed);
    EXPECT_EQ(g.colour(0, 5), CvGrids::Normal);
    // CV29 sits in column 3, row 10 of a grid.
    EXPECT_EQ(CvGrids::column(29), 3);
    EXPECT_EQ(CvGrids::row(29), 10);
}

TEST(CvGrids, GreyingFollowsTheProfileCatalogueAndShowAll)
{
    const CvCatalogue &cat = CvCatalogue::shared();
    // ESU extended page: position 3 exists, 1 does not; Hi half all absent.
    EXPECT_FALSE(CvGrids::greyed(cat, u'6', 4, 2, 3, false));
    EXPECT_TRUE(CvGrids::greyed(cat, u'6', 4, 2, 1, false));
    EXPECT_TRUE(CvGrids::greyed(cat, u'6', 0, 3, 100, false));
    EXPECT_FALSE(CvGrids::greyed(cat, u'6', 4, 3, 100, true));
    // SoundTraxx greys nothing on grids 10 and 11; an index grid of a missing page is never greyed.
    EXPECT_FALSE(CvGrids::greyed(cat, u'1', 3, 10, 5, false));
    // With 0 index pages an index grid stays ungreyed; with 4 pages the profile's catalogue
    // decides.
    EXPECT_FALSE(CvGrids::greyed(cat, u'3', 0, 4, 5, false));
    EXPECT_TRUE(CvGrids::greyed(cat, u'3', 4, 4, 5, false));
    // Base and SUSI grids never grey.
    EXPECT_FALSE(CvGrids::greyed(cat, u'6', 4, 0, 50, false));
    EXPECT_FALSE(CvGrids::greyed(cat, u'6', 4, 12, 50, false));
    EXPECT_EQ(CvGrids::header(5, u'3', false), QStringLiteral("Q1H"));
    EXPECT_EQ(CvGrids::header(8, u'6', false), QStringLiteral("X3L"));
    EXPECT_EQ(CvGrids::header(12, u'6', true), QStringLiteral("768"));
    EXPECT_EQ(CvGrids::tipText(cat, 0, 0, 29, false), QStringLiteral("CV-029 Configuration Data"));
    EXPECT_EQ(CvGrids::tipText(cat, 12, 4, 2, true), QStringLiteral("CV-51.1.0 Operations Mode Mute Volume"));
    EXPECT_TRUE(CvGrids::tipText(cat, 22, 4, 3, true).startsWith(QStringLiteral("CV-1.259 ")));
}

TEST(CvClipboard, CopyAndPastePartsButNeverLinkSlots)
{
    clsItem from = cvEditorModelLoco(QStringLiteral("From"), 3);
    from.setIndexPages(4);
    from.setMainCV(2, 44);
    from.setExtCV(5, 55);
    from.setSusiCV(1, 66);
    from.setHiddenCV(3, 77);
    from.setHiddenCV(24, 1); // link code of output 0
    from.setHiddenCV(48, 9); // linked partner's address
    from.setIndexCV(4, 200, 88);
    CvClipboard clip;
    clsItem to = cvEditorModelLoco(QStringLiteral("To"), 5);
    // Pasting before any copy returns false and leaves the target untouched.
    EXPECT_FALSE(clip.pasteMain(to));
    clip.copyFrom(from);
    EXPECT_TRUE(clip.bCVsCopied && clip.bIndxCVsCopied);
    EXPECT_TRUE(clip.pasteMain(to));
    EXPECT_EQ(to.MainCV(2), 44);
    EXPECT_TRUE(clip.pasteExtended(to));
    EXPECT_EQ(to.ExtCV(5), 55);
    EXPECT_EQ(to.SusiCV(1), 66);
    EXPECT_EQ(to.HiddenCV(3), 77);
    // Hidden CVs 24 (an output's link code) and 48 (its partner's address) are not carried over,
    // while hidden CV3 is.
    EXPECT_EQ(to.HiddenCV(24), 0);
    EXPECT_EQ(to.HiddenCV(48), 0);
    to.setIndexPages(4);
    EXPECT_TRUE(clip.pasteIndexed(to));
    EXPECT_EQ(to.IndexCV(4, 200), 88);
    // A later copy of an item without index pages keeps the index part.
    clip.copyFrom(cvEditorModelLoco(QStringLiteral("Plain"), 9));
    EXPECT_TRUE(clip.bIndxCVsCopied);
    // Index page 4, CV 200 is stored at 3 * 256 + 200 = 968, one 256-byte block per page. A copy
    // from an item without pages leaves that block as it was.
    EXPECT_EQ(clip.byCopyIndxCVs[3 * 256 + 200], 88);
}
