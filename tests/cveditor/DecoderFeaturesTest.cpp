// The decoder feature pages' arithmetic and edits of the working copy: speed steps, the speed-table curves,
// keys and mouse, the function bits, the SUSI ranges, the Light-It map, defaults and reset command.
#include "cveditor/DecoderFeatures.h"

#include <QtGlobal>

#include <gtest/gtest.h>

using namespace features;

namespace {

CvEditSession decoderFeaturesSession()
{
    // An all-underscore flag string lets marks() start at "__", so each test sees exactly which
    // marks an edit sets.
    CvEditSession s;
    s.EditItem = clsItem::blankTemplate();
    s.EditItem.setItemType(clsItem::TypeLoco);
    s.EditItem.setItemFlags(QStringLiteral("__________"));
    return s;
}

// Positions 1 and 2 of the flag string are the E (edited) and P (to program) marks.
QString marks(const CvEditSession &s) { return s.EditItem.ItemFlags().mid(1, 2); }

template <size_t N>
std::array<int, N> ints(std::initializer_list<int> v)
{
    // Values past those given stay zero, so short lists pad the array.
    std::array<int, N> a{};
    std::copy(v.begin(), v.end(), a.begin());
    return a;
}

} // namespace

TEST(DecoderFeatures, ThreeStepMidPoints)
{
    struct Case {
        int start, high, linear, log, exp;
    } cases[] = {{0, 255, 127, 240, 16},    {20, 200, 110, 157, 63},   {10, 255, 132, 215, 50},
                 {100, 120, 110, 110, 110}, {200, 100, 150, 159, 141}, {0, 0, 0, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "-" << c.high);
        // The linear mid point is the truncated average, for example (0 + 255) / 2 = 127.5 gives
        // 127. Log lies above linear and Exp below it in every case with different ends, rising or
        // falling, as in 200-100 giving 159, 150 and 141.
        EXPECT_EQ(threeStepMid(Curve::Linear, c.start, c.high), c.linear);
        EXPECT_EQ(threeStepMid(Curve::Log, c.start, c.high), c.log);
        EXPECT_EQ(threeStepMid(Curve::Exp, c.start, c.high), c.exp);
    }
}

TEST(DecoderFeatures, FullTableCurves)
{
    // Step k of the linear curve is 255 * k / 27 truncated: k = 2 gives 18.9, so 18. The last step
    // lands exactly on the top value.
    EXPECT_EQ(fullCurve(Curve::Linear, 0, 255),
              (ints<28>({0,   9,   18,  28,  37,  47,  56,  66,  75,  85,  94,  103, 113, 122,
                         132, 141, 151, 160, 170, 179, 188, 198, 207, 217, 226, 236, 245, 255})));
    EXPECT_EQ(fullCurve(Curve::Log, 0, 255),
              (ints<28>({0,   48,  87,  118, 144, 165, 182, 195, 207, 216, 223, 229, 234, 238,
                         242, 244, 246, 248, 250, 251, 252, 253, 253, 254, 254, 254, 255, 255})));
    EXPECT_EQ(fullCurve(Curve::Exp, 0, 255), (ints<28>({0,  1,  2,  2,  2,  3,  3,  4,  5,  6,   8,   10,  12,  14,
                                                        18, 22, 27, 33, 40, 49, 61, 74, 91, 112, 138, 169, 208, 255})));
    EXPECT_EQ(fullCurve(Curve::Exp, 20, 255),
              (ints<28>({20, 22, 24, 27, 29,  32,  35,  39,  43,  47,  51,  56,  62,  68,
                         75, 82, 90, 99, 109, 120, 132, 145, 159, 175, 192, 211, 232, 255})));
    // A falling line rounds each step toward its start.
    const auto down = fullCurve(Curve::Linear, 200, 20);
    // Each step is 180 / 27, about 6.67, below the previous one, with the fraction dropped toward
    // 200. So step 1 is 193.3, shown as 194, and step 2 is 186.7, shown as 187.
    EXPECT_EQ((std::array<int, 5>{down[0], down[1], down[2], down[3], down[4]}),
              (std::array<int, 5>{200, 194, 187, 180, 174}));
    EXPECT_EQ((std::array<int, 3>{down[25], down[26], down[27]}), (std::array<int, 3>{34, 27, 20}));
}

