/*
 * Turns the feature pages' user actions into changes of the session's working copy and of its grid
 * cell colours. Most stores go through storeMainCV, which marks the CV's cell in grid 0 or 1 and
 * flags the session edited. A few steps write the item directly, so that no cell is marked. Pure
 * helpers compute page values: step modes, slider keys and positions, speed-table curves, function
 * mapping bits, SUSI CV numbers and Light-It appearance rows. Most functions that return bool give
 * false when the working copy kept its value.
 */
#include "cveditor/DecoderFeatures.h"

#include "cveditor/ProgramCommands.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace features {

namespace {

// CVs 1-128 lie in grid 0, and CVs 129-256 lie in grid 1 at cv - 128. Example: CV 140 is grid 1,
// position 12.
int gridOf(int cv) { return cv <= 128 ? 0 : 1; }
int posOf(int cv) { return cv <= 128 ? cv : cv - 128; }

// The nearest whole number, an exact half going to the even neighbour.
int nearest(double x) { return int(std::nearbyint(x)); }

} // namespace

void markCell(CvEditSession &s, int grid, int k)
{
    const bool selected = s.grids.colour(grid, k) == CvGrids::Selected;
    s.grids.setColour(grid, k, selected ? CvGrids::ChangedSelected : CvGrids::Changed);
}

void storeMainCV(CvEditSession &s, int cv, quint8 value)
{
    markCell(s, gridOf(cv), posOf(cv));
    // CV numbers are 1-based and the item's main slots are 0-based.
    s.EditItem.setMainCV(cv - 1, value);
    s.markEdited(true);
}

std::optional<int> byteBoxValue(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Example: "1234" keeps "234" and gives 234, while "999" gives nothing.
    const int v = text.right(3).toInt(&ok);
    if (!ok || v < 0 || v > 255)
        return std::nullopt;
    return v;
}

// ---- speed ----

int midStep(quint8 cv25) { return cv25 >= 128 && cv25 <= 153 ? cv25 - 127 : 13; }

int shownSpeedSteps(const clsItem &item)
{
    if (item.SpeedSteps() == 128)
        return 128;
    // Slot 28 is CV29: bit 0x02 set shows 28 steps, clear shows 14.
    return item.MainCV(28) & 0x02 ? 28 : 14;
}

bool chooseSpeedSteps(CvEditSession &s, int steps)
{
    clsItem &e = s.EditItem;
    if (e.SpeedSteps() == steps)
        return false;
    e.setSpeedSteps(qint16(steps));
    // The 128-step mode leaves CV29 untouched and calls markEdited with false instead of true.
    if (steps == 128) {
        s.markEdited(false);
        return true;
    }
    const quint8 old = e.MainCV(28);
    // Example: CV29 = 0x04 with 28 steps gives 0x06, and 14 steps from 0x06 gives 0x04. The CV is
    // stored and marked only when the bit actually flips.
    const quint8 now = steps == 28 ? quint8(old | 0x02) : quint8(old & ~0x02);
    if (now != old)
        storeMainCV(s, 29, now);
    s.markEdited(true);
    return true;
}

bool setSpeedAdjust(CvEditSession &s, int box, quint8 value)
{
    // box indexes kSpeedAdjustCVs, so box 4 is CV25.
    const int cv = kSpeedAdjustCVs[box];
    if (s.EditItem.MainCV(cv - 1) == value)
        return false;
    storeMainCV(s, cv, value);
    return true;
}

// ---- speed tables ----

int sliderKey(int value, int key, quint8 workingValue)
{
    switch (key) {
    case Qt::Key_Escape:
        return workingValue;
    case Qt::Key_Up:
        // Up and Down step by one and PageUp and PageDown by 16, all clamped to 0-255. PageUp from
        // 240 or more gives 255; PageDown from 16 or less gives 0.
        return value >= 255 ? 255 : value + 1;
    case Qt::Key_Down:
        return value <= 0 ? 0 : value - 1;
    case Qt::Key_PageUp:
        return value >= 240 ? 255 : value + 16;
    case Qt::Key_PageDown:
        return value <= 16 ? 0 : value - 16;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return 255;
    default:
        return value;
    }
}

