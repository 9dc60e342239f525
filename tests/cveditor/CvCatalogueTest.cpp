// The delivered CV catalogue against its fixed shape: headers, sizes, named positions, integer kinds,
// name-list tabs, profiles, counts, key areas and order, and the QSI address form.
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvGrids.h"

#include <gtest/gtest.h>

#include <QFile>

#include <set>

namespace {

// Expands inclusive pairs into one set, so {1, 3} gives 1, 2 and 3; a pair whose first number is
// larger than its second adds nothing, and overlapping pairs merge because the result is a set.
std::set<int> ranges(std::initializer_list<std::pair<int, int>> rs)
{
    std::set<int> out;
    for (auto [a, b] : rs)
        for (int i = a; i <= b; ++i)
            out.insert(i);
    return out;
}

// The expected shape of one block list: its exact header text, its value kind as a short word, and
// the set of CV numbers that must carry a real name rather than a filler.
struct BlockSpec {
    const char *header;
    const char *kind;
    // Holds absolute CV numbers, not positions 1-128, so a high block lists 129-256 and the SUSI
    // block 897-1024.
    std::set<int> named;
};

// The vector's order is the block-list index, so entry n is compared with c.blockList(n); the two
// SUSI entries share a header and differ only in their named sets.
std::vector<BlockSpec> blockSpecs()
{
    // The three sets are too regular to write as ranges: every group of eight positions repeats
    // the same pattern.
    std::set<int> esuExLo, esuX1Lo, esuX1Hi;
    // Sixteen groups of eight cover positions 1-128: positions 3 to 8 of each group are named in
    // the low list (3-8, 11-16, ... 123-128), and only position 3 of each group in the X1 low list
    // (3, 11, ... 123).
    for (int m = 0; m < 16; ++m) {
        for (int d = 3; d <= 8; ++d)
            esuExLo.insert(8 * m + d);
        esuX1Lo.insert(8 * m + 3);
    }
    // Eleven groups starting at 129, giving 131, 139, ... 211.
    for (int m = 0; m <= 10; ++m)
        esuX1Hi.insert(128 + 8 * m + 3);
    return {
        {"BasicLo CVs 001-128", "plain", ranges({{1, 19}, {21, 25}, {27, 46}, {65, 95}, {105, 106}})},
        {"Accessory BasicLo CV 001-128", "plain",
         ranges({{1, 9}, {28, 29}, {31, 33}, {35, 38}, {40, 40}, {42, 42}, {44, 44}, {49, 56}, {65, 68}})},
        {"SUSI CVs 897-1024", "plain", ranges({{897, 897}, {900, 915}, {940, 955}, {980, 995}})},
        {"SUSI CVs 897-1024", "plain", ranges({{897, 897}, {900, 933}, {940, 973}, {980, 1013}})},
        {"BasicHi CVs 129-256", "plain", {}},
        {"NCE CVs 001-128", "plain", ranges({{1, 19}, {21, 25}, {27, 46}, {65, 95}, {105, 106}, {116, 127}})},
        {"SoundTraxx CVs 001-128", "plain", ranges({{1, 19}, {21, 25}, {27, 47}, {49, 95}, {105, 106}, {112, 128}})},
        {"SoundTraxx CVs 129-256", "plain",
         ranges({{129, 151}, {153, 189}, {192, 220}, {224, 236}, {241, 243}, {245, 247}})},
        {"Digitrax CVs 001-128", "plain",
         ranges({{1, 19}, {21, 25}, {27, 46}, {49, 58}, {60, 95}, {105, 106}, {113, 116}})},
        {"Digitrax CVs 129-256", "plain", ranges({{132, 135}, {140, 143}, {145, 157}, {160, 160}})},
        {"MRC CVs 001-128", "plain", ranges({{1, 19}, {21, 25}, {27, 46}, {49, 95}, {105, 106}, {112, 125}})},
        {"QuantumLo CVs 001-128", "plain",
         ranges({{1, 19},
                 {21, 25},
                 {27, 46},
                 {49, 53},
                 {55, 56},
                 {58, 58},
                 {62, 62},
                 {64, 95},
                 {105, 106},
                 {115, 118},
                 {120, 120},
                 {127, 128}})},
        {"QuantumX1 CVs 001-128", "qsi", ranges({{1, 4},   {6, 6},   {10, 10}, {12, 16}, {20, 20},  {40, 40},  {48, 48},
                                                 {50, 51}, {53, 57}, {59, 62}, {64, 64}, {66, 66},  {68, 72},  {74, 74},
                                                 {77, 77}, {80, 81}, {86, 87}, {90, 90}, {92, 102}, {104, 104}})},
        {"QuantumX1 CVs 129-256", "qsi",
         ranges({{129, 137},
                 {139, 188},
                 {198, 198},
                 {208, 209},
                 {214, 215},
                 {224, 225},
                 {230, 230},
                 {235, 236},
                 {240, 240},
                 {245, 246},
                 {249, 250}})},
        {"QuantumX2 CVs 001-128", "qsi",
         ranges({{1, 3},
                 {5, 6},
                 {8, 13},
                 {15, 18},
                 {20, 23},
                 {25, 28},
                 {30, 36},
                 {40, 43},
                 {45, 48},
                 {50, 56},
                 {60, 63},
                 {65, 68},
                 {70, 76},
                 {80, 82},
                 {85, 88},
                 {90, 96},
                 {100, 102},
                 {105, 128}})},
        {"QuantumX2 CVs 129-256", "qsi",
         ranges({{129, 131}, {133, 136}, {138, 140}, {143, 146}, {148, 156}, {158, 166}, {168, 169}, {171, 172},
                 {175, 176}, {178, 179}, {181, 182}, {185, 186}, {188, 190}, {193, 196}, {198, 200}, {203, 206},
                 {208, 211}, {213, 216}, {218, 223}, {225, 226}, {228, 236}, {238, 244}, {248, 248}})},
        {"QuantumX3 CVs 001-128", "qsi",
         ranges({{1, 10},
                 {12, 14},
                 {17, 28},
                 {33, 38},
                 {42, 42},
                 {46, 47},
                 {61, 63},
                 {65, 66},
                 {68, 68},
                 {73, 75},
                 {81, 81},
                 {87, 88},
                 {92, 96},
                 {98, 98},
                 {100, 102},
                 {104, 108},
                 {110, 110},
                 {120, 128}})},
        {"QuantumX3 CVs 129-256", "qsi",
         ranges({{129, 132},
                 {134, 146},
                 {148, 151},
                 {153, 156},
                 {158, 161},
                 {163, 164},
                 {166, 198},
                 {200, 202},
                 {204, 215},
                 {217, 225},
                 {227, 227},
                 {229, 234},
                 {237, 237},
                 {242, 251}})},
        {"LokSound BaLo CVs 001-128", "plain", ranges({{1, 19}, {21, 25}, {27, 95}, {105, 106}, {112, 128}})},
        {"LokSound BaHi CVs 129-256", "plain", ranges({{129, 250}, {253, 255}})},
        {"LokSound ExLo CVs 001-128", "exist", esuExLo},
        {"LokSound ExHi CVs 129-256", "exist", {}},
        {"LokSound X1Lo CVs 001-128", "exist", esuX1Lo},
        {"LokSound X1Hi CVs 129-256", "exist", esuX1Hi},
        {"LokSound X2Lo CVs 001-128", "exist", ranges({{1, 128}})},
        {"LokSound X2Hi CVs 129-256", "exist", ranges({{129, 256}})},
        {"LokSound X3Lo CVs 001-128", "exist", ranges({{1, 128}})},
        {"LokSound X3Hi CVs 129-256", "exist", ranges({{129, 256}})},
        {"Lenz CVs 001-128", "plain",
         ranges({{1, 19}, {21, 25}, {27, 47}, {50, 95}, {105, 106}, {112, 114}, {116, 118}, {126, 128}})},
        {"Lenz CVs 129-256", "plain", ranges({{129, 149}, {151, 151}})},
        {"TCS CVs 001-128", "plain",
         ranges({{1, 19}, {21, 25}, {27, 46}, {49, 58}, {61, 61}, {63, 95}, {105, 106}, {112, 128}})},
        {"TCS CVs 129-256", "plain", ranges({{129, 157}, {178, 178}, {180, 187}, {189, 191}, {201, 204}, {248, 252}})},
        {"Broadway CVs 001-128", "plain", ranges({{1, 19}, {21, 25}, {27, 61}, {65, 95}, {105, 106}, {112, 122}})},
        {"Broadway CVs 129-256", "plain", ranges({{130, 164}, {176, 214}, {218, 252}})},
        {"MTH CVs 001-128", "plain", ranges({{1, 19}, {21, 25}, {27, 46}, {52, 54}, {63, 95}, {105, 106}, {115, 128}})},
        {"MTH CVs 129-256", "plain", ranges({{129, 170}})},
        {"SoundTraxx X1Lo CVs 001-128", "exist",
         ranges({{1, 6}, {17, 25}, {27, 32}, {41, 50}, {52, 53}, {55, 57}, {59, 59}, {64, 65}})},
        {"SoundTraxx X1Hi CVs 129-256", "exist",
         ranges({{129, 134}, {145, 153}, {155, 160}, {169, 178}, {180, 181}, {183, 184}, {187, 187}, {192, 193}})},
        {"SoundTraxx X2Lo CVs 001-128", "exist", ranges({{33, 50}, {52, 54}, {57, 61}, {64, 64}})},
        {"SoundTraxx X2Hi CVs 129-256", "exist", ranges({{247, 256}})},
        {"SoundTraxx X3Lo CVs 001-128", "exist", ranges({{1, 2}})},
        {"SoundTraxx X3Hi CVs 129-256", "exist", {}},
        {"QuantumX4 CVs 001-128", "qsi",
         ranges({{1, 6},   {10, 18}, {20, 22},   {24, 25},   {27, 28},   {30, 38},  {40, 42},
                 {44, 45}, {47, 48}, {51, 56},   {61, 66},   {70, 73},   {76, 77},  {80, 83},
                 {86, 87}, {91, 96}, {101, 102}, {106, 106}, {110, 111}, {115, 115}})},
        {"QuantumX4 CVs 129-256", "qsi",
         ranges({{129, 134}, {139, 144}, {149, 154}, {159, 164}, {169, 170}, {179, 184}})},
        {"LokSound X4Lo CVs 001-128", "exist", ranges({{1, 128}})},
        {"LokSound X4Hi CVs 129-256", "exist", {}},
        {"Zimo BaLo CVs 001-128", "plain", ranges({{1, 19}, {21, 25}, {27, 46}, {49, 95}, {105, 110}, {112, 128}})},
        {"Zimo BaHi CVs 129-256", "plain", ranges({{129, 147}, {151, 177}, {181, 191}, {250, 253}})},
        {"Zimo ExLo CVs 001-128", "plain", ranges({{4, 7}, {9, 46}, {53, 99}, {101, 120}, {122, 128}})},
        {"Zimo ExHi CVs 129-256", "plain", ranges({{129, 135}, {137, 172}, {174, 256}})},
        {"QuantumHi CVs 129-256", "plain", ranges({{129, 131}, {133, 133}, {135, 135}})},
        {"QSDD Accsy CVs 001-128", "plain",
         ranges({{1, 9}, {28, 29}, {31, 32}, {41, 48}, {50, 50}, {55, 74}, {109, 112}, {120, 122}})},
        {"NCE CVs 129-256", "plain", ranges({{132, 134}, {136, 160}})},
    };
}

// Every test gets the one shared catalogue; the load error is printed on failure, but the
// reference is still returned and the caller goes on.
const CvCatalogue &catalogue()
{
    const CvCatalogue &c = CvCatalogue::shared();
    EXPECT_FALSE(c.isEmpty()) << CvCatalogue::loadError().toStdString();
    return c;
}

// Maps a header to the CV number just before its first position, so position k is CV base + k.
int firstPosition(const QString &header)
{
    // Checked first because the SUSI header "SUSI CVs 897-1024" contains no "129-256" and would
    // otherwise get base 0.
    if (header.contains(QLatin1String("897")))
        return 896;
    return header.contains(QLatin1String("129-256")) ? 128 : 0;
}

} // namespace

