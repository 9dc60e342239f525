// The consist page's slots: each member runs in its own direction (its CV19 bit 7) whatever the consist's stored
// CV62 says, and the bytes sent carry it; Auto Assign keeps a Lead and a Rear when one is removed; an address is
// refused with the words a user needs, and one not in the list is only asked about.
#include "cveditor/ConsistCommands.h"
#include "cveditor/ConsistEdit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

clsItem consistEditLoco(int address, quint8 cv19 = 0, const QString &type = clsItem::TypeLoco)
{
    clsItem it = clsItem::blankTemplate();
    it.setItemType(type);
    it.setDescription(QStringLiteral("Loco %1").arg(address));
    it.setMainCV(0, quint8(address));
    it.setMainCV(28, 2);
    it.setMainCV(18, cv19);
    return it;
}

// Consist 10 with the given short addresses in slots Lead, Mid 1-4, Rear (0: empty); its CV62 says all forward.
CvEditSession consist(const std::array<int, 6> &members)
{
    CvEditSession s;
    s.EditItem = clsItem::blankTemplate();
    s.EditItem.setItemType(clsItem::TypeConsist);
    s.EditItem.setMainCV(18, 10);
    for (int k = 0; k < 6; ++k)
        s.EditItem.setMainCV(50 + 2 * k, quint8(members[size_t(k)]));
    s.EditItem.setMainCV(61, 0);
    return s;
}

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

} // namespace

TEST(ConsistEdit, AReversedMemberIsSentReversed)
{
    // A B-unit (22) whose decoder runs reversed in consist 10, in Mid 1; the consist's stored CV62 says forward.
    std::vector<clsItem> list{consistEditLoco(21, 0x0A), consistEditLoco(22, 0x8A), consistEditLoco(23, 0x0A)};
    CvEditSession s = consist({21, 22, 0, 0, 0, 23});
    ConsistEdit page;
    page.start(s.EditItem, list);
    EXPECT_EQ(s.EditItem.MainCV(61), 0x02);
    EXPECT_TRUE(ConsistCommands::slot(s.EditItem, 1).reversed);
    EXPECT_FALSE(s.bCVsChanged);

    const auto usb = ConsistCommands::activate(s.EditItem, false, ConsistCommands::Connection::Usb).commands;
    EXPECT_NE(std::find(usb.begin(), usb.end(), hex("0601AE001600138A")), usb.end());
    const auto serial = ConsistCommands::activate(s.EditItem, false, ConsistCommands::Connection::Serial).commands;
    EXPECT_NE(std::find(serial.begin(), serial.end(), hex("0501A200160E0A")), serial.end());
    EXPECT_NE(std::find(serial.begin(), serial.end(), hex("0501A200150B0A")), serial.end());
}

TEST(ConsistEdit, AutoAssignFillsAnEmptiedLeadOrRear)
{
    const struct {
        const char *what;
        std::array<int, 6> members;
        int removed;
        std::array<int, 6> after;
    } cases[] = {
        {"lead from the first mid", {3, 0, 4, 5, 0, 6}, 0, {4, 0, 0, 5, 0, 6}},
        {"lead from the rear", {3, 0, 0, 0, 0, 6}, 0, {6, 0, 0, 0, 0, 0}},
        {"rear from the last mid", {3, 4, 0, 5, 0, 6}, 5, {3, 4, 0, 0, 0, 5}},
        {"rear never from the lead", {3, 0, 0, 0, 0, 6}, 5, {3, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        std::vector<clsItem> list{consistEditLoco(3, 10), consistEditLoco(4, 10), consistEditLoco(5, 0x8A), consistEditLoco(6, 10)};
        CvEditSession s = consist(c.members);
        ConsistEdit page;
        page.start(s.EditItem, list);
        page.remove(s, c.removed, true);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(ConsistCommands::slot(s.EditItem, k).lo, c.after[size_t(k)]) << c.what << " slot " << k;
        EXPECT_TRUE(s.bCVsChanged) << c.what;
    }

    // The moved member keeps its direction, and the commit gives it its new position; the removed one is freed.
    std::vector<clsItem> list{consistEditLoco(3, 10), consistEditLoco(5, 0x8A)};
    CvEditSession s = consist({3, 0, 5, 0, 0, 0});
    ConsistEdit page;
    page.start(s.EditItem, list);
    page.remove(s, 0, true);
    EXPECT_EQ(ConsistCommands::slot(s.EditItem, 0).lo, 5);
    EXPECT_TRUE(ConsistCommands::slot(s.EditItem, 0).reversed);
    EXPECT_FALSE(ConsistCommands::slot(s.EditItem, 2).reversed);
    const std::vector<int> released = page.updateMembers(s, list, false);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(list[size_t(released[0])].MainCV(0), 3);
    EXPECT_EQ(list[size_t(released[0])].MainCV(18), 0);
    EXPECT_EQ(list[size_t(released[0])].ItemType(), clsItem::TypeLoco);
    const auto lead =
        std::find_if(list.begin(), list.end(), [](const clsItem &it) { return !it.Deleted() && it.MainCV(0) == 5; });
    ASSERT_NE(lead, list.end());
    EXPECT_EQ(lead->flagAt(8), u'L');
    EXPECT_TRUE(list[1].Deleted());
}

TEST(ConsistEdit, AddressesAreCheckedBeforeTheyJoin)
{
    clsItem member = consistEditLoco(7, 12, clsItem::TypeMultiple);
    member.setFlagAt(8, u'L');
    clsItem other = clsItem::blankTemplate();
    other.setItemType(clsItem::TypeConsist);
    other.setMainCV(18, 5);
    std::vector<clsItem> list{consistEditLoco(3, 10), member, other, consistEditLoco(8)};
    CvEditSession s = consist({3, 0, 0, 0, 0, 0});
    ConsistEdit page;
    page.start(s.EditItem, list);
    const struct {
        int address;
        bool fourDigits;
        ConsistEdit::Check::Kind kind;
        const char *title;
        const char *message;
    } cases[] = {
        {3, false, ConsistEdit::Check::Refused, "Loco Already Assigned",
         "Loco 0003 is already assigned to  \r\nthis Consist as the Lead Loco   "},
        {5, false, ConsistEdit::Check::Refused, "Incorrect Assignment",
         "Consist 005 cannot be    \r\nassigned to another Consist   "},
        {7, false, ConsistEdit::Check::Refused, "Loco Already Assigned",
         "Loco 0007 is already assigned to    \r\nanother Consist as Mult'Lead"},
        {9, false, ConsistEdit::Check::NotFound, "Loco Not Found",
         "Loco 0009 has not been found   \r\nin the loaded Item List   \r\n\r\nDo you wish to assign this Loco ?   "},
        // The same number typed long is another address: not the lead's.
        {3, true, ConsistEdit::Check::NotFound, "Loco Not Found", nullptr},
        {8, false, ConsistEdit::Check::Ok, "", nullptr},
        {10000, false, ConsistEdit::Check::Refused, "Entry Value Error", "Assigned Address must be between 0 and 9999"},
    };
    for (const auto &c : cases) {
        const ConsistEdit::Check r = page.check(s, list, c.address, c.fourDigits);
        EXPECT_EQ(r.kind, c.kind) << c.address;
        EXPECT_EQ(r.title, QString::fromLatin1(c.title)) << c.address;
        if (c.message) {
            EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.address;
        }
    }
    EXPECT_EQ(page.check(s, list, 8, false).found, 3);
}
