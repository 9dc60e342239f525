// The output names page's links in the working copy: both outputs of a link within one item, a link to another
// item's turnout, a same-address link, a turnout that no item owns, releasing, the link number check and names.
#include "cveditor/OutputLinks.h"
#include "core/state/TurnoutTables.h"

#include <gtest/gtest.h>

#include <memory>

using namespace outputlinks;

namespace {

// Builds an accessory item with one output per address. Each address is split into a low byte in
// hidden CV n and a high byte eight CVs further on, so turnout 20 gives 20 and 0. Each function
// name is a 48-character record: the name padded to 24, then the link text padded to 24.
clsItem outputLinksAccessory(const QString &desc, std::initializer_list<int> addresses)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(clsItem::TypeAccessory);
    it.setDescription(desc);
    // Ten blank flag characters. Linking within the item later turns positions 1 and 2 into "EP".
    it.setItemFlags(QStringLiteral("__________"));
    int n = 0;
    for (int a : addresses) {
        it.setHiddenCV(n, quint8(a % 256));
        it.setHiddenCV(n + 8, quint8(a / 256));
        it.setFunctionName(n, QStringLiteral("Output %1").arg(n + 1).leftJustified(24) +
                                  QStringLiteral("Not Linked").leftJustified(24));
        ++n;
    }
    // Hidden CV 113 holds the number of outputs. With four addresses, row 4 onwards is shown
    // disabled as "====".
    it.setHiddenCV(113, quint8(n));
    return it;
}

// Item 0 (being edited) drives turnouts 10-13; item 1 drives turnout 20 named "Yard Lead".
struct Fixture {
    // The items the page looks through for link partners. Item 0 is only copied into the working
    // copy, so the tests can check that the list itself is left alone until completeLinks runs.
    std::vector<clsItem> list;
    std::unique_ptr<TurnoutTables> tables = std::make_unique<TurnoutTables>();
    CvEditSession s;
    std::unique_ptr<Page> page;

    Fixture()
    {
        list.push_back(outputLinksAccessory(QStringLiteral("Station throat"), {10, 11, 12, 13}));
        clsItem yard = outputLinksAccessory(QStringLiteral("Yard"), {20});
        yard.setFunctionName(0, QStringLiteral("Yard Lead").leftJustified(24) +
                                    QStringLiteral("Not Linked").leftJustified(24));
        list.push_back(yard);
        for (int n = 0; n < 4; ++n)
            tables->TurnoutTable[size_t(10 + n)] = {int16_t(n), 1, 0, 0, 0, 0};
        tables->TurnoutTable[20] = {0, 2, 0, 0, 0, 0};
        // The page edits this copy, not list[0].
        s.EditItem = list[0];
        s.ItemIndex = 0;
        page = std::make_unique<Page>(list, *tables);
        // fill reads the working copy into the rows and the original link strings, so it must come
        // after EditItem is set. It runs again whenever CVs are changed behind the page.
        page->fill(s);
    }
    // Acts like a user typing the number and then picking a direction. linkTyped may rewrite the
    // text and refuse it. If it accepts, it leaves the number in the row, and linkOutputTurnout
    // reads it from there. An empty optional means accepted.
    std::optional<Message> link(int n, const char *number, const char *dir)
    {
        QString text = QString::fromLatin1(number);
        if (auto m = page->linkTyped(n, text))
            return m;
        return page->linkOutputTurnout(s, n, QString::fromLatin1(dir), false);
    }
    // The trimmed link half of output n's record.
    QString linkText(int n) const { return linkPart(record(s.EditItem, n)).trimmed(); }
};

} // namespace

TEST(OutputLinks, LinkWithinTheItemWritesBothOutputs)
{
    Fixture f;
    // Turnout 12 is this item's output 2, so both outputs get flag 0x01 in hidden CVs 24+n and
    // each names the other.
    EXPECT_FALSE(f.link(0, "0012", "N"));
    const clsItem &e = f.s.EditItem;
    EXPECT_EQ(e.HiddenCV(24), 0x01);
    EXPECT_EQ(e.HiddenCV(26), 0x01);
    EXPECT_EQ(linkNumber(e, 0), 12);
    EXPECT_EQ(linkNumber(e, 2), 10);
    EXPECT_EQ(f.linkText(0), QStringLiteral("Output 3"));
    EXPECT_EQ(f.linkText(2), QStringLiteral("Output 1"));
    EXPECT_EQ(f.page->rows[2].linked, QStringLiteral("0010"));
    EXPECT_EQ(f.page->rows[2].dir, QStringLiteral("N"));
    EXPECT_TRUE(f.page->rows[2].addressFixed);
    EXPECT_EQ(e.ItemFlags().mid(1, 2), QStringLiteral("EP"));
    // Linking output 1 switches off programming, since that is the output "Program Accs'y"
    // programs.
    EXPECT_FALSE(f.page->progEnabled); // output 1 is the one "Program Accs'y" programs

    // Renaming output 3 rewrites output 1's link text at once.
    QString name = QStringLiteral("Platform 2");
    EXPECT_FALSE(f.page->nameEntered(f.s, 2, name));
    EXPECT_EQ(f.linkText(0), QStringLiteral("Platform 2"));

    // Released before the tables know the link: the partner is found by its address.
    EXPECT_FALSE(f.link(0, "0012", "U"));
    EXPECT_EQ(e.HiddenCV(24), 0);
    EXPECT_EQ(e.HiddenCV(26), 0);
    EXPECT_EQ(f.linkText(0), QStringLiteral("Not Linked"));
    EXPECT_EQ(f.linkText(2), QStringLiteral("Not Linked"));
    EXPECT_TRUE(f.page->progEnabled);
}