TEST(DecoderFeatures, FullTableFromThreeStep)
{
    // The mid value 100 sits at index 13. The first segment climbs (100 - 10) / 13, about 6.9 per
    // step, so index 1 is 16.9, shown as 16. The second climbs (200 - 100) / 14, about 7.1, so
    // index 14 is 107.
    EXPECT_EQ(fullFromThreeStep(10, 100, 200, 13),
              (ints<28>({10,  16,  23,  30,  37,  44,  51,  58,  65,  72,  79,  86,  93,  100,
                         107, 114, 121, 128, 135, 142, 150, 157, 164, 171, 178, 185, 192, 200})));
    // A mid point at either end leaves one segment empty.
    EXPECT_EQ(fullFromThreeStep(0, 50, 255, 1)[1], 50);
    EXPECT_EQ(fullFromThreeStep(0, 50, 255, 26)[26], 50);
    EXPECT_EQ(fullFromThreeStep(0, 50, 255, 26)[27], 255);
}

TEST(DecoderFeatures, MidStepFromCv25)
{
    // CV25 values 128 and 153 give steps 1 and 26, the value minus 127. The neighbours 127 and 154
    // and the value 0 fall back to step 13.
    const std::pair<int, int> cases[] = {{128, 1}, {153, 26}, {154, 13}, {127, 13}, {0, 13}};
    for (auto [cv25, step] : cases)
        EXPECT_EQ(midStep(quint8(cv25)), step) << cv25;
}

TEST(DecoderFeatures, SliderKeysAndMouse)
{
    struct Case {
        int value, key, expected;
    } cases[] = {{239, Qt::Key_PageUp, 255}, {240, Qt::Key_PageUp, 255}, {238, Qt::Key_PageUp, 254},
                 {16, Qt::Key_PageDown, 0},  {17, Qt::Key_PageDown, 1},  {255, Qt::Key_Up, 255},
                 {0, Qt::Key_Down, 0},       {100, Qt::Key_Up, 101},     {100, Qt::Key_Down, 99},
                 {100, Qt::Key_Home, 0},     {100, Qt::Key_End, 255},    {100, Qt::Key_Escape, 42},
                 {100, Qt::Key_A, 100}};
    for (const Case &c : cases)
        EXPECT_EQ(sliderKey(c.value, c.key, 42), c.expected) << c.value << " key " << c.key;

    struct Drop {
        double y;
        int value, top;
    } drops[] = {{1000, 143, 1105}, {216, 255, 321}, {217, 254, 322}, {100, 255, 315}, {2500, 0, 2100}};
    for (const Drop &d : drops) {
        EXPECT_EQ(sliderRelease(d.y).value, d.value) << d.y;
        EXPECT_EQ(sliderRelease(d.y).top, d.top) << d.y;
    }
}

TEST(DecoderFeatures, SpeedStepOptions)
{
    // 28 steps on a 128-step item whose CV29 already has bit 1: CV29 untouched, yet "EP".
    CvEditSession s = decoderFeaturesSession();
    s.EditItem.setSpeedSteps(128);
    s.EditItem.setMainCV(28, 0x06);
    // Bit 1 of CV29 (0x06) is already set, so only the stored step count changes. Cell 29 keeps
    // colour 0, yet both E and P are set.
    EXPECT_TRUE(chooseSpeedSteps(s, 28));
    EXPECT_EQ(s.EditItem.SpeedSteps(), 28);
    EXPECT_EQ(s.EditItem.MainCV(28), 0x06);
    EXPECT_EQ(s.grids.colour(0, 29), 0u);
    EXPECT_EQ(marks(s), QStringLiteral("EP"));

    // 14 steps clears bit 1; a selected cell becomes selected and changed.
    s = decoderFeaturesSession();
    s.EditItem.setSpeedSteps(28);
    s.EditItem.setMainCV(28, 0x26);
    s.grids.setColour(0, 29, CvGrids::Selected);
    EXPECT_TRUE(chooseSpeedSteps(s, 14));
    // 0x26 with bit 1 cleared is 0x24.
    EXPECT_EQ(s.EditItem.MainCV(28), 0x24);
    EXPECT_EQ(s.grids.colour(0, 29), quint32(CvGrids::ChangedSelected));
    EXPECT_EQ(shownSpeedSteps(s.EditItem), 14);

    // 128 steps leaves CV29 and marks only "E"; the option in force changes nothing.
    s = decoderFeaturesSession();
    s.EditItem.setMainCV(28, 0x02);
    EXPECT_TRUE(chooseSpeedSteps(s, 128));
    EXPECT_EQ(s.EditItem.MainCV(28), 0x02);
    EXPECT_EQ(marks(s), QStringLiteral("E_"));
    EXPECT_EQ(shownSpeedSteps(s.EditItem), 128);
    s = decoderFeaturesSession();
    // The blank template already has the 28-step option, so choosing it again returns false and
    // marks nothing.
    EXPECT_FALSE(chooseSpeedSteps(s, 28));
    EXPECT_FALSE(s.bCVsChanged);
}