Release sliderRelease(double y)
{
    // The track runs from 210 to 1995 twips at seven per unit, so y 210 gives 255 and y 1995 gives
    // 0. Example: y 1000 gives 255 - 790 / 7 = 143, with the cursor top at 1105.
    const int r = std::clamp(nearest(y), 210, 1995);
    return {255 - (r - 210) / 7, r + 105};
}

int threeStepMid(Curve c, int start, int high)
{
    // A zero start is taken as 1 so that the ratio high / d stays finite.
    const double d = start == 0 ? 1.0 : double(start);
    switch (c) {
    case Curve::Linear:
        // Example with start 4 and high 255: Linear gives 129, Exp gives the geometric mean sqrt(4
        // * 255) rounded to 32, and Log gives 255 - 4 * (sqrt(63.75) - 1) rounded to 227.
        return (start + high) / 2;
    case Curve::Log:
        return nearest(high - d * (std::sqrt(high / d) - 1.0));
    case Curve::Exp:
        return nearest(d * std::sqrt(high / d));
    }
    return start;
}

std::array<int, 28> fullCurve(Curve c, int start, int top)
{
    std::array<int, 28> v{};
    v[0] = start;
    v[27] = top;
    const double d = start == 0 ? 1.0 : double(start);
    // r is the per-step ratio from d to top over 27 steps. Exp therefore reaches top at step 27,
    // and Log is Exp mirrored from the top end.
    const double r = std::pow(top / d, 1.0 / 27.0);
    for (int k = 1; k <= 26; ++k) {
        switch (c) {
        case Curve::Linear:
            // Integer steps truncate. Example: start 0 and top 255 give 9 at k = 1.
            v[size_t(k)] = start + ((top - start) * k) / 27;
            break;
        case Curve::Log:
            v[size_t(k)] = nearest(top - d * (std::pow(r, 27 - k) - 1.0));
            break;
        case Curve::Exp:
            v[size_t(k)] = nearest(d * std::pow(r, k));
            break;
        }
    }
    return v;
}

std::array<int, 28> fullFromThreeStep(int vStart, int vMid, int vHigh, int mid)
{
    std::array<int, 28> v{};
    // Two straight segments meet at slider mid, which must lie within 1-26; midStep always gives a
    // value in that range. Example: vStart 0, vMid 130, vHigh 255 and mid 13 give 10 at slider 1
    // and 130 + 125 / 14 = 138 at slider 14.
    v[0] = vStart;
    v[size_t(mid)] = vMid;
    v[27] = vHigh;
    for (int k = 1; k <= mid - 1; ++k)
        v[size_t(k)] = vStart + ((vMid - vStart) * k) / mid;
    for (int k = 1; k <= 26 - mid; ++k)
        v[size_t(mid + k)] = vMid + ((vHigh - vMid) * k) / (27 - mid);
    return v;
}

bool saveThreeStep(CvEditSession &s, const std::array<quint8, 3> &sliders)
{
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        // kThreeStepCVs orders the sliders as CV2, CV6, CV5. Only CVs that differ are stored and
        // marked.
        const int cv = kThreeStepCVs[i];
        if (s.EditItem.MainCV(cv - 1) != sliders[size_t(i)]) {
            storeMainCV(s, cv, sliders[size_t(i)]);
            any = true;
        }
    }
    return any;
}

bool saveFullTable(CvEditSession &s, const std::array<quint8, 28> &sliders)
{
    bool any = false;
    for (int k = 0; k < 28; ++k) {
        // Slider k is CV 67 + k, held in slot 66 + k.
        if (s.EditItem.MainCV(66 + k) != sliders[size_t(k)]) {
            storeMainCV(s, 67 + k, sliders[size_t(k)]);
            any = true;
        }
    }
    return any;
}