TEST(OutputLinks, LinkToAnotherItemChangesOnlyTheEditedItem)
{
    Fixture f;
    // Direction R to another item's turnout gives flag 0x05. The yard's own record is only
    // completed later, by completeLinks.
    EXPECT_FALSE(f.link(1, "0020", "R"));
    EXPECT_EQ(f.s.EditItem.HiddenCV(25), 0x05);
    EXPECT_EQ(linkNumber(f.s.EditItem, 1), 20);
    EXPECT_EQ(f.linkText(1), QStringLiteral("Yard Lead"));
    EXPECT_EQ(linkPart(record(f.list[1], 0)).trimmed(), QStringLiteral("Not Linked"));
    EXPECT_EQ(f.page->sLinkedNow[1], QStringLiteral("0020"));
    // The now and original link strings are kept as four-digit texts, so a change can be seen when
    // committing.
    EXPECT_EQ(f.page->sLinkedOrig[1], QStringLiteral("0000"));
}

TEST(OutputLinks, SameAddressLinkAndItsDirections)
{
    const struct {
        const char *dir;
        int flags;
    } cases[] = {{"N", 0x03}, {"R", 0x07}, {"T", 0x02}};
    for (const auto &c : cases) {
        Fixture f;
        EXPECT_FALSE(f.link(0, "3010", c.dir)) << c.dir;
        EXPECT_EQ(f.s.EditItem.HiddenCV(24), c.flags) << c.dir;
        EXPECT_EQ(linkNumber(f.s.EditItem, 0), 3010);
        EXPECT_EQ(f.linkText(0), QStringLiteral("Linked 1"));
    }
}

TEST(OutputLinks, TurnoutWithoutOwnerIsRefusedAndMarksNothing)
{
    Fixture f;
    // Turnout 30 has no table entry, so no item owns it. The link is refused, no flag is set and
    // the copy is not marked edited.
    const std::optional<Message> m = f.link(0, "0030", "N");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, QStringLiteral("Item with Linked Turnout Missing"));
    EXPECT_TRUE(m->text.contains(QStringLiteral("Turnout #0030")));
    EXPECT_TRUE(m->text.endsWith(QStringLiteral("Linking to this Turnout cannot be completed  ")));
    EXPECT_EQ(f.s.EditItem.HiddenCV(24), 0);
    EXPECT_FALSE(f.s.EditItem.isEdited());
}

TEST(OutputLinks, LinkNumberCheck)
{
    const struct {
        const char *typed;
        const char *shown;
        bool refused;
    } cases[] = {{"0010", "0000", true},   {"2045", "0000", true}, {"3010", "3010", false}, {"12345", "0000", true},
                 {"00012", "0012", false}, {"0", "0000", false},   {"2044", "2044", false}, {"3011", "0000", true}};
    for (const auto &c : cases) {
        Fixture f;
        QString text = QString::fromLatin1(c.typed);
        const std::optional<Message> m = f.page->linkTyped(0, text);
        EXPECT_EQ(bool(m), c.refused) << c.typed;
        EXPECT_EQ(text, QString::fromLatin1(c.shown)) << c.typed;
        if (m) {
            EXPECT_EQ(m->title, QStringLiteral("Entry Value Error"));
            // A refused number also resets the direction to U.
            EXPECT_EQ(f.page->rows[0].dir, QStringLiteral("U"));
        }
    }
    // An emptied link box reaching the linking step is not accepted; nothing stored changes.
    Fixture f;
    // Clears the box without going through linkTyped, so linkOutputTurnout sees an empty number.
    f.page->rows[0].linked.clear();
    const std::optional<Message> m = f.page->linkOutputTurnout(f.s, 0, QStringLiteral("N"), false);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, QStringLiteral("Entry Value Not Accepted"));
    EXPECT_EQ(f.page->rows[0].linked, QStringLiteral("0000"));
}

