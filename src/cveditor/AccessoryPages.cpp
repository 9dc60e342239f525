/*
 * Backs the CV editor's accessory decoder page. Each function reads and writes the edited item's
 * hidden slots (through `H`/`setH`) and its main CVs. An output address is held as a low byte plus
 * a three-bit high part per output, and the decoder address as CV1 (six bits) and CV9 (three
 * bits). `moveDecoder` and `keepAddressCVs` keep these in step when an address is entered.
 * `writeCV` is the path that marks a CV's grid cell and the session edited. `display` builds the
 * `View` the page shows, and in doing so it also brings some slots and CVs of the item into line.
 */
#include "cveditor/AccessoryPages.h"

#include "cveditor/CvGrids.h"
#include "cveditor/DecoderFeatures.h"

#include <algorithm>

namespace acsy {

namespace {

int H(const clsItem &e, int slot) { return e.HiddenCV(slot); }
void setH(clsItem &e, int slot, int v) { e.setHiddenCV(slot, quint8(v)); }
// CV numbers here are 1-based while `MainCV` is 0-based, so CV1 is `MainCV(0)`.
int cvOf(const clsItem &e, int cv) { return e.MainCV(cv - 1); }
// The XOR changes only bit 0 of the slot and returns the new value, so a slot holding 2 becomes 3,
// not 0.
int flip(clsItem &e, int slot)
{
    const int v = H(e, slot) ^ 1;
    setH(e, slot, v);
    return v;
}
// Both caps keep indexes inside the eight output rows: the count is capped at 8 and the selected
// output at 7.
int outputCount(const clsItem &e) { return std::min(H(e, Outputs), 8); }
int selected(const clsItem &e) { return std::min(H(e, SelOutput), 7); }
bool isMark2(const clsItem &e) { return H(e, Mark2) != 0; }
// The value is padded to three digits, so 7 becomes "007".
QString d3(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }
// The first output address of the decoder address in CV1 and CV9 (D x 4 - 3).
int derivedFirst(const clsItem &e) { return (cvOf(e, 1) & 63) * 4 + (cvOf(e, 9) & 7) * 256 - 3; }
// The address output k gets from the decoder address; a decoder address of 0 would give addresses below 1:
// they start at 0001 instead.
int derivedAddress(const clsItem &e, int k) { return std::clamp(std::max(derivedFirst(e), 1) + k, 1, kMaxAddress); }
std::array<QString, 4> timeLabels(int first)
{
    std::array<QString, 4> t;
    // The four labels are consecutive addresses starting at `first`.
    for (int k = 0; k < 4; ++k)
        t[size_t(k)] = fourDigits(first + k);
    return t;
}
// The decoder address that holds output address a, into CV1 and CV9 with their cells marked.
void moveDecoder(CvEditSession &s, int a)
{
    // For example, a=300 gives d=75, which sets CV1 to 11 and CV9 to 1. `derivedFirst` then gives
    // 11*4+256-3 = 297, and 297-300 contains 300.
    const int d = (a + 3) / 4;
    writeCV(s, 1, quint8(d % 64));
    writeCV(s, 9, quint8((d / 64) & 7));
}
// A QSDD or Light-It keeps output addresses in CVs of its own.
void keepAddressCVs(CvEditSession &s, int n)
{
    clsItem &e = s.EditItem;
    const QChar p = e.profile();
    // A QSDD stores outputs 0-3 in CV41/42 through CV47/48. A Light-It stores only output 0, in
    // CV143/144. Any other profile writes nothing here.
    if (p == u'Q' && n < 4) {
        writeCV(s, 41 + 2 * n, quint8(H(e, AddrLo + n)));
        writeCV(s, 42 + 2 * n, quint8(H(e, AddrHi + n)));
    } else if (p == u'L' && n == 0) {
        writeCV(s, 143, quint8(H(e, AddrLo)));
        writeCV(s, 144, quint8(H(e, AddrHi)));
    }
}
QString primaryText(const clsItem &e)
{
    const int a = outputAddress(e, selected(e));
    // The stored address of the selected output is used; when it is 0, the derived first address
    // is used instead.
    return fourDigits(a != 0 ? a : derivedFirst(e));
}

} // namespace

QString fourDigits(int v)
{
    // A negative value keeps its sign with three digits, so -3 (CV1 and CV9 both 0) gives "-003",
    // and 12 gives "0012".
    return v < 0 ? QStringLiteral("-%1").arg(-v, 3, 10, QLatin1Char('0'))
                 : QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
}

// The high part is masked to 3 bits, so the largest address is 7*256+255 = 2047.
int outputAddress(const clsItem &e, int n) { return (H(e, AddrHi + n) & 7) * 256 + H(e, AddrLo + n); }

void storeOutputAddress(clsItem &e, int n, int address)
{
    // For example, 300 is stored as low byte 44 and high part 1.
    setH(e, AddrLo + n, address & 255);
    setH(e, AddrHi + n, (address / 256) & 7);
}

int decoderAddress(const clsItem &e) { return (cvOf(e, 9) & 7) * 64 + (cvOf(e, 1) & 63); }

bool optionsAvailable(const clsItem &e)
{
    const int count = H(e, Outputs);
    // Four outputs qualify only on a Mark2. A QSDD or a Light-It never shows the options.
    return H(e, Nce) != 0 && e.profile() != u'Q' && H(e, LightIt) == 0 &&
           (count == 1 || count == 2 || count == 8 || (count == 4 && isMark2(e)));
}

OptionPlace optionPlace(const clsItem &e, int box)
{
    const int sel = selected(e);
    const bool mk2 = isMark2(e);
    // Boxes 0 and 4 can be per output. Box 0 is per output with two outputs on a non-Mark2 (sel 1
    // gives slot Toggle+1 and CV37), and box 4 is per output on any Mark2.
    switch (box) {
    case 0:
        return H(e, Outputs) == 2 && !mk2 ? OptionPlace{Toggle + sel, 36 + sel} : OptionPlace{Toggle, 36};
    case 1:
        return {NoLegacy, 42};
    case 2:
        return {NoPushButton, 44};
    case 3:
        return {Exercise, 35};
    default:
        return mk2 ? OptionPlace{Polarity + sel, 49 + sel} : OptionPlace{Polarity, 33};
    }
}

std::optional<QString> linkedNameIn(const std::vector<clsItem> &list, int address)
{
    for (const clsItem &item : list) {
        if (item.Deleted() || item.ItemType() != clsItem::TypeAccessory)
            continue;
        // Items with per-output addressing are matched on their stored addresses. Others are
        // matched on the four addresses of their decoder address; decoder address 2, for example,
        // covers 5-8. The first match wins.
        const bool perOutput = H(item, ProgMain) != 0 || H(item, Manual) != 0;
        const int count = perOutput ? outputCount(item) : 4;
        for (int k = 0; k < count; ++k) {
            const int a = perOutput ? outputAddress(item, k) : 4 * decoderAddress(item) - 3 + k;
            if (a == address)
                return item.FunctionName(k).left(24).trimmed();
        }
    }
    return std::nullopt;
}

void writeCV(CvEditSession &s, int cv, quint8 value)
{
    // CVs 1-128 go to grid 0 and higher CVs to grid 1 at cv-128, so CV143 becomes cell 15 of grid
    // 1.
    const int grid = cv <= 128 ? 0 : 1;
    s.grids.markChanged(grid, cv <= 128 ? cv : cv - 128);
    s.EditItem.setMainCV(cv - 1, value);
    s.markEdited(true);
}

View display(CvEditSession &s, bool nceTicked, const LinkedName &linkedName)
{
    clsItem &e = s.EditItem;
    View v;
    v.timeLabels = timeLabels(derivedFirst(e));
    // When neither per-output programming nor manual entry is set, the plain page is returned
    // before any rows or options are built.
    if (H(e, ProgMain) == 0 && H(e, Manual) == 0) {
        v.plain = true;
        v.progMain = false;
        v.outputAddressingEnabled = true;
        v.nce = v.mark2 = v.lightIt = v.qsdd = Box{false, std::nullopt};
        return v;
    }
    v.progMain = true;
    v.outputAddressingEnabled = false;
    const QChar p = e.profile();
    // Any profile other than Q, M or L is treated as the generic family '_'.
    v.family = p == u'Q' || p == u'M' || p == u'L' ? p : QChar(u'_');
    if (v.family == u'Q') {
        v.qsdd = {true, true};
        v.nce = v.mark2 = v.lightIt = {false, false};
        // Outputs 1-4 take their addresses from CV41-CV48; the decoder address follows the selected one.
        for (int n = 0; n < 4; ++n) {
            // The address slots are reloaded from CV41-CV48 every time the page is shown.
            setH(e, AddrLo + n, cvOf(e, 41 + 2 * n));
            setH(e, AddrHi + n, cvOf(e, 42 + 2 * n));
        }
        const int sel = selected(e);
        if (H(e, AddrLo + sel) != 0 || (H(e, AddrHi + sel) & 7) != 0) {
            // For example, address 5 gives base (5+3)/4 = 2, which is CV1 2 and CV9 0. CV1 and CV9
            // are written only when they differ, so showing an already matching item marks
            // nothing.
            const int base = ((H(e, AddrHi + sel) & 7) * 256 + H(e, AddrLo + sel) + 3) / 4;
            const int cv1 = base % 64, cv9 = (base / 64) & 7;
            if (cvOf(e, 1) != cv1 || cvOf(e, 9) != cv9) {
                writeCV(s, 1, quint8(cv1));
                writeCV(s, 9, quint8(cv9));
                v.timeLabels = timeLabels(cv1 * 4 + cv9 * 256 - 3);
                v.auxTimeEnabled = false;
            }
        }
    } else if (v.family == u'M') {
        v.progMain = false;
        v.nceFramesVisible = false;
        v.progAccsyVisible = false;
    } else if (v.family == u'L') {
        v.qsdd = {false, std::nullopt};
        v.nce = {true, std::nullopt};
        v.mark2 = {false, std::nullopt};
        v.lightIt = {true, std::nullopt};
        v.nceFramesVisible = false;
        v.progAccsyCaption = QStringLiteral("Program As");
        v.outputsListEnabled = false;
        v.auxTimeEnabled = false;
        v.seqAddrsVisible = false;
        const int mode = H(e, LiteMode);
        // Mode values 0 and 1 show 1, 2 shows 2, and anything higher shows 4.
        v.liteMode = mode < 2 ? 1 : mode == 2 ? 2 : 4;
        // The module address is the decoder address.
        e.setMainCV(0, quint8(cvOf(e, 143)));
        e.setMainCV(8, quint8(cvOf(e, 144)));
        v.timeLabels = timeLabels(cvOf(e, 143) * 4 + cvOf(e, 144) * 256 - 3);
    } else {
        v.nce = {true, std::nullopt};
        v.qsdd = nceTicked ? Box{false, false} : Box{true, false};
        v.mark2 = v.lightIt = nceTicked ? Box{true, std::nullopt} : Box{false, false};
    }

    const int outputs = outputCount(e);
    v.outputs = outputs;
    v.addressFrameEnabled = outputs > 0;
    for (int n = 0; n < 8; ++n) {
        OutputRow &r = v.rows[size_t(n)];
        // Rows beyond the output count get placeholder text and stay not in use.
        if (n >= outputs) {
            r.address = QStringLiteral("====");
            r.linkText = QStringLiteral("====");
            r.linkDir = QStringLiteral("=");
            r.name = QStringLiteral(" - - - - - - - - - - - -");
            continue;
        }
        r.inUse = true;
        r.linkBoxesEnabled = p != u'M';
        r.name = e.FunctionName(n).left(24).trimmed();
        r.address = fourDigits(outputAddress(e, n));
        const int flags = H(e, LinkFlags + n);
        if (flags != 0) {
            r.linked = true;
            const int link = H(e, LinkHi + n) * 256 + H(e, LinkLo + n);
            r.linkText = fourDigits(link);
            // Bit 32 takes precedence over bit 4, and neither gives "N".
            r.linkDir = flags & 32 ? QStringLiteral("T") : flags & 4 ? QStringLiteral("R") : QStringLiteral("N");
            // With bit 16, links 1-2047 ask `linkedName` for the name, links of 2048 and above use
            // characters 24-47 of the function name, and link 0 keeps the row's own name.
            if (flags & 16) {
                if (link >= 1 && link <= 2047) {
                    r.linkNameChecked = true;
                    const std::optional<QString> name = linkedName ? linkedName(link) : std::nullopt;
                    r.name = name ? *name : QStringLiteral("Not Linked");
                } else if (link >= 2048) {
                    r.linkNameChecked = true;
                    r.name = e.FunctionName(n).mid(24, 24).trimmed();
                }
            }
        } else {
            r.linkText = QStringLiteral("0000");
            r.linkDir = QStringLiteral("U");
            if (p == u'L' && n == 0)
                r.linkBoxesEnabled = false;
        }
    }

    const int sel = selected(e);
    v.sel = sel;
    v.progAccsyEnabled = outputs >= 1 && H(e, LinkFlags + sel) == 0;
    v.primAddr = primaryText(e);
    v.seqAddrs = {outputs >= 2, H(e, Sequential) != 0};
    for (Box &b : v.options)
        b = {false, false};

    // When NCE is off, or on a QSDD, the page returns before timing and options. The QSDD keeps
    // the boxes its branch already set.
    if (H(e, Nce) == 0 || p == u'Q') {
        if (p != u'Q') {
            v.nce.checked = false;
            v.mark2 = {false, false};
        }
        return v;
    }
    v.nce.checked = true;
    v.mark2 = {true, isMark2(e)};
    v.lightIt.checked = H(e, LightIt) != 0;
    const bool mk2 = isMark2(e);
    // With one output the single output time is shown; on a four-output Mark2 the selected
    // output's time is shown.
    if (H(e, LightIt) == 0 && (outputs == 1 || (outputs == 4 && mk2))) {
        v.timing = outputs;
        v.times = {d3(H(e, Recharge)), d3(H(e, OutputTime + (outputs == 1 ? 0 : sel))), d3(H(e, KatTime))};
    }
    if (!optionsAvailable(e))
        return v;
    v.optionsEnabled = true;
    // An option shown from its slot keeps its CV in line with it.
    auto shown = [&](int box, int slot, int cv) {
        v.options[size_t(box)] = {true, H(e, slot) != 0};
        e.setMainCV(cv - 1, H(e, slot) != 0 ? 1 : 0);
    };
    if (outputs <= 2) {
        if (sel == 0 || (sel == 1 && mk2))
            shown(0, Toggle, 36);
        else if (sel == 1)
            shown(0, Toggle + 1, 37);
        else
            v.options[0] = {true, false};
    } else if (mk2) {
        shown(0, Toggle, 36);
    }
    if (outputs == 1 || (outputs == 2 && !mk2))
        shown(1, NoLegacy, 42);
    if (mk2 || outputs != 8)
        shown(2, NoPushButton, 44);
    if (outputs == 2 && !mk2)
        shown(3, Exercise, 35);
    if (mk2 && outputs >= 2)
        shown(4, Polarity + sel, 49 + sel);
    else if (outputs == 8)
        shown(4, Polarity, 33);
    return v;
}

void chooseOutputs(CvEditSession &s, int count)
{
    clsItem &e = s.EditItem;
    // Empty addresses are filled in. Output 0 gets the derived address and each later output gets
    // previous+1, up to `kMaxAddress`. For example, derived 5 with outputs 0-2 empty gives 5, 6
    // and 7, while a stored address is kept and the outputs after it continue from it.
    count = std::clamp(count, 0, 8);
    setH(e, Outputs, count);
    int previous = 0;
    for (int n = 0; n < 8; ++n) {
        if (n >= count) {
            // Function codes beyond the count are cleared, and those in use are set to 1.
            e.setFunctionCode(n, 0);
            continue;
        }
        if (outputAddress(e, n) == 0)
            storeOutputAddress(e, n, n == 0 ? derivedAddress(e, 0) : std::min(previous + 1, kMaxAddress));
        previous = outputAddress(e, n);
        e.setFunctionCode(n, 1);
    }
    if (!optionsAvailable(e))
        return;
    if (count == 1) {
        // Zero timings get the defaults of 15 and 125 before CV38, CV40 and CV3 are written.
        if (H(e, Recharge) == 0)
            setH(e, Recharge, 15);
        if (H(e, OutputTime) == 0)
            setH(e, OutputTime, 125);
        writeCV(s, 38, quint8(H(e, Recharge)));
        writeCV(s, 40, quint8(H(e, OutputTime)));
        writeCV(s, 3, quint8(H(e, KatTime)));
    } else if (count == 4 && isMark2(e)) {
        for (int k = 0; k < 4; ++k) {
            // Each of the four output times is overwritten with 25, along with CV65-CV68.
            setH(e, OutputTime + k, 25);
            writeCV(s, 65 + k, 25);
        }
    }
}

void toggleSequential(CvEditSession &s)
{
    flip(s.EditItem, Sequential);
    s.markEdited(true);
}

bool toggleOption(CvEditSession &s, int box)
{
    const OptionPlace place = optionPlace(s.EditItem, box);
    const int v = flip(s.EditItem, place.slot);
    writeCV(s, place.cv, quint8(v));
    return v != 0;
}

AddressEntry enterAddress(CvEditSession &s, int n, const QString &text, bool sequential,
                          const std::array<bool, 8> &locked)
{
    clsItem &e = s.EditItem;
    AddressEntry r;
    // Only the last four characters count, so "12345" is read as 2345. Empty text reads as 0,
    // which then fails the range check below.
    const QString t = text.right(4);
    bool ok = true;
    int v = t.isEmpty() ? 0 : t.toInt(&ok);
    if (!ok || v < 0) {
        r.error = AddressError::NotNumber;
        r.shown = 1;
        return r;
    }
    const QString before = primaryText(e);
    const int count = outputCount(e);
    std::vector<int> stored;
    if (sequential) {
        // Output i gets v-n+i. For example, count 4, n 1 and v 10 give 9, 10, 11 and 12. A value
        // that would put output 0 below 1, or the last output above `kMaxAddress`, is pulled to
        // the nearest allowed start.
        const bool over = (count - 1) + v - n > kMaxAddress;
        if (v < n + 1 || over) {
            r.error = AddressError::SequentialRange;
            v = over ? kMaxAddress - (count - 1) + n : n + 1;
        }
        for (int i = 0; i < count; ++i) {
            // A locked output keeps its address, but the ones after it still take their place in
            // the sequence.
            if (locked[size_t(i)])
                continue;
            storeOutputAddress(e, i, v - n + i);
            stored.push_back(i);
        }
    } else {
        if (v == 0 || v > kMaxAddress) {
            r.error = AddressError::Range;
            v = 1;
        }
        storeOutputAddress(e, n, v);
        stored.push_back(n);
    }
    r.shown = v;
    for (int i : stored)
        keepAddressCVs(s, i);
    const int a = outputAddress(e, selected(e));
    // The decoder address moves only when the selected output's shown address differs from before
    // the entry.
    if (a != 0 && fourDigits(a) != before) {
        moveDecoder(s, a);
        r.decoderMoved = true;
    }
    s.markEdited(true);
    return r;
}

void selectOutput(CvEditSession &s, int n)
{
    clsItem &e = s.EditItem;
    setH(e, SelOutput, std::clamp(n, 0, 7));
    const int a = outputAddress(e, selected(e));
    if (a != 0)
        moveDecoder(s, a);
    s.markEdited(true);
}

bool enterTiming(CvEditSession &s, int box, int value)
{
    clsItem &e = s.EditItem;
    // Box 0 is the recharge time in CV38. Box 1 is the output time: CV40, or CV65+sel on a
    // four-output Mark2. Any other box is the time in CV3.
    int slot = KatTime, cv = 3;
    if (box == 0) {
        slot = Recharge;
        cv = 38;
    } else if (box == 1) {
        const bool qsnap = H(e, Outputs) == 4 && isMark2(e);
        const int sel = std::min(selected(e), 3);
        slot = qsnap ? OutputTime + sel : OutputTime;
        cv = qsnap ? 65 + sel : 40;
    }
    // An unchanged value writes nothing and returns false.
    if (value == H(e, slot))
        return false;
    writeCV(s, cv, quint8(value));
    setH(e, slot, value);
    return true;
}

void toggleParameter(CvEditSession &s, int box)
{
    // Box 3 flips bit 0x01 of CV28. Boxes 0-2 flip 0x20, 0x40 or 0x08 of CV29, and out-of-range
    // boxes are clamped.
    static constexpr int masks[] = {0x20, 0x40, 0x08, 0x01};
    const int cv = box == 3 ? 28 : 29;
    writeCV(s, cv, quint8(cvOf(s.EditItem, cv) ^ masks[std::clamp(box, 0, 3)]));
}

void toggleAux(CvEditSession &s, int box) { writeCV(s, 2, quint8(cvOf(s.EditItem, 2) ^ (1 << std::clamp(box, 0, 7)))); }

bool enterTimeOn(CvEditSession &s, int n, int value)
{
    // Output n's time is at CV n+3, so output 0 is CV3.
    if (value == cvOf(s.EditItem, n + 3))
        return false;
    writeCV(s, n + 3, quint8(value));
    return true;
}

void toggleProgMain(CvEditSession &s, const std::function<void(int)> &runOutputs)
{
    clsItem &e = s.EditItem;
    if (flip(e, ProgMain) != 0) {
        writeCV(s, 29, quint8(cvOf(e, 29) | 0x40));
        // The address is tested before `runOutputs` is called. When it was 0, every output then
        // gets its derived address.
        const bool derived = outputAddress(e, selected(e)) == 0;
        const int n = outputCount(e);
        if (n >= 1 && runOutputs)
            runOutputs(n);
        if (derived)
            for (int k = 0; k < n; ++k)
                storeOutputAddress(e, k, derivedAddress(e, k));
        if (H(e, Nce) != 0)
            e.setFlagAt(6, u'_');
    } else {
        // Turning it off also clears the output count, the QSDD slot and flag 6.
        writeCV(s, 29, quint8(cvOf(e, 29) & ~0x40));
        setH(e, Outputs, 0);
        e.setFlagAt(6, u'_');
        setH(e, Qsdd, 0);
    }
    s.markEdited(true);
}

void toggleNce(CvEditSession &s)
{
    clsItem &e = s.EditItem;
    // Turning NCE off clears the output count and the Mark2 and Light-It slots along with it.
    if (flip(e, Nce) == 0) {
        for (int slot : {int(Outputs), int(Nce), int(Mark2), int(LightIt)})
            setH(e, slot, 0);
        e.setFlagAt(6, u'_');
    }
    s.markEdited(true);
}

void toggleMark2(CvEditSession &s)
{
    flip(s.EditItem, Mark2);
    s.markEdited(true);
}

void toggleLightIt(CvEditSession &s)
{
    clsItem &e = s.EditItem;
    if (flip(e, LightIt) != 0) {
        setLightItDefaults(s);
    } else {
        setH(e, Outputs, 0);
        setH(e, LightIt, 0);
        e.setFlagAt(6, u'_');
    }
    s.markEdited(true);
}

void toggleQsdd(CvEditSession &s, const std::function<void(int)> &runOutputs)
{
    clsItem &e = s.EditItem;
    const bool on = flip(e, Qsdd) != 0;
    // In either direction the output count becomes 4 and the address slots are loaded from
    // CV41-CV48.
    e.setFlagAt(6, on ? u'Q' : u'_');
    setH(e, Outputs, 4);
    if (runOutputs)
        runOutputs(4);
    for (int n = 0; n < 4; ++n) {
        setH(e, AddrLo + n, cvOf(e, 41 + 2 * n));
        setH(e, AddrHi + n, cvOf(e, 42 + 2 * n));
    }
    s.markEdited(true);
}

void setLightItDefaults(CvEditSession &s)
{
    // The outputs shaped for one, then the one factory default set of the Light-It page, aspect map included.
    chooseOutputs(s, 1);
    features::setLightItDefaults(s);
}

} // namespace acsy