TEST(DecoderFeatures, ByteBoxesAndAdjustments)
{
    struct Case {
        const char *text;
        int value; // -1: refused
    } cases[] = {{"", 0}, {"7", 7}, {"1234", 234}, {"256", -1}, {"abc", -1}, {"255", 255}};
    for (const Case &c : cases)
        EXPECT_EQ(byteBoxValue(QString::fromLatin1(c.text)).value_or(-1), c.value) << c.text;

    CvEditSession s = decoderFeaturesSession();
    EXPECT_TRUE(setSpeedAdjust(s, 7, 5));
    EXPECT_EQ(s.EditItem.MainCV(94), 5);
    EXPECT_EQ(s.grids.colour(0, 95), quint32(CvGrids::Changed));
    CvEditSession same = decoderFeaturesSession();
    // Writing the value already stored returns false and leaves the session unedited.
    EXPECT_FALSE(setSpeedAdjust(same, 0, same.EditItem.MainCV(2)));
    EXPECT_FALSE(same.bCVsChanged);
}

TEST(DecoderFeatures, SpeedTableSaveWritesOnlyChangedCVs)
{
    CvEditSession s = decoderFeaturesSession();
    s.EditItem.setMainCV(1, 10);
    s.EditItem.setMainCV(5, 100);
    s.EditItem.setMainCV(4, 200);
    // Start, mid and high go to CV2, CV6 and CV5 (indices 1, 5, 4). Passing the stored values
    // changes nothing and returns false.
    EXPECT_FALSE(saveThreeStep(s, {10, 100, 200}));
    EXPECT_FALSE(s.bCVsChanged);
    EXPECT_TRUE(saveThreeStep(s, {0, 100, 0}));
    EXPECT_EQ(s.EditItem.MainCV(1), 0);
    EXPECT_EQ(s.EditItem.MainCV(4), 0);
    EXPECT_EQ(s.grids.colour(0, 6), 0u);
    // Only the CVs whose value differs are written and coloured: CV6's mid value 100 was
    // unchanged, so its cell stays uncoloured.
    EXPECT_EQ(s.grids.colour(0, 5), quint32(CvGrids::Changed));
    EXPECT_EQ(marks(s), QStringLiteral("EP"));

    // The 28-entry table lives at CV67 to CV94 (indices 66 to 93). Copying it and changing only
    // the last entry checks that one cell alone turns Changed.
    std::array<quint8, 28> table{};
    for (int k = 0; k < 28; ++k)
        table[size_t(k)] = s.EditItem.MainCV(66 + k);
    table[27] = 255;
    EXPECT_TRUE(saveFullTable(s, table));
    EXPECT_EQ(s.EditItem.MainCV(93), 255);
    EXPECT_EQ(s.grids.colour(0, 94), quint32(CvGrids::Changed));
    EXPECT_EQ(s.grids.colour(0, 93), 0u);
}