TEST(OutputLinks, LeavingTheLinkBoxLinksAChangedNumberOnAnOutputWithADirection)
{
    const struct {
        const char *number, *dir;
        bool linked;
        int slot48;
    } cases[] = {{"11", "N", false, 11}, {"12", "U", false, 11}, {"12", "R", true, 12}};
    for (const auto &c : cases) {
        Fixture g;
        ASSERT_FALSE(g.link(0, "11", "N"));
        QString text = QString::fromLatin1(c.number);
        ASSERT_FALSE(g.page->linkTyped(0, text));
        const Page::Left left = g.page->linkLeft(g.s, 0, QString::fromLatin1(c.dir));
        EXPECT_EQ(left.linked, c.linked) << c.number << c.dir;
        EXPECT_EQ(g.s.EditItem.HiddenCV(48), c.slot48) << c.number << c.dir;
        // The now-string follows what was stored, as four digits.
        EXPECT_EQ(g.page->sLinkedNow[0], QStringLiteral("%1").arg(c.slot48, 4, 10, QLatin1Char('0')));
    }
}

TEST(OutputLinks, NamesAndRowsBeyondTheOutputs)
{
    Fixture f;
    QString tooLong = QStringLiteral("A name of twenty-five chr");
    // A 25-character name is refused and cut to 24 in the box. The stored name is unchanged.
    const std::optional<Message> m = f.page->nameEntered(f.s, 0, tooLong);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, QStringLiteral("Output Description is limited to 24 Characters"));
    EXPECT_EQ(tooLong.size(), 24);
    EXPECT_EQ(namePart(record(f.s.EditItem, 0)).trimmed(), QStringLiteral("Output 1"));

    QString empty;
    // An emptied name box is refilled with the default "Output 2" and accepted.
    EXPECT_FALSE(f.page->nameEntered(f.s, 1, empty));
    EXPECT_EQ(empty, QStringLiteral("Output 2"));
    EXPECT_EQ(f.s.EditItem.ItemFlags().mid(1, 2), QStringLiteral("EP")); // leaving a name box re-links

    EXPECT_FALSE(f.page->rows[4].enabled);
    EXPECT_EQ(f.page->rows[4].linked, QStringLiteral("===="));
    EXPECT_EQ(f.page->sLinkedOrig[4], QStringLiteral("0000"));

    // A same-address link's text is edited through the ticked link-name box.
    EXPECT_FALSE(f.link(3, "3013", "N"));
    // Ticking the link-name box unlocks it and sets bit 0x10 in output 3's flag byte. After that,
    // a name entered on this row goes to the link half, and the name half keeps "Output 4".
    f.page->linkNameClicked(f.s, 3, true);
    EXPECT_FALSE(f.page->rows[3].nameLocked);
    EXPECT_EQ(f.s.EditItem.HiddenCV(27) & 0x10, 0x10);
    QString second = QStringLiteral("Goods shed");
    EXPECT_FALSE(f.page->nameEntered(f.s, 3, second));
    EXPECT_EQ(f.linkText(3), QStringLiteral("Goods shed"));
    EXPECT_EQ(namePart(record(f.s.EditItem, 3)).trimmed(), QStringLiteral("Output 4"));
}

TEST(OutputLinks, UpdateItemCompletesTheLinkInTheOtherItem)
{
    Fixture f;
    EXPECT_FALSE(f.link(1, "0020", "R"));
    // The yard item is not changed in place. It is marked deleted and an edited copy is appended,
    // carrying the reverse link: flag 0x05, link number 11 (this item's output 1) and the link
    // text "Output 2".
    completeLinks(*f.page, f.s, f.list, *f.tables);
    ASSERT_EQ(f.list.size(), 3u);
    EXPECT_TRUE(f.list[1].Deleted());
    const clsItem &yard = f.list[2];
    EXPECT_EQ(yard.HiddenCV(24), 0x05);
    EXPECT_EQ(linkNumber(yard, 0), 11);
    EXPECT_EQ(linkPart(record(yard, 0)).trimmed(), QStringLiteral("Output 2"));
    EXPECT_TRUE(yard.isEdited());
    EXPECT_FALSE(f.list[0].Deleted()); // the edited item is committed by the editor itself

    // Released on the page after the tables knew the link: the partner is released on the next commit.
    Fixture g;
    // Sets up a link already known on both sides: the yard's output 0 holds 11, this item's output
    // 1 holds 20, and field 4 of turnout 11 names 20.
    g.list[1].setHiddenCV(24, 0x05);
    g.list[1].setHiddenCV(48, 11);
    g.s.EditItem.setHiddenCV(25, 0x05);
    g.s.EditItem.setHiddenCV(49, 20);
    g.tables->TurnoutTable[11][4] = 20;
    g.page->fill(g.s);
    EXPECT_EQ(g.page->sLinkedOrig[1], QStringLiteral("0020"));
    // Releasing changes only the working copy at first. The partner is released in the appended
    // copy when completeLinks runs.
    EXPECT_FALSE(g.link(1, "0000", "U"));
    EXPECT_EQ(g.s.EditItem.HiddenCV(25), 0);
    completeLinks(*g.page, g.s, g.list, *g.tables);
    ASSERT_EQ(g.list.size(), 3u);
    EXPECT_EQ(g.list[2].HiddenCV(24), 0);
    EXPECT_EQ(linkPart(record(g.list[2], 0)).trimmed(), QStringLiteral("Not Linked"));
}
