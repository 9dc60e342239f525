// The setup area as the window decodes it, and the bytes a transfer of changes puts on the line for each kind
// of command station; the editors' key and leave rules and the factory reset's code.
#include "ncedata/SetupEntry.h"
#include "ncedata/StationSetup.h"

#include <QSet>

#include <gtest/gtest.h>

#include <deque>

using namespace stationsetup;
using nce::setup::Layout;

namespace {

// An area of the layout with the given bytes set at station addresses.
SetupArea area(Layout l, std::initializer_list<std::pair<int, int>> bytes)
{
    // The range gives the layout's first station address and its byte count; the area starts all
    // zero, so every byte a case does not name decodes from 0.
    const nce::setup::Range r = nce::setup::range(l);
    QByteArray b(r.bytes, '\0');
    for (auto [a, v] : bytes)
        b[a - r.first] = static_cast<char>(v);
    // The area is handed over as uppercase hex text, the same form the window tests put in
    // statusHex.
    return SetupArea(l, QString::fromLatin1(b.toHex().toUpper()));
}

// A factory-like area of each kind: ratio 4, 12:00 noon in 12-hour mode, clock running, packet counts, decel full.
SetupArea factory(Layout l)
{
    // The PowerPro keeps its settings in the run from 0xDC00, while the other three kinds share
    // one low layout.
    if (l == Layout::PowerPro)
        return area(l, {{0xDC00, 0x3E},
                        {0xDC04, 12},
                        {0xDC05, 0x50},
                        {0xDC07, 4},
                        {0xDC08, 5},
                        {0xDC09, 4},
                        {0xDC0A, 8},
                        {0xDC0B, 2},
                        {0xDC21, 20},
                        {0xDC23, 1},
                        {0xDC24, 1}});
    // PowerCab settings sit 0x0F above those of the SB5 and DCC Twin. For example, the ratio byte
    // 0x3B + 0x0F = 0x4A is the address the decode test reads as the USB ratio.
    const int s = l == Layout::PowerCab ? 0x0F : 0;
    return area(l, {{0x3B + s, 0x1E},
                    {0x36 + s, 12},
                    {0x37 + s, 0x50},
                    {0x3D + s, 4},
                    {0x3E + s, 4},
                    {0x3F + s, 4},
                    {0x40 + s, 8},
                    {0x45 + s, 2},
                    {0x47 + s, 1},
                    {0x48 + s, 1}});
}

// Turns expected hex text into the raw bytes that planTransfer puts in its commands, so the two
// can be compared with ==.
QByteArray stationSetupHex(const char *text) { return QByteArray::fromHex(text); }

// Keeps the listed order, because each transfer case compares the whole sequence sent, not just
// the set of commands.
QList<QByteArray> commands(std::initializer_list<const char *> list)
{
    QList<QByteArray> out;
    for (const char *c : list)
        out << stationSetupHex(c);
    return out;
}

} // namespace

// Each case decodes one area and checks the ratio, the hour and the program packet count, which
// sits in packets[4]. The hour cases read the byte after the hour as 'P' (0x50) or 'A' (0x41); a
// nonzero 0xDC06 selects 24-hour mode, which shows the hour unchanged.
TEST(StationSetupDecode, StoredValuesFollowTheLayoutOfEachKind)
{
    struct Case {
        const char *name;
        SetupArea area;
        int ratio, hour, programPackets;
    };
    const Case cases[] = {
        {"PowerPro ratio byte 0x29 is 6", area(Layout::PowerPro, {{0xDC00, 0x29}, {0xDC07, 9}}), 6, 0, 9},
        {"PowerPro byte of no entry is 1", area(Layout::PowerPro, {{0xDC00, 0x08}}), 1, 0, 0},
        {"USB byte 0x08 reads as 14", area(Layout::PowerCab, {{0x004A, 0x08}, {0x004C, 7}}), 14, 0, 7},
        {"SB5 ratio and program packets", area(Layout::SB5, {{0x003B, 0x3C}, {0x003D, 6}}), 2, 0, 6},
        {"12-hour 12 P stays 12", area(Layout::DccTwin, {{0x0036, 12}, {0x0037, 0x50}}), 1, 12, 0},
        {"12-hour 12 A is midnight", area(Layout::DccTwin, {{0x0036, 12}, {0x0037, 0x41}}), 1, 0, 0},
        {"12-hour 5 P is 17", area(Layout::PowerPro, {{0xDC04, 5}, {0xDC05, 0x50}}), 1, 17, 0},
        {"24-hour hour shown as stored", area(Layout::PowerPro, {{0xDC04, 5}, {0xDC05, 0x50}, {0xDC06, 1}}), 1, 5, 0},
    };
    // The case name is streamed into each check, so a failure says which layout and byte it came
    // from.
    for (const Case &c : cases) {
        const SetupValues v = storedValues(c.area);
        EXPECT_EQ(v.ratio, c.ratio) << c.name;
        EXPECT_EQ(v.hour, c.hour) << c.name;
        EXPECT_EQ(v.packets[4], c.programPackets) << c.name;
    }
}