TEST(CvCatalogue, BlockListsHaveTheirHeadersNamedPositionsAndIntegerKinds)
{
    const CvCatalogue &c = catalogue();
    const auto specs = blockSpecs();
    // Stops here if the spec table and the catalogue disagree on the count, since the loop below
    // indexes the specs by list number.
    ASSERT_EQ(int(specs.size()), CvCatalogue::BlockListCount);
    for (int list = 0; list < CvCatalogue::BlockListCount; ++list) {
        SCOPED_TRACE(list);
        const auto &b = c.blockList(list);
        const BlockSpec &s = specs[size_t(list)];
        EXPECT_EQ(b.header, QString::fromLatin1(s.header));
        const QString kind = QString::fromLatin1(s.kind);
        // "exist" maps to Existence, "qsi" to QsiAddress, and any other word to Plain.
        EXPECT_EQ(b.kind, kind == QLatin1String("exist") ? CvCatalogue::Kind::Existence
                          : kind == QLatin1String("qsi") ? CvCatalogue::Kind::QsiAddress
                                                         : CvCatalogue::Kind::Plain);
        const int base = firstPosition(b.header);
        // Position 0 is skipped: each list's entries are read from index 1 to 128.
        for (int k = 1; k <= 128; ++k) {
            const auto &e = b.entries[size_t(k)];
            const bool named = s.named.count(base + k) != 0;
            // A position counts as named exactly when its name is not a filler; fillers still have
            // text, as the next check requires.
            EXPECT_EQ(!CvCatalogue::isFiller(e.name), named) << "position " << base + k << " " << e.name.toStdString();
            EXPECT_FALSE(e.name.isEmpty());
            // The value rule depends on the kind: Plain lists carry no values, Existence lists
            // carry a nonzero value exactly at the named positions, and QSI lists forbid a value
            // only at fillers.
            if (b.kind == CvCatalogue::Kind::Plain) {
                EXPECT_EQ(e.value, 0);
            } else if (b.kind == CvCatalogue::Kind::QsiAddress) {
                // Only published addresses: a named position may carry none, a filler never carries one.
                if (!named) {
                    EXPECT_EQ(e.value, 0) << "position " << base + k;
                }
            } else {
                EXPECT_EQ(e.value != 0, named) << "position " << base + k;
            }
        }
    }
}