TEST(DecoderFeatures, FunctionBits)
{
    struct Case {
        int index;
        bool consist;
        int cv, mask;
    } cases[] = {{1, false, 14, 0x02}, {10, true, 22, 0x04}, {0, true, 22, 0x01},
                 {2, false, 13, 0x01}, {9, true, 21, 0x80},  {13, false, 14, 0x20}};
    for (const Case &c : cases) {
        const BitRef b = functionGroupBit(c.index, c.consist);
        EXPECT_EQ(b.cv, c.cv) << c.index;
        EXPECT_EQ(b.mask, c.mask) << c.index;
    }
    EXPECT_EQ(firstOutput(4), 0);
    EXPECT_EQ(firstOutput(5), 3);
    EXPECT_EQ(firstOutput(13), 6);
    // Mapping bits exist only for outputs from a function's firstOutput onward, so output 2 for
    // index 5 (first output 3) gives mask 0.
    EXPECT_EQ(mappingBit(13, 13).mask, 0x80);
    EXPECT_EQ(mappingBit(5, 2).mask, 0); // outside F4's outputs

    // F2, output 4: CV 36 = 8; twice restores the value but leaves the cell "changed".
    CvEditSession s = decoderFeaturesSession();
    s.grids.setColour(0, 36, CvGrids::Selected);
    toggleBit(s, mappingBit(3, 3));
    EXPECT_EQ(s.EditItem.MainCV(35), 8);
    EXPECT_EQ(s.grids.colour(0, 36), quint32(CvGrids::ChangedSelected));
    toggleBit(s, mappingBit(3, 3));
    EXPECT_EQ(s.EditItem.MainCV(35), 0);
    // The second toggle restores CV36 to 0 but leaves the cell Changed, now without its selection.
    EXPECT_EQ(s.grids.colour(0, 36), quint32(CvGrids::Changed));
    EXPECT_EQ(marks(s), QStringLiteral("EP"));

    // The tutorial's reset: the map zero, the cells unmarked, the item unedited.
    s.EditItem.setMainCV(45, 9);
    s.grids.setColour(0, 40, CvGrids::ChangedSelected);
    clearFunctionMap(s);
    EXPECT_EQ(s.EditItem.MainCV(45), 0);
    EXPECT_EQ(s.grids.colour(0, 36), quint32(CvGrids::Normal));
    // The reset zeroes the map and removes only the changed bit, so cell 40 goes from
    // ChangedSelected to Selected. It also clears bCVsChanged and both marks.
    EXPECT_EQ(s.grids.colour(0, 40), quint32(CvGrids::Selected));
    EXPECT_FALSE(s.bCVsChanged);
    EXPECT_EQ(marks(s), QStringLiteral("__"));
}

TEST(DecoderFeatures, SusiRangesAndCVs)
{
    const std::pair<int, int> ranges[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {7, 2}};
    // CV897 values 0 and 1 give range 0 and 2 gives range 1. Values from 3 up give range 2.
    for (auto [cv897, r] : ranges)
        EXPECT_EQ(susiRange(quint8(cv897)), r) << cv897;
    EXPECT_EQ(susiCV(1, 1, 0), 942);
    EXPECT_EQ(susiCV(0, 1, 0), 942);
    EXPECT_EQ(susiCV(2, 1, 15), 973);
    EXPECT_EQ(susiCV(3, 2, 0), 980);
    EXPECT_EQ(susiCV(4, 0, 0), 901);

    CvEditSession s = decoderFeaturesSession();
    selectSusiRange(s, 1);
    // Selecting a range writes CV897 (SusiCV index 0) without counting as an edit.
    EXPECT_EQ(s.EditItem.SusiCV(0), 2);
    EXPECT_FALSE(s.bCVsChanged);
    EXPECT_TRUE(setSusiValue(s, 942, 7));
    // SusiCV indices count from CV897, so CV942 is index 45.
    EXPECT_EQ(s.EditItem.SusiCV(942 - 897), 7);
    EXPECT_EQ(s.grids.colour(CvGrids::SusiGrid, 46), quint32(CvGrids::Changed)); // column 5, row 7
    EXPECT_EQ(marks(s), QStringLiteral("EP"));
    CvEditSession same = decoderFeaturesSession();
    EXPECT_FALSE(setSusiValue(same, 973, 0));
    EXPECT_FALSE(same.bCVsChanged);
}