// A baud byte of 10 decodes to code 1, while 7 matches no rate and gives -1. The PowerCab takes
// its rate from the text passed in instead, so "38400" gives 2 even though its area is all zero.
TEST(StationSetupDecode, BaudCabsAndOptions)
{
    EXPECT_EQ(storedValues(area(Layout::PowerPro, {{0xDC21, 10}})).baud, 1);
    EXPECT_EQ(storedValues(area(Layout::PowerPro, {{0xDC21, 7}})).baud, -1);
    EXPECT_EQ(storedValues(area(Layout::PowerCab, {}), QStringLiteral("38400")).baud, 2);
    // Highest cabs in box order: the run 0xDC19-0xDC20 holds boxes 3, 1, 2, 0, 5, 4, 6, 7.
    const SetupValues pro = storedValues(area(Layout::PowerPro, {{0xDC19, 33}, {0xDC1C, 30}, {0xDC11, 18}}));
    // 0xDC19 is first in the run, so it holds box 3; 0xDC1C is fourth and holds box 0.
    EXPECT_EQ(pro.cabs[3], 33);
    EXPECT_EQ(pro.cabs[0], 30);
    // Entry 8 comes from 0xDC11, which is outside the eight-byte box run.
    EXPECT_EQ(pro.cabs[8], 18);
    // The same byte 0x004B turns on function refresh on an SB5 but never on a DCC Twin.
    EXPECT_TRUE(storedValues(area(Layout::SB5, {{0x004B, 1}})).misc[5]);
    EXPECT_FALSE(storedValues(area(Layout::DccTwin, {{0x004B, 1}})).misc[5]);
    EXPECT_TRUE(storedValues(area(Layout::PowerCab, {{0x005C, 2}})).misc[2]);
}

TEST(StationSetupTransfer, NothingChangedSendsNothing)
{
    // int(l) is streamed so that a failure names the layout.
    for (Layout l : {Layout::PowerPro, Layout::PowerCab, Layout::SB5, Layout::DccTwin}) {
        const SetupArea a = factory(l);
        ChangeFlags f;
        // Decoding the factory area and planning with every flag clear must give back exactly what
        // was stored. "9600" matches the PowerPro's stored baud byte of 20, so no rate change is
        // reported.
        const TransferPlan plan = planTransfer(a, storedValues(a, QStringLiteral("9600")), f);
        EXPECT_TRUE(plan.commands.isEmpty()) << int(l);
        EXPECT_TRUE(plan.marks.empty()) << int(l);
        EXPECT_FALSE(plan.newBaudCode.has_value()) << int(l);
    }
}