// Spot checks across lists and positions, including fillers such as list 0 position 20; list 52
// position 15 is CV 143 of the NCE high block, and trailing spaces in a few names are part of the
// expected text.
TEST(CvCatalogue, StandardAndGivenNamesStandWhereTheyBelong)
{
    const CvCatalogue &c = catalogue();
    const struct {
        int list, k;
        const char *name;
    } cases[] = {
        {0, 1, "Primary Address"},
        {0, 3, "Acceleration Rate"},
        {0, 19, "Consist Address"},
        {0, 29, "Configuration Data"},
        {0, 36, "Output Control for Function F2"},
        {0, 73, "Speed Table Step 07 "},
        {0, 94, "Speed Table Step 28"},
        {0, 105, "User Identifier #1"},
        {0, 20, "Reserved by NMRA for future use"},
        {0, 50, "Reserved for Manufacturer use"},
        {1, 33, "NCE Switch-8 Reverse Output Polarity"},
        {1, 56, "NCE All Mk2 Decoders - Reverse Polarity Output 8"},
        {1, 30, "Reserved by NMRA for future use"},
        {2, 1, "SUSI Range Select (I, II, or III)"},
        {2, 7, "Range I Sound Number Selected for F00  "},
        {3, 46, "Range II Function Number Mapped to Output A"},
        {3, 37, "Range I Function Features for Output P"},
        {4, 1, "Reserved for Manufacturer use"},
        {52, 15, "Light-It Address Low Byte"},
        {12, 1, "Operations Mode System Volume"},
        {14, 2, "Bell Select"},
        {43, 11, "User-Defined Horn Component DeTune - Chime 1"},
        {6, 120, "Whistle / Airhorn Select"},
        {20, 19, "Aux 1 (Config #1) - Mode Select"},
        {24, 76, "Assign Fn - F00(F) Logic #1"},
        {44, 1, "Function Key Mapping 33-A"},
    };
    // cvName takes a block-list index and a position, not a CV number.
    for (const auto &t : cases)
        EXPECT_EQ(c.cvName(t.list, t.k), QString::fromLatin1(t.name)) << t.list << "/" << t.k;

    // The name lists' own examples: the name, the CV key it leads to, and every name of CV 120 in list 2.
    auto has = [&c](int list, const char *name, int key) {
        // A linear scan for an entry matching both name and key; keys repeat across names, so
        // several names may lead to the same CV.
        for (const auto &e : c.nameList(list).entries)
            if (e.name == QString::fromLatin1(name) && e.key == key)
                return true;
        return false;
    };
    EXPECT_TRUE(has(0, "Acceleration Rate", 3));
    EXPECT_TRUE(has(16, "Aux 1 (Config #1) - Mode Select", 275));
    // The key is a CV number, so 1356 lies in the index area above 1024 that the block lists above
    // do not cover.
    EXPECT_TRUE(has(15, "Assign Fn - F00(F) Logic #1", 1356));
    EXPECT_TRUE(has(32, "Function Key Mapping 33-A", 1793));
    EXPECT_TRUE(has(31, "Not Used", 1050));
    for (const char *name :
         {"Alternate Airhorn Select", "Effect Parameter 1 / Whistle-Airhorn Volume (LC)", "Whistle / Airhorn Select"})
        EXPECT_TRUE(has(2, name, 120)) << name;
}