TEST(DecoderFeatures, LightItModesEffectsAndBrightness)
{
    CvEditSession s = decoderFeaturesSession();
    s.EditItem.setHiddenCV(120, 1);
    // Hidden CV 120 already holds 1, the slot for option 0, so choosing option 0 changes nothing.
    EXPECT_FALSE(chooseLiteMode(s, 0));
    EXPECT_FALSE(s.bCVsChanged);
    EXPECT_TRUE(chooseLiteMode(s, 2));
    // Option 2 is stored as slot 4, and liteModeOption maps slot 4 back to option 2. Only E is
    // marked, not P.
    EXPECT_EQ(s.EditItem.HiddenCV(120), 4);
    EXPECT_EQ(marks(s), QStringLiteral("E_"));
    const std::pair<int, int> options[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}};
    for (auto [slot, option] : options)
        EXPECT_EQ(liteModeOption(quint8(slot)), option) << slot;

    // The same effect again still counts as a change.
    s = decoderFeaturesSession();
    s.EditItem.setMainCV(136, 1);
    chooseLiteEffect(s, 0, 1);
    // Grid 1 cells are CV number minus 128, so MainCV index 136 (CV137) is cell 9. The same value
    // still marks it changed.
    EXPECT_EQ(s.grids.colour(1, 9), quint32(CvGrids::Changed));
    EXPECT_EQ(marks(s), QStringLiteral("EP"));
    chooseLiteEffect(s, 5, 28);
    EXPECT_EQ(s.EditItem.MainCV(133), 28);

    s = decoderFeaturesSession();
    EXPECT_TRUE(setLiteBrightness(s, 2, 5));
    EXPECT_EQ(s.EditItem.MainCV(141), 5);
    // Setting the brightness already stored returns false.
    EXPECT_FALSE(setLiteBrightness(s, 2, 5));
}

TEST(DecoderFeatures, LightItDefaultsAndAspectMap)
{
    CvEditSession s = decoderFeaturesSession();
    s.EditItem.setItemType(clsItem::TypeAccessory);
    s.EditItem.setMainCV(248, 9);
    features::setLightItDefaults(s);
    const clsItem &e = s.EditItem;
    EXPECT_EQ(e.HiddenCV(113), 1);
    EXPECT_EQ(e.HiddenCV(120), 1);
    EXPECT_EQ(e.profile(), QChar(u'L'));
    EXPECT_EQ(e.HiddenCV(0), 3);
    EXPECT_EQ(e.MainCV(142), 3);
    EXPECT_EQ(e.MainCV(0), 3);
    EXPECT_EQ((std::array<int, 3>{e.MainCV(131), e.MainCV(132), e.MainCV(133)}), (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ((std::array<int, 3>{e.MainCV(136), e.MainCV(137), e.MainCV(138)}), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(e.MainCV(141), 255);
    EXPECT_EQ(e.MainCV(159), 15);
    EXPECT_EQ(e.MainCV(160), 30);
    EXPECT_EQ(e.MainCV(161), 31);
    EXPECT_EQ(e.MainCV(248), 0);
    EXPECT_EQ(marks(s), QStringLiteral("EP"));
    // CV249 (index 248) is zeroed, but cell 121 of grid 1 stays uncoloured.
    EXPECT_EQ(s.grids.colour(1, 121), 0u); // CV 249: cleared, its cell not repainted

    // Move Down on aspect 0 swaps Red and Yellow and marks all sixteen map cells.
    for (int cv = 145; cv <= 160; ++cv)
        s.grids.setColour(1, cv - 128, CvGrids::Normal);
    EXPECT_TRUE(moveAspect(s, 0, true));
    // Swapping aspect 0 with the one below exchanges CV145 and CV146 (indices 144 and 145), which
    // held 0 and 1.
    EXPECT_EQ(e.MainCV(144), 1);
    EXPECT_EQ(e.MainCV(145), 0);
    for (int cv = 145; cv <= 160; ++cv)
        EXPECT_EQ(s.grids.colour(1, cv - 128), quint32(CvGrids::Changed)) << cv;
    // The last aspect cannot move down and the first cannot move up, so both calls return false.
    EXPECT_FALSE(moveAspect(s, 15, true));
    EXPECT_FALSE(moveAspect(s, 0, false));

    const std::pair<int, int> rows[] = {{0, 0}, {15, 15}, {30, 16}, {31, 17}, {20, 6}};
    for (auto [code, row] : rows)
        EXPECT_EQ(appearanceRow(code).value_or(-1), row) << code;
    // Code 32 has no appearance row, so no value is returned.
    EXPECT_FALSE(appearanceRow(32));
}

TEST(DecoderFeatures, LightItResetCommandBytes)
{
    // The argument selects between two fixed frames. Comparing their spaced hex forms shows any
    // differing byte directly.
    EXPECT_EQ(lightItResetCommand(true).toHex(' '), QByteArray("06 21 ae 00 03 00 80 aa"));
    EXPECT_EQ(lightItResetCommand(false).toHex(' '), QByteArray("07 21 95 08 03 ec 7f aa 3a"));
}