// ---- function mapping ----

int firstOutput(int function) { return function <= 4 ? 0 : function <= 9 ? 3 : 6; }

BitRef functionGroupBit(int index, bool consist)
{
    // Both rows use a pair of CVs. Indices 0-1 and 10 upward are bits of the upper CV; indices 2-9
    // are bits 0-7 of the lower CV. Example: consist index 5 gives CV21 mask 0x08, and index 10
    // gives CV22 mask 0x04.
    const int low = consist ? 21 : 13;
    if (index <= 1)
        return {low + 1, quint8(1 << index)};
    if (index <= 9)
        return {low, quint8(1 << (index - 2))};
    return {low + 1, quint8(1 << (index - 8))};
}

BitRef mappingBit(int function, int box)
{
    // Example: function 6, box 4 has first output 3, so it gives CV39 mask 0x02.
    const int k = box - firstOutput(function);
    // Outside the row this returns mask 0 with a CV kept in 33-46, and toggleBit ignores a zero
    // mask.
    if (function < 0 || function > 13 || k < 0 || k > 7)
        return {33 + std::clamp(function, 0, 13), 0};
    return {33 + function, quint8(1 << k)};
}

void toggleBit(CvEditSession &s, BitRef bit)
{
    if (bit.mask == 0)
        return;
    storeMainCV(s, bit.cv, quint8(s.EditItem.MainCV(bit.cv - 1) ^ bit.mask));
}

void clearFunctionMap(CvEditSession &s)
{
    // CVs 33-46 sit in grid 0 at positions equal to their numbers. They are written directly, so
    // the cells lose Changed instead of gaining it, and ChangedSelected keeps only its selection.
    for (int cv = 33; cv <= 46; ++cv) {
        s.EditItem.setMainCV(cv - 1, 0);
        const quint32 c = s.grids.colour(0, cv);
        s.grids.setColour(0, cv, c == CvGrids::ChangedSelected ? CvGrids::Selected : CvGrids::Normal);
    }
    // Clears the session's changed flag and sets flag characters 2 and 3 to '_'.
    s.bCVsChanged = false;
    s.EditItem.setFlagAt(2, u'_');
    s.EditItem.setFlagAt(3, u'_');
}

// ---- SUSI ----

int susiRange(quint8 cv897)
{
    // Uses the low two bits of CV897: 0 and 1 give range 0, 2 gives range 1 and 3 gives range 2.
    const int v = cv897 & 3;
    return v > 0 ? v - 1 : 0;
}

int susiCV(int frame, int range, int k)
{
    // Each range spans 40 CVs, and frames 0 and 1 share the default formula. Example: range 1,
    // frame 0, box 3 gives 902 + 40 + 3 = 945.
    const int base = 40 * range;
    switch (frame) {
    case 2:
        return 918 + base + k;
    case 3:
        return 900 + base;
    case 4:
        return 901 + base;
    default:
        return 902 + base + k;
    }
}

// SUSI storage slot 0 is CV 897.
quint8 susiValue(const clsItem &item, int cv) { return item.SusiCV(cv - 897); }

void selectSusiRange(CvEditSession &s, int range) { s.EditItem.setSusiCV(0, quint8(range + 1)); }

bool setSusiValue(CvEditSession &s, int cv, quint8 value)
{
    if (susiValue(s.EditItem, cv) == value)
        return false;
    // The SUSI grid position is cv - 896, which matches firstCV 897 at position 1.
    markCell(s, CvGrids::SusiGrid, cv - 896);
    s.EditItem.setSusiCV(cv - 897, value);
    s.markEdited(true);
    return true;
}

// ---- Light-It ----

std::optional<int> appearanceRow(int code)
{
    if (code < 0 || code > 31)
        return std::nullopt;
    // Codes 30 and 31 map to rows 16 and 17, the last two entries of kAppearances.
    return code <= 15 ? code : code - 14;
}