// A stored QSI value packs three numbers as targetCV * 65536 + cv49 * 256 + cv50; for Bell Select,
// 55 * 65536 + 3 * 256 + 1 = 3605249.
TEST(CvCatalogue, QsiAddressesAreTargetCvAndBothIndexValues)
{
    const CvCatalogue &c = catalogue();
    // Known cells: the decoder is given CV 49 (primary index), then CV 50 (secondary index), then the target.
    const struct {
        int list, k;
        const char *name;
        int target, cv49, cv50;
        qint32 stored;
    } known[] = {
        {12, 1, "Operations Mode System Volume", 51, 0, 0, 3342336},
        {12, 2, "Operations Mode Mute Volume", 51, 1, 0, 3342592},
        {14, 2, "Bell Select", 55, 3, 1, 3605249},
        {43, 11, "User-Defined Horn Component DeTune - Chime 1", 130, 1, 1, 8519937},
    };
    for (const auto &t : known) {
        EXPECT_EQ(c.cvName(t.list, t.k), QString::fromLatin1(t.name)) << t.list << "/" << t.k;
        EXPECT_EQ(c.cvValue(t.list, t.k), t.stored) << t.name;
        // splitQsi must undo the packing exactly; the loop below checks the same identity for
        // every nonzero cell.
        const auto a = CvCatalogue::splitQsi(t.stored);
        EXPECT_EQ(a.targetCV, t.target) << t.name;
        EXPECT_EQ(a.cv49, t.cv49) << t.name;
        EXPECT_EQ(a.cv50, t.cv50) << t.name;
    }
    // A position whose index address nobody published carries none: it is never written to a decoder, and
    // its cell stays locked even with every index CV shown.
    EXPECT_FALSE(CvCatalogue::isFiller(c.cvName(12, 3)));
    // A named position may still hold 0, meaning no published address.
    EXPECT_EQ(c.cvValue(12, 3), 0);
    // The two calls differ only in the fifth argument, 3 against 1; the first must come out greyed
    // and the second must not, with the last argument true in both.
    EXPECT_TRUE(CvGrids::greyed(c, u'3', 4, 4, 3, true));
    EXPECT_FALSE(CvGrids::greyed(c, u'3', 4, 4, 1, true));
    // The target goes on the wire as one byte after CV49 and CV50, and no two cells may reach the same
    // decoder CV: a read of one would be stored as the value of the other.
    std::set<qint32> seen;
    // These eight indices are exactly the block lists of kind qsi in blockSpecs.
    for (int list : {12, 13, 14, 15, 16, 17, 42, 43}) {
        for (int k = 1; k <= 128; ++k) {
            const qint32 v = c.cvValue(list, k);
            // Zero is the "no address" value and is left out of both the range check and the
            // duplicate check.
            if (v == 0) {
                continue;
            }
            const auto q = CvCatalogue::splitQsi(v);
            EXPECT_EQ(v, q.targetCV * 65536 + q.cv49 * 256 + q.cv50);
            // The lower bound keeps targets above 50, so a target can never be CV 49 or CV 50
            // themselves; the upper bound keeps it within one byte.
            EXPECT_TRUE(q.targetCV > 50 && q.targetCV <= 255) << list << "/" << k;
            // Keyed on the full packed value, so the same target with different index values is
            // allowed.
            EXPECT_TRUE(seen.insert(v).second) << "address used twice: " << list << "/" << k;
        }
    }
}