// Each case starts from decoded factory values, applies its edit and compares the full list of
// commands.
TEST(StationSetupTransfer, BytesOnTheLine)
{
    struct Case {
        const char *name;
        Layout layout;
        // Some edits set a ChangeFlags member and some do not. Ratio, time, packets, cabs and the
        // momentum multiplier are written only when flagged, while the clock run, the options,
        // decel and consist momentum are written whenever they differ from the stored value.
        std::function<void(SetupValues &, ChangeFlags &)> edit;
        QList<QByteArray> expected;
    };
    const std::vector<Case> cases = {
        {"PowerPro ratio only, clock running", Layout::PowerPro,
         [](SetupValues &v, ChangeFlags &f) {
             v.ratio = 6;
             f.bChngRatio = true;
         },
         commands({"010183", "040197DC0029", "010184"})},
        {"PowerPro stop clock: no start", Layout::PowerPro, [](SetupValues &v, ChangeFlags &) { v.clockRun = false; },
         commands({"010183"})},
        {"PowerPro 12-hour time 15:20", Layout::PowerPro,
         [](SetupValues &v, ChangeFlags &f) {
             v.hour = 15;
             v.minute = 20;
             f.bChngTime = true;
         },
         commands({"010183", "040197DC0600", "040197DC0550", "050198DC031403", "010184"})},
        {"PowerPro packets", Layout::PowerPro,
         [](SetupValues &v, ChangeFlags &f) {
             v.packets = {9, 6, 5, 3, 7};
             f.bChngPkts = true;
         },
         commands({"040197DC0707", "070199DC0806050903"})},
        {"PowerPro one highest cab changes all three", Layout::PowerPro,
         [](SetupValues &v, ChangeFlags &f) {
             v.cabs = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
             f.bChngCabs = true;
         },
         commands({"040197DC1112", "0B019ADC190D0B0C0A0F0E1011", "040197DC2513"})},
        {"PowerPro options", Layout::PowerPro,
         [](SetupValues &v, ChangeFlags &) {
             v.misc[1] = true;
             v.misc[4] = true;
         },
         commands({"050198DC0F0001", "070199DC1300000100"})},
        {"PowerPro momentum and decel half", Layout::PowerPro,
         [](SetupValues &v, ChangeFlags &f) {
             v.multiplier = 5;
             f.bChngMmtm = true;
             v.decelFull = false;
         },
         commands({"050198DC220005", "040197DC2400"})},
        {"PowerCab stop clock only", Layout::PowerCab, [](SetupValues &v, ChangeFlags &) { v.clockRun = false; },
         commands({"0301B30050", "0201B401"})},
        {"PowerCab ratio 15 written as 0x08", Layout::PowerCab,
         [](SetupValues &v, ChangeFlags &f) {
             v.ratio = 15;
             f.bChngRatio = true;
         },
         commands({"0301B30050", "0201B401", "0301B3004A", "0201B408", "0301B30050", "0201B400"})},
        {"PowerCab 12-hour midnight", Layout::PowerCab,
         [](SetupValues &v, ChangeFlags &f) {
             v.hour = 0;
             v.minute = 5;
             f.bChngTime = true;
         },
         commands({"0301B30050", "0201B401", "0301B30044", "0201B405", "0201B400", "0201B441", "0301B3004B", "0201B400",
                   "0301B30050", "0201B400"})},
        {"PowerCab selected loco refresh writes 2 with the consist option", Layout::PowerCab,
         [](SetupValues &v, ChangeFlags &) { v.misc[0] = true; }, commands({"0301B30052", "0201B400", "0201B402"})},
        {"PowerCab track power shown writes 2", Layout::PowerCab,
         [](SetupValues &v, ChangeFlags &) { v.misc[2] = true; }, commands({"0301B3005C", "0201B402"})},
        {"SB5 packets and function refresh", Layout::SB5,
         [](SetupValues &v, ChangeFlags &f) {
             v.packets = {1, 2, 3, 4, 5};
             f.bChngPkts = true;
             v.misc[5] = true;
         },
         commands({"0301B3003D", "0201B405", "0201B402", "0201B403", "0201B401", "0301B30045", "0201B404", "0301B3004B",
                   "0201B401"})},
        {"DCC Twin never writes function refresh",
         Layout::DccTwin,
         [](SetupValues &v, ChangeFlags &) { v.misc[5] = true; },
         {}},
        {"SB5 consist momentum with its multiplier", Layout::SB5,
         [](SetupValues &v, ChangeFlags &) { v.consistMomentum = true; },
         commands({"0301B30046", "0201B401", "0201B401"})},
    };
    for (const Case &c : cases) {
        const SetupArea a = factory(c.layout);
        SetupValues v = storedValues(a);
        ChangeFlags f;
        c.edit(v, f);
        const TransferPlan plan = planTransfer(a, v, f);
        EXPECT_EQ(plan.commands, c.expected) << c.name;
    }
}