int liteModeOption(quint8 slot120) { return slot120 == 2 ? 1 : slot120 > 1 ? 2 : 0; }

bool chooseLiteMode(CvEditSession &s, int option)
{
    const quint8 old = s.EditItem.HiddenCV(120);
    // Option 0 stores 1, option 1 stores 2 and option 2 stores 4, and liteModeOption reads each
    // back as the same option. The slot is written before the comparison.
    const quint8 now = option == 0 ? 1 : quint8(2 * option);
    s.EditItem.setHiddenCV(120, now);
    if (now == old)
        return false;
    s.markEdited(false);
    return true;
}

void chooseLiteEffect(CvEditSession &s, int index, int value)
{
    // Effects 0-2 are CV137-139, and function keys 3-5 are CV132-134.
    const int cv = index < 3 ? 137 + index : 129 + index;
    storeMainCV(s, cv, quint8(value));
}

bool setLiteBrightness(CvEditSession &s, int index, quint8 value)
{
    // Index 0 is CV140.
    const int cv = 140 + index;
    if (s.EditItem.MainCV(cv - 1) == value)
        return false;
    storeMainCV(s, cv, value);
    return true;
}

bool moveAspect(CvEditSession &s, int row, bool down)
{
    const int other = down ? row + 1 : row - 1;
    if (row < 0 || row > 15 || other < 0 || other > 15)
        return false;
    // The map's rows carry the code of the appearance they show.
    std::array<quint8, 16> data{};
    for (int n = 0; n < 16; ++n) {
        // Slots 144-159 are CVs 145-160. A code that has a row is rewritten from kAppearances; any
        // other value is kept as stored.
        const quint8 v = s.EditItem.MainCV(144 + n);
        const std::optional<int> r = appearanceRow(v);
        data[size_t(n)] = r ? quint8(kAppearances[*r].code) : v;
    }
    std::swap(data[size_t(row)], data[size_t(other)]);
    // All 16 CVs are stored, so every cell of the map is marked, even where the value did not
    // move.
    for (int n = 0; n < 16; ++n)
        storeMainCV(s, 145 + n, data[size_t(n)]);
    return true;
}

void setLightItDefaults(CvEditSession &s)
{
    clsItem &e = s.EditItem;
    // Hidden slots and flag 6 are written directly, without marking any cell.
    e.setHiddenCV(113, 1);
    e.setFlagAt(6, u'L');
    e.setHiddenCV(120, 1);
    e.setHiddenCV(0, 3);
    e.setHiddenCV(8, 0);
    struct Set {
        int cv;
        quint8 value;
    };
    const Set set[] = {{143, 3}, {144, 0}, {132, 0},   {133, 1},   {134, 2},  {137, 1},
                       {138, 1}, {139, 1}, {140, 255}, {141, 255}, {142, 255}};
    for (const Set &x : set)
        storeMainCV(s, x.cv, x.value);
    // Writes all 18 appearance codes to CVs 145-162.
    for (int n = 0; n < 18; ++n)
        storeMainCV(s, 145 + n, quint8(kAppearances[n].code));
    // CVs 249-253 are cleared without marking their cells.
    for (int cv = 249; cv <= 253; ++cv)
        e.setMainCV(cv - 1, 0);
    // A Light-It answers to its module address: the repaint keeps CV 1 and CV 9 equal to CV 143 and CV 144.
    e.setMainCV(0, e.MainCV(142));
    e.setMainCV(8, e.MainCV(143));
    s.markEdited(true);
}

QByteArray lightItResetCommand(bool nceUsb)
{
    // Only the address's cv1 field is set, to 3.
    ProgramCommands::LocoTrackAddress a;
    a.cv1 = 3;
    return ProgramCommands::opsLoco(nceUsb, a, 128, 0xAA, 0x21);
}

} // namespace features