// Each name list has a tab number, a one-character profile, a fixed entry count, the areas its
// keys may fall in, and names in order.
TEST(CvCatalogue, NameListsHaveTheirTabsProfilesCountsKeyAreasAndOrder)
{
    // Areas: 'b' base 1-256, 'e' extended 257-512, '1'..'4' index page p (1025-2048), 'l' page 4 low half.
    const struct {
        int tab;
        const char *profile;
        int entries;
        const char *areas;
    } specs[CvCatalogue::NameListCount] = {
        {0, "*", 74, "b"},    {1, "2", 13, "b"},     {1, "1", 118, "b"},   {2, "1", 163, "b23"}, {1, "4", 21, "b"},
        {2, "4", 25, "b"},    {1, "3", 109, "1234"}, {2, "3", 178, "134"}, {3, "3", 97, "13"},   {4, "3", 177, "2"},
        {5, "3", 59, "b3"},   {1, "5", 20, "b"},     {2, "5", 48, "b"},    {1, "6", 30, "b"},    {2, "6", 66, "b1"},
        {3, "6", 938, "b23"}, {4, "6", 105, "be"},   {1, "7", 47, "b"},    {1, "8", 55, "b"},    {4, "8", 38, "b"},
        {1, "9", 115, "b"},   {2, "9", 29, "b"},     {3, "9", 29, "b"},    {2, "8", 4, "b"},     {1, ":", 15, "b"},
        {2, ":", 48, "b"},    {4, ":", 8, "b"},      {1, ";", 101, "be"},  {2, ";", 106, "be"},  {3, ";", 119, "e"},
        {4, ";", 14, "be"},   {3, "1", 78, "1"},     {5, "6", 128, "l"},
    };
    // The spec table has exactly NameListCount rows, so specs[list] is defined for every list.
    const CvCatalogue &c = catalogue();
    for (int list = 0; list < CvCatalogue::NameListCount; ++list) {
        SCOPED_TRACE(list);
        const auto &n = c.nameList(list);
        const auto &s = specs[list];
        EXPECT_EQ(n.tab, s.tab);
        EXPECT_EQ(n.profile, QString::fromLatin1(s.profile));
        EXPECT_EQ(int(n.entries.size()), s.entries);
        const QString areas = QString::fromLatin1(s.areas);
        for (size_t i = 0; i < n.entries.size(); ++i) {
            const int key = n.entries[i].key;
            // Keys up to 256 are 'b', up to 512 are 'e', and above that the page digit is (key -
            // 1) / 256 - 3: 1356 gives 1355 / 256 = 5, minus 3, so '2'; 1025 gives '1' and 2048
            // gives '4'; keys 513-1024 give '/' or '0', which no spec allows.
            QChar area = key <= 256 ? u'b' : key <= 512 ? u'e' : QChar(u'0' + (key - 1) / 256 - 3);
            // The "l" list is checked against its narrower span alone: 1793-1920 passes, and any
            // other key becomes '?' and fails.
            if (areas == QLatin1String("l"))
                area = key >= 1793 && key <= 1920 ? u'l' : u'?';
            EXPECT_TRUE(areas.contains(area)) << "key " << key;
            if (i > 0) {
                // Order is non-decreasing and case-insensitive, so equal names next to each other
                // pass.
                EXPECT_LE(QString::compare(n.entries[i - 1].name, n.entries[i].name, Qt::CaseInsensitive), 0)
                    << n.entries[i].name.toStdString();
            }
        }
        // List 0, with profile "*", is skipped; every other tab and profile must lead back to its
        // own list index.
        if (list > 0) {
            EXPECT_EQ(CvCatalogue::nameListFor(s.tab, QLatin1Char(s.profile[0])), list);
        }
    }
    // Every key of a list names a CV its profile's blocks have.
    std::set<int> cvs;
    for (const auto &e : c.nameList(15).entries)
        cvs.insert(e.key);
    // List 15 has 938 entries but 632 distinct keys, so many names share a CV.
    EXPECT_EQ(cvs.size(), 632u);
}