// A write lost is named to the user: every command of a plan has a name no other command of it shares.
TEST(StationSetupTransfer, EachWriteHasItsOwnName)
{
    // Every field is changed and every option toggled on every kind, so that each kind produces
    // the largest plan it can.
    for (Layout l : {Layout::PowerPro, Layout::PowerCab, Layout::SB5, Layout::DccTwin}) {
        const SetupArea a = factory(l);
        SetupValues v = storedValues(a);
        ChangeFlags f;
        v.hour = 15;
        v.minute = 20;
        v.ratio = 6;
        v.packets = {9, 6, 5, 3, 7};
        v.cabs = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
        v.multiplier = 5;
        // Decel is inverted rather than set, so it differs from whatever the factory area stored.
        v.decelFull = !v.decelFull;
        for (bool &m : v.misc)
            m = !m;
        f.bChngTime = f.bChngRatio = f.bChngPkts = f.bChngCabs = f.bChngMmtm = true;
        const TransferPlan plan = planTransfer(a, v, f);
        // names runs parallel to commands, one name per write, so a failed write can be reported
        // by its name.
        ASSERT_EQ(plan.names.size(), plan.commands.size()) << int(l);
        QSet<QString> seen;
        for (const QString &name : plan.names) {
            EXPECT_FALSE(name.isEmpty()) << int(l);
            EXPECT_FALSE(seen.contains(name)) << int(l) << " " << name.toStdString();
            seen.insert(name);
        }
    }
    const SetupArea a = factory(Layout::PowerPro);
    SetupValues v = storedValues(a);
    ChangeFlags f;
    v.packets = {9, 6, 5, 3, 7};
    f.bChngPkts = true;
    // The two names match the two PowerPro packet commands in BytesOnTheLine: one for the program
    // entry and one for the other four entries.
    EXPECT_EQ(planTransfer(a, v, f).names,
              (QStringList{QStringLiteral("Number of Packets - Program"),
                           QStringLiteral("Number of Packets - Temporary, Accessory, Stop, Horn Off")}));
}

TEST(StationSetupTransfer, MomentumBytesOtherThanZeroOrOneCountAsUnchanged)
{
    // 0xDC22 and 0xDC24 hold 2, which is neither 0 nor 1. The checkboxes decoded from these bytes
    // must then never count as changed, whatever they are set to.
    const SetupArea a = area(Layout::PowerPro, {{0xDC22, 2}, {0xDC24, 2}, {0xDC21, 20}});
    for (bool checked : {false, true})
        for (bool full : {false, true}) {
            SetupValues v = storedValues(a);
            v.consistMomentum = checked;
            v.decelFull = full;
            ChangeFlags f;
            EXPECT_TRUE(planTransfer(a, v, f).commands.isEmpty()) << checked << full;
        }
    SetupValues v = storedValues(a);
    ChangeFlags f;
    f.bChngMmtm = true;
    v.consistMomentum = false;
    v.multiplier = 3;
    // A flagged multiplier still produces a write. That single write covers 0xDC22 as well,
    // carrying 00 from the cleared consist box and 03 as the multiplier.
    EXPECT_EQ(planTransfer(a, v, f).commands, commands({"050198DC220003"}));
}

TEST(StationSetupTransfer, BaudRateAndResets)
{
    const SetupArea a = factory(Layout::PowerPro);
    SetupValues v = storedValues(a);
    v.baud = 1;
    ChangeFlags f;
    // A baud change produces no command in the plan. It comes back as newBaudCode, and
    // planTransfer sets f.bChngBaud through the reference it was given.
    const TransferPlan plan = planTransfer(a, v, f);
    EXPECT_TRUE(plan.commands.isEmpty());
    ASSERT_TRUE(plan.newBaudCode.has_value());
    EXPECT_EQ(*plan.newBaudCode, 10);
    EXPECT_TRUE(f.bChngBaud);
    // The rate write is followed by 0100AB, the same bytes softResetCommand returns.
    EXPECT_EQ(baudRateCommands(10), commands({"040197DC210A", "0100AB"}));
    EXPECT_EQ(softResetCommand(), stationSetupHex("0100AB"));
    EXPECT_EQ(hardResetCommand(), stationSetupHex("0100AC"));
}