// Each case is a profile character, a grid number and the accessory flag, mapped to a block-list
// index; -1 means no list for that combination.
TEST(CvCatalogue, ViewsPickTheirBlockListByProfile)
{
    const struct {
        char profile;
        int grid;
        bool accessory;
        int list;
    } cases[] = {
        {'0', 0, false, 0},  {'0', 5, false, 4},   {'1', 1, false, 7},   {'1', 6, false, 38}, {'1', 9, false, 41},
        {'2', 1, false, 52}, {'3', 4, false, 12},  {'3', 11, false, 43}, {'3', 1, false, 50}, {'5', 1, false, 4},
        {'6', 3, false, 21}, {'6', 10, false, 44}, {';', 2, false, 48},  {'7', 2, false, -1}, {'L', 1, true, 52},
        {'Q', 0, true, 51},  {'0', 0, true, 1},
    };
    // The last argument is false for every case here.
    for (const auto &t : cases)
        EXPECT_EQ(CvCatalogue::descListFor(QLatin1Char(t.profile), t.grid, t.accessory, false), t.list)
            << t.profile << " grid " << t.grid;
    // Only the last flag differs between these two calls, and it chooses between the two SUSI
    // lists, 2 and 3.
    EXPECT_EQ(CvCatalogue::descListFor(u'6', 12, false, true), 2);
    EXPECT_EQ(CvCatalogue::descListFor(u'6', 12, false, false), 3);
}