TEST(StationSetupEntry, KeysAndLeaving)
{
    struct Case {
        Field field;
        const char *typed;
        const char *kept; // nullptr: refused
    };
    // Taken together, these cases show the leave rules. Hour and ratio keep their last two digits,
    // packets their last three. Short values are zero-padded to the field width. An empty hour
    // becomes 00, but an empty ratio is refused. A ratio of 0, minute 60, packets 256, highest cab
    // 64 and any non-digit are refused.
    const Case leaves[] = {
        {Field::ClockHour, "123", "23"},        {Field::ClockRatio, "0", nullptr},
        {Field::ClockRatio, "", nullptr},       {Field::ClockHour, "", "00"},
        {Field::ClockMinute, "60", nullptr},    {Field::Packets, "1255", "255"},
        {Field::Packets, "256", nullptr},       {Field::HighestCab, "64", nullptr},
        {Field::MomentumMultiplier, "9", "09"}, {Field::ClockMinute, "a1", nullptr},
        {Field::ClockRatio, "5", "05"},         {Field::ClockRatio, "12", "12"},
        {Field::Packets, "8", "008"},           {Field::Packets, "1x", nullptr},
        {Field::ClockRatio, "0412", "12"},
    };
    for (const Case &c : leaves) {
        const LeaveResult r = numberLeave(c.field, QLatin1String(c.typed));
        EXPECT_EQ(r.accepted, c.kept != nullptr) << c.typed;
        if (c.kept) {
            EXPECT_EQ(r.text, QLatin1String(c.kept)) << c.typed;
        }
    }
    // Backspace (code 8) must pass so that digits can be erased; letters and the minus sign are
    // blocked at the key.
    EXPECT_TRUE(numberKeyPasses(QChar(8)));
    EXPECT_FALSE(numberKeyPasses(QChar(u'a')));
    EXPECT_FALSE(numberKeyPasses(QChar(u'-')));
}

TEST(StationSetupEntry, ConfirmationCode)
{
    // Values that land on 0 (48 is below the range), I, O, l, ':' and '[' are drawn again.
    std::deque<double> values;
    // Each value is the midpoint of slot c - 49 among 74 equal slots, placing it well away from
    // any slot edge. The first five characters are ones the code excludes, so all five are drawn
    // again, leaving 1, z, A and k.
    for (int c : {u'I', u'O', u'l', u':', u'[', u'1', u'z', u'A', u'k'})
        values.push_back((c - 49 + 0.5) / 74.0);
    // The generator hands out the queued values in order. Nine values are consumed: five are
    // rejected and four are kept.
    const QString code = drawCode([&] {
        const double v = values.front();
        values.pop_front();
        return v;
    });
    EXPECT_EQ(code, QStringLiteral("1zAk"));
    // The clock-seeded draw cannot be predicted, so the test checks only the length and that every
    // character is one codeCharacter allows.
    const QString drawn = drawCode(clockSeededGenerator());
    ASSERT_EQ(drawn.size(), 4);
    for (QChar c : drawn)
        EXPECT_TRUE(codeCharacter(c)) << int(c.unicode());
    EXPECT_FALSE(codeCharacter(QChar(u'0')));
    // An empty box shows 0000. Text longer than four characters keeps its last four ("abcde" gives
    // "bcde"), and shorter text is kept as typed.
    EXPECT_EQ(codeBoxText(QString()), QStringLiteral("0000"));
    EXPECT_EQ(codeBoxText(QStringLiteral("abcde")), QStringLiteral("bcde"));
    EXPECT_EQ(codeBoxText(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_FALSE(codeKeyPasses(QChar(u'#')));
}