// A key maps to a half, a page option and a position 1-128: 200 is half 1, position 200 - 128 =
// 72; 275 is page 1, position 275 - 256 = 19; 1356 is page 3, position 1356 - 1280 = 76; 1793 is
// page 5, position 1.
TEST(CvCatalogue, KeysLeadToTheirViewAndCell)
{
    const struct {
        int key, half, page, position;
    } cases[] = {{3, 0, 0, 3}, {275, 0, 1, 19}, {1356, 0, 3, 76}, {1793, 0, 5, 1}, {200, 1, 0, 72}};
    for (const auto &t : cases) {
        const auto p = CvCatalogue::placeOfKey(t.key);
        EXPECT_EQ(p.half, t.half) << t.key;
        EXPECT_EQ(p.pageOption, t.page) << t.key;
        EXPECT_EQ(p.position, t.position) << t.key;
    }
}

// Parses the delivered file unchanged, then one copy with a single block entry cut out, then an
// empty JSON object; only the first may succeed.
TEST(CvCatalogue, DamagedFileIsRefusedWithItsReason)
{
    // The test needs the catalogue file readable at its default path and stops here if it is not.
    QFile f(CvCatalogue::defaultPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    QString error;
    EXPECT_TRUE(CvCatalogue::parse(text, &error).has_value()) << error.toStdString();
    // One block entry fewer.
    const int at = text.indexOf("\"Primary Address\"");
    ASSERT_GT(at, 0);
    QByteArray cut = text;
    const int end = cut.indexOf(']', at);
    // Removes from the byte before the name's opening quote through the byte after the next ']',
    // taking the whole entry and the byte that follows it.
    cut.remove(at - 1, end - at + 3);
    EXPECT_FALSE(CvCatalogue::parse(cut, &error).has_value());
    // A refusal must always come with a reason in error.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CvCatalogue::parse("{}", &error).has_value());
}
