// The accessory pages on the working copy: what a display shows and keeps in line, and what each control of
// the parameters and address pages writes into the hidden accessory table, the CVs and the edit marks.
#include "cveditor/AccessoryPages.h"

#include <gtest/gtest.h>

using namespace acsy;

namespace {

CvEditSession accessory(QChar profile = u'_')
{
    CvEditSession s;
    clsItem &e = s.EditItem;
    e = clsItem::blankTemplate();
    e.setItemType(clsItem::TypeAccessory);
    e.setItemFlags(QStringLiteral("_____%1____").arg(profile));
    for (int n = 0; n < 8; ++n)
        e.setFunctionName(n, QStringLiteral("Output %1").arg(n + 1).leftJustified(48));
    return s;
}

void setCV(CvEditSession &s, int cv, int v) { s.EditItem.setMainCV(cv - 1, quint8(v)); }
int cv(const CvEditSession &s, int cv) { return s.EditItem.MainCV(cv - 1); }
int slot(const CvEditSession &s, int i) { return s.EditItem.HiddenCV(i); }
void setSlot(CvEditSession &s, int i, int v) { s.EditItem.setHiddenCV(i, quint8(v)); }
bool marked(const CvEditSession &s) { return s.bCVsChanged && s.EditItem.isEdited() && s.EditItem.isNotProgrammed(); }
quint32 colour(const CvEditSession &s, int cv) { return s.grids.colour(cv <= 128 ? 0 : 1, cv <= 128 ? cv : cv - 128); }

// An NCE decoder programmed on main with `outputs` outputs.
CvEditSession accessoryPagesNce(int outputs, bool mark2, int sel = 0)
{
    CvEditSession s = accessory();
    setSlot(s, ProgMain, 1);
    setSlot(s, Nce, 1);
    setSlot(s, Mark2, mark2 ? 1 : 0);
    setSlot(s, Outputs, outputs);
    setSlot(s, SelOutput, sel);
    for (int n = 0; n < outputs; ++n)
        storeOutputAddress(s.EditItem, n, 100 + n);
    return s;
}

} // namespace

TEST(AccessoryDisplay, APlainDecoderOnlyLocksTheFamilyBoxes)
{
    CvEditSession s = accessory();
    setCV(s, 1, 5);
    const clsItem before = s.EditItem;
    const View v = display(s, true, {});
    EXPECT_TRUE(v.plain);
    EXPECT_FALSE(v.progMain);
    for (const Box &b : {v.nce, v.mark2, v.lightIt, v.qsdd}) {
        EXPECT_FALSE(b.enabled);
        EXPECT_FALSE(b.checked.has_value()) << "the ticks stay as they stand";
    }
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(s.EditItem.MainCV(i), before.MainCV(i)) << "CV" << i + 1;
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(s.EditItem.HiddenCV(i), before.HiddenCV(i)) << "slot " << i;
    EXPECT_FALSE(s.bCVsChanged);
}

TEST(AccessoryDisplay, AQsddTakesItsAddressesFromItsCVsAndMovesTheDecoderAddressOnce)
{
    CvEditSession s = accessory(u'Q');
    setSlot(s, ProgMain, 1);
    setSlot(s, Outputs, 4);
    setSlot(s, SelOutput, 1);
    setCV(s, 43, 5);
    setCV(s, 44, 0);
    setCV(s, 1, 7);
    setCV(s, 9, 0);
    s.grids.setColour(0, 1, CvGrids::Selected);
    const View v = display(s, false, {});
    EXPECT_EQ(slot(s, 1), 5);
    EXPECT_EQ(slot(s, 9), 0);
    EXPECT_EQ(cv(s, 1), 2);
    EXPECT_EQ(cv(s, 9), 0);
    EXPECT_EQ(v.timeLabels, (std::array<QString, 4>{"0005", "0006", "0007", "0008"}));
    EXPECT_FALSE(v.auxTimeEnabled);
    EXPECT_TRUE(marked(s));
    EXPECT_EQ(colour(s, 1), quint32(CvGrids::ChangedSelected));
    EXPECT_EQ(colour(s, 9), quint32(CvGrids::Changed));
    EXPECT_TRUE(v.qsdd.enabled && *v.qsdd.checked);
    EXPECT_FALSE(v.nce.enabled || *v.nce.checked);

    CvEditSession again = s;
    again.bCVsChanged = false;
    again.EditItem.setFlagAt(2, u'_');
    display(again, false, {});
    EXPECT_FALSE(again.bCVsChanged) << "a second display finds CV1 and CV9 in line";

    CvEditSession none = accessory(u'Q');
    setSlot(none, ProgMain, 1);
    setCV(none, 1, 7);
    setCV(none, 41, 0);
    setCV(none, 42, 0);
    display(none, false, {});
    EXPECT_EQ(cv(none, 1), 7) << "a programming output without an address moves nothing";
    EXPECT_FALSE(none.bCVsChanged);
}

TEST(AccessoryDisplay, ALightItIsAddressedByItsModuleAddressAndShowsItsMode)
{
    struct Case {
        int mode, shown;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {4, 4}, {9, 4}};
    for (const Case &c : cases) {
        CvEditSession s = accessory(u'L');
        setSlot(s, ProgMain, 1);
        setSlot(s, Outputs, 1);
        setSlot(s, LiteMode, c.mode);
        setCV(s, 143, 10);
        setCV(s, 144, 0);
        const View v = display(s, false, {});
        EXPECT_EQ(v.liteMode, c.shown) << c.mode;
        EXPECT_EQ(cv(s, 1), 10);
        EXPECT_EQ(cv(s, 9), 0);
        EXPECT_EQ(v.timeLabels, (std::array<QString, 4>{"0037", "0038", "0039", "0040"}));
        EXPECT_FALSE(s.bCVsChanged);
        EXPECT_EQ(v.progAccsyCaption, QStringLiteral("Program As"));
        EXPECT_FALSE(v.nceFramesVisible);
        EXPECT_FALSE(v.rows[0].linkBoxesEnabled);
    }
}

TEST(AccessoryDisplay, OutputRowsByCountAndLink)
{
    CvEditSession none = accessoryPagesNce(0, false);
    View v = display(none, true, {});
    EXPECT_FALSE(v.addressFrameEnabled);
    EXPECT_FALSE(v.progAccsyEnabled);
    for (const OutputRow &r : v.rows) {
        EXPECT_FALSE(r.inUse);
        EXPECT_EQ(r.address, QStringLiteral("===="));
        EXPECT_EQ(r.linkText, QStringLiteral("===="));
        EXPECT_EQ(r.linkDir, QStringLiteral("="));
        EXPECT_EQ(r.name, QStringLiteral(" - - - - - - - - - - - -"));
    }

    // Output 1 linked to its own address (3005, "R", name flag), output 2 to turnout 100 of another item.
    CvEditSession s = accessoryPagesNce(3, false);
    s.EditItem.setFunctionName(0, QStringLiteral("Yard throat").leftJustified(24) + QStringLiteral("Own link"));
    setSlot(s, LinkFlags + 0, 5 | 16);
    setSlot(s, LinkLo + 0, 3005 & 255);
    setSlot(s, LinkHi + 0, 3005 / 256);
    setSlot(s, LinkFlags + 1, 33 | 16);
    setSlot(s, LinkLo + 1, 100);
    setSlot(s, LinkFlags + 2, 1 | 16);
    setSlot(s, LinkLo + 2, 200);
    int asked = 0;
    v = display(s, true, [&](int a) -> std::optional<QString> {
        ++asked;
        return a == 100 ? std::optional<QString>(QStringLiteral("Branch West")) : std::nullopt;
    });
    EXPECT_EQ(v.rows[0].linkText, QStringLiteral("3005"));
    EXPECT_EQ(v.rows[0].linkDir, QStringLiteral("R"));
    EXPECT_EQ(v.rows[0].name, QStringLiteral("Own link"));
    EXPECT_TRUE(v.rows[0].linked && v.rows[0].linkNameChecked);
    EXPECT_EQ(v.rows[1].linkDir, QStringLiteral("T"));
    EXPECT_EQ(v.rows[1].name, QStringLiteral("Branch West"));
    EXPECT_EQ(v.rows[2].name, QStringLiteral("Not Linked"));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(v.progAccsyEnabled) << "the programming output is linked";
    EXPECT_EQ(v.primAddr, QStringLiteral("0100"));
}

TEST(AccessoryDisplay, LinkedNamesComeFromTheListedAccessoryOutputs)
{
    CvEditSession owner = accessoryPagesNce(2, false);
    owner.EditItem.setFunctionName(1, QStringLiteral("Branch West").leftJustified(48));
    CvEditSession plain = accessory();
    setCV(plain, 1, 3); // outputs 9-12
    setCV(plain, 9, 0);
    plain.EditItem.setFunctionName(2, QStringLiteral("Siding").leftJustified(48));
    const std::vector<clsItem> list = {owner.EditItem, plain.EditItem};
    EXPECT_EQ(linkedNameIn(list, 101), QStringLiteral("Branch West"));
    EXPECT_EQ(linkedNameIn(list, 11), QStringLiteral("Siding"));
    EXPECT_FALSE(linkedNameIn(list, 500).has_value());
}

TEST(AccessoryDisplay, NceOptionsByOutputsAndFamilyKeepTheirCVsInLine)
{
    struct Case {
        const char *what;
        int outputs;
        bool mark2;
        int sel;
        std::array<bool, 5> enabled;
        int setSlot, checkedBox, cvWritten; // slot set to 1, the box it ticks, the CV that becomes 1
    } cases[] = {
        {"one output", 1, false, 0, {true, true, true, false, false}, NoLegacy, 1, 42},
        {"two, sel 2", 2, false, 1, {true, true, true, true, false}, Toggle + 1, 0, 37},
        {"two, exercise", 2, false, 0, {true, true, true, true, false}, Exercise, 3, 35},
        {"two Mark 2", 2, true, 1, {true, false, true, false, true}, Polarity + 1, 4, 50},
        {"four Mark 2", 4, true, 2, {true, false, true, false, true}, Toggle, 0, 36},
        {"eight Mark 2", 8, true, 4, {true, false, true, false, true}, Polarity + 4, 4, 53},
        {"eight", 8, false, 0, {false, false, false, false, true}, Polarity, 4, 33},
    };
    for (const Case &c : cases) {
        CvEditSession s = accessoryPagesNce(c.outputs, c.mark2, c.sel);
        setSlot(s, c.setSlot, 1);
        setCV(s, 36, 0);
        const View v = display(s, true, {});
        EXPECT_TRUE(v.optionsEnabled) << c.what;
        for (int b = 0; b < 5; ++b) {
            EXPECT_EQ(v.options[size_t(b)].enabled, c.enabled[size_t(b)]) << c.what << " box " << b;
            EXPECT_EQ(v.options[size_t(b)].checked.value_or(false), b == c.checkedBox) << c.what << " box " << b;
        }
        EXPECT_EQ(cv(s, c.cvWritten), 1) << c.what;
        EXPECT_FALSE(s.bCVsChanged) << c.what;
    }
    // Two outputs, not Mark 2, output 2 selected: CV36 is not the toggle's CV.
    CvEditSession two = accessoryPagesNce(2, false, 1);
    setCV(two, 36, 7);
    display(two, true, {});
    EXPECT_EQ(cv(two, 36), 7);

    // No options: four outputs without Mark 2, or a Light-It.
    for (CvEditSession s : {accessoryPagesNce(4, false), [] {
                                CvEditSession l = accessoryPagesNce(1, false);
                                setSlot(l, LightIt, 1);
                                return l;
                            }()}) {
        const View v = display(s, true, {});
        EXPECT_FALSE(v.optionsEnabled);
        EXPECT_EQ(v.timing, 0);
        for (const Box &b : v.options)
            EXPECT_FALSE(b.enabled || b.checked.value_or(false));
    }
}

TEST(AccessoryDisplay, FamilyBoxesOfAnNceDecoder)
{
    CvEditSession s = accessoryPagesNce(1, true);
    setSlot(s, LightIt, 1);
    // A freshly opened window: the NCE box was unticked.
    View v = display(s, false, {});
    EXPECT_TRUE(v.nce.enabled && *v.nce.checked);
    EXPECT_TRUE(v.mark2.enabled && *v.mark2.checked);
    EXPECT_FALSE(v.lightIt.enabled);
    EXPECT_TRUE(*v.lightIt.checked);
    EXPECT_TRUE(v.qsdd.enabled);
    EXPECT_FALSE(*v.qsdd.checked);
    v = display(s, true, {});
    EXPECT_TRUE(v.lightIt.enabled);
    EXPECT_FALSE(v.qsdd.enabled);

    CvEditSession manual = accessoryPagesNce(2, false);
    setSlot(manual, ProgMain, 0);
    setSlot(manual, Manual, 1);
    manual.EditItem.setFlagAt(6, u'M');
    v = display(manual, true, {});
    EXPECT_FALSE(v.progMain);
    EXPECT_FALSE(v.progAccsyVisible);
    EXPECT_FALSE(v.nceFramesVisible);
    EXPECT_FALSE(v.rows[0].linkBoxesEnabled);
}

TEST(AccessoryAddressPage, NumberOfOutputsGivesDefaultsOnlyToOutputsWithoutAnAddress)
{
    CvEditSession s = accessory();
    setSlot(s, ProgMain, 1);
    setCV(s, 1, 1);
    chooseOutputs(s, 3);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(outputAddress(s.EditItem, n), n < 3 ? n + 1 : 0) << n;
        EXPECT_EQ(s.EditItem.FunctionCode(n), n < 3 ? 1 : 0) << n;
    }
    storeOutputAddress(s.EditItem, 1, 500);
    storeOutputAddress(s.EditItem, 2, 0);
    chooseOutputs(s, 2);
    chooseOutputs(s, 4);
    EXPECT_EQ(outputAddress(s.EditItem, 1), 500);
    EXPECT_EQ(outputAddress(s.EditItem, 2), 501) << "after the address before it";
    EXPECT_EQ(outputAddress(s.EditItem, 3), 502);
    chooseOutputs(s, 0);
    EXPECT_EQ(outputAddress(s.EditItem, 0), 1) << "addresses stay stored";
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(s.EditItem.FunctionCode(n), 0);

    CvEditSession zero = accessory();
    setSlot(zero, ProgMain, 1);
    setCV(zero, 1, 0);
    chooseOutputs(zero, 2);
    EXPECT_EQ(outputAddress(zero.EditItem, 0), 1) << "decoder address 0 gives no address below 0001";
    EXPECT_EQ(outputAddress(zero.EditItem, 1), 2);
}

TEST(AccessoryAddressPage, NumberOfOutputsSetsTheNceTimings)
{
    CvEditSession snap = accessoryPagesNce(0, false);
    setSlot(snap, KatTime, 9);
    chooseOutputs(snap, 1);
    EXPECT_EQ(slot(snap, Recharge), 15);
    EXPECT_EQ(slot(snap, OutputTime), 125);
    EXPECT_EQ(cv(snap, 38), 15);
    EXPECT_EQ(cv(snap, 40), 125);
    EXPECT_EQ(cv(snap, 3), 9);
    EXPECT_EQ(colour(snap, 38), quint32(CvGrids::Changed));

    CvEditSession qsnap = accessoryPagesNce(0, true);
    chooseOutputs(qsnap, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(slot(qsnap, OutputTime + k), 25);
        EXPECT_EQ(cv(qsnap, 65 + k), 25);
    }
}

TEST(AccessoryAddressPage, AddressEntry)
{
    struct Case {
        const char *what;
        bool sequential;
        int box;
        const char *text;
        AddressError error;
        std::array<int, 4> addresses;
    } cases[] = {
        {"sequential from output 3", true, 2, "0100", AddressError::None, {98, 99, 100, 101}},
        {"sequential below", true, 2, "0001", AddressError::SequentialRange, {1, 2, 3, 4}},
        {"sequential above", true, 0, "2044", AddressError::SequentialRange, {2041, 2042, 2043, 2044}},
        {"single", false, 1, "0300", AddressError::None, {100, 300, 102, 103}},
        {"zero", false, 1, "0", AddressError::Range, {100, 1, 102, 103}},
        {"empty", false, 1, "", AddressError::Range, {100, 1, 102, 103}},
        {"above", false, 1, "2045", AddressError::Range, {100, 1, 102, 103}},
        {"rightmost four", false, 1, "10300", AddressError::None, {100, 300, 102, 103}},
    };
    for (const Case &c : cases) {
        CvEditSession s = accessoryPagesNce(4, false);
        const AddressEntry r = enterAddress(s, c.box, QString::fromLatin1(c.text), c.sequential, {});
        EXPECT_EQ(r.error, c.error) << c.what;
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(outputAddress(s.EditItem, n), c.addresses[size_t(n)]) << c.what << " output " << n + 1;
        EXPECT_TRUE(marked(s)) << c.what;
    }
    CvEditSession s = accessoryPagesNce(4, false);
    const AddressEntry bad = enterAddress(s, 1, QStringLiteral("12x"), false, {});
    EXPECT_EQ(bad.error, AddressError::NotNumber);
    EXPECT_EQ(outputAddress(s.EditItem, 1), 101) << "nothing stored";
    EXPECT_FALSE(s.bCVsChanged);

    // A linked output keeps its address while the others move.
    std::array<bool, 8> locked{};
    locked[1] = true;
    enterAddress(s, 0, QStringLiteral("0500"), true, locked);
    EXPECT_EQ(outputAddress(s.EditItem, 0), 500);
    EXPECT_EQ(outputAddress(s.EditItem, 1), 101);
    EXPECT_EQ(outputAddress(s.EditItem, 2), 502);
}

TEST(AccessoryAddressPage, TheDecoderAddressFollowsTheSelectedOutput)
{
    CvEditSession s = accessoryPagesNce(4, false);
    setCV(s, 1, 25);
    enterAddress(s, 1, QStringLiteral("0009"), false, {});
    EXPECT_EQ(cv(s, 1), 25) << "another output's address";
    const AddressEntry r = enterAddress(s, 0, QStringLiteral("0005"), false, {});
    EXPECT_TRUE(r.decoderMoved);
    EXPECT_EQ(cv(s, 1), 2);
    EXPECT_EQ(cv(s, 9), 0);
    EXPECT_EQ(colour(s, 9), quint32(CvGrids::Changed));

    selectOutput(s, 3);
    EXPECT_EQ(slot(s, SelOutput), 3);
    EXPECT_EQ(cv(s, 1), (103 + 3) / 4 % 64);

    CvEditSession q = accessoryPagesNce(4, false);
    q.EditItem.setFlagAt(6, u'Q');
    enterAddress(q, 1, QStringLiteral("0300"), false, {});
    EXPECT_EQ(cv(q, 43), 44);
    EXPECT_EQ(cv(q, 44), 1);

    CvEditSession l = accessoryPagesNce(1, false);
    l.EditItem.setFlagAt(6, u'L');
    enterAddress(l, 0, QStringLiteral("0600"), false, {});
    EXPECT_EQ(cv(l, 143), 600 & 255);
    EXPECT_EQ(cv(l, 144), 2);
}

TEST(AccessoryAddressPage, OptionBoxesToggleTheirSlotAndCV)
{
    struct Case {
        const char *what;
        int outputs;
        bool mark2;
        int sel, box, slot, cv;
    } cases[] = {
        {"toggle, output 2 of two", 2, false, 1, 0, Toggle + 1, 37},
        {"toggle, output 1 of two", 2, false, 0, 0, Toggle, 36},
        {"toggle, Mark 2", 2, true, 1, 0, Toggle, 36},
        {"polarity, Mark 2 output 5", 8, true, 4, 4, Polarity + 4, 53},
        {"polarity, eight", 8, false, 4, 4, Polarity, 33},
        {"no legacy", 1, false, 0, 1, NoLegacy, 42},
        {"push-buttons", 1, false, 0, 2, NoPushButton, 44},
        {"exercise", 2, false, 0, 3, Exercise, 35},
    };
    for (const Case &c : cases) {
        CvEditSession s = accessoryPagesNce(c.outputs, c.mark2, c.sel);
        EXPECT_TRUE(toggleOption(s, c.box)) << c.what;
        EXPECT_EQ(slot(s, c.slot), 1) << c.what;
        EXPECT_EQ(cv(s, c.cv), 1) << c.what;
        EXPECT_TRUE(marked(s)) << c.what;
        EXPECT_FALSE(toggleOption(s, c.box)) << c.what;
        EXPECT_EQ(cv(s, c.cv), 0) << c.what;
    }
}

TEST(AccessoryAddressPage, TimingsStoreOnlyAChange)
{
    CvEditSession s = accessoryPagesNce(1, false);
    setSlot(s, OutputTime, 125);
    EXPECT_FALSE(enterTiming(s, 1, 125));
    EXPECT_FALSE(s.bCVsChanged);
    EXPECT_TRUE(enterTiming(s, 2, 9));
    EXPECT_FALSE(enterTiming(s, 2, 9));
    EXPECT_EQ(cv(s, 3), 9);
    EXPECT_TRUE(enterTiming(s, 0, 200));
    EXPECT_EQ(cv(s, 38), 200);
    EXPECT_TRUE(marked(s));

    CvEditSession q = accessoryPagesNce(4, true, 2);
    EXPECT_TRUE(enterTiming(q, 1, 40));
    EXPECT_EQ(slot(q, OutputTime + 2), 40);
    EXPECT_EQ(cv(q, 67), 40);
}

TEST(AccessoryParamPage, ProgramOnMainDerivesOrKeepsTheOutputAddresses)
{
    CvEditSession s = accessory();
    setCV(s, 1, 5);
    setSlot(s, Outputs, 4);
    setSlot(s, Nce, 1);
    s.grids.setColour(0, 29, CvGrids::Selected);
    int ran = 0;
    toggleProgMain(s, [&](int count) {
        ++ran;
        chooseOutputs(s, count);
    });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(slot(s, ProgMain), 1);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(slot(s, n), 17 + n);
        EXPECT_EQ(slot(s, 8 + n), 0);
    }
    EXPECT_TRUE(cv(s, 29) & 0x40);
    EXPECT_EQ(colour(s, 29), quint32(CvGrids::ChangedSelected));
    EXPECT_TRUE(marked(s));

    // Off: no outputs, no QSDD, CV29 bit 6 clear; the NCE slot stays for the next switch-on.
    setSlot(s, Qsdd, 1);
    toggleProgMain(s, {});
    EXPECT_EQ(slot(s, Outputs), 0);
    EXPECT_EQ(slot(s, Qsdd), 0);
    EXPECT_FALSE(cv(s, 29) & 0x40);
    EXPECT_EQ(slot(s, Nce), 1);

    // On again with an address stored for the selected output: nothing is derived.
    setSlot(s, Outputs, 2);
    storeOutputAddress(s.EditItem, 1, 900);
    toggleProgMain(s, {});
    EXPECT_EQ(outputAddress(s.EditItem, 0), 17);
    EXPECT_EQ(outputAddress(s.EditItem, 1), 900);
    EXPECT_TRUE(display(s, true, {}).nce.checked.value_or(false));
}

TEST(AccessoryParamPage, FamilyBoxes)
{
    CvEditSession s = accessoryPagesNce(2, true);
    setSlot(s, LightIt, 0);
    toggleNce(s);
    for (int i : {int(Outputs), int(Nce), int(Mark2), int(LightIt)})
        EXPECT_EQ(slot(s, i), 0) << i;

    CvEditSession q = accessoryPagesNce(2, false);
    for (int n = 0; n < 8; ++n)
        setCV(q, 41 + n, 10 + n);
    toggleQsdd(q, {});
    EXPECT_EQ(q.EditItem.profile(), u'Q');
    EXPECT_EQ(slot(q, Outputs), 4);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(slot(q, n), 10 + 2 * n);
        EXPECT_EQ(slot(q, 8 + n), 11 + 2 * n);
    }
    toggleQsdd(q, {});
    EXPECT_EQ(q.EditItem.profile(), u'_');
    EXPECT_EQ(slot(q, Outputs), 4);

    CvEditSession l = accessoryPagesNce(2, false);
    toggleLightIt(l);
    EXPECT_EQ(l.EditItem.profile(), u'L');
    EXPECT_EQ(slot(l, Outputs), 1);
    EXPECT_EQ(cv(l, 143), 3);
    EXPECT_EQ(outputAddress(l.EditItem, 0), 3);
    EXPECT_EQ(slot(l, LiteMode), 1);
    EXPECT_EQ(cv(l, 133), 1);
    EXPECT_EQ(cv(l, 138), 1);
    EXPECT_EQ(cv(l, 142), 255);
    // The factory aspect map: every aspect shows the appearance of its own number.
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(cv(l, 145 + n), n);
    EXPECT_EQ(cv(l, 161), 30);
    EXPECT_EQ(cv(l, 162), 31);
    toggleLightIt(l);
    EXPECT_EQ(l.EditItem.profile(), u'_');
    EXPECT_EQ(slot(l, Outputs), 0);
    EXPECT_EQ(slot(l, LightIt), 0);
}

TEST(AccessoryParamPage, BitsAndTimes)
{
    struct Case {
        int box, cv, mask;
    } cases[] = {{0, 29, 0x20}, {1, 29, 0x40}, {2, 29, 0x08}, {3, 28, 0x01}};
    for (const Case &c : cases) {
        CvEditSession s = accessory();
        setCV(s, c.cv, 0x80);
        toggleParameter(s, c.box);
        EXPECT_EQ(cv(s, c.cv), 0x80 | c.mask) << c.box;
        EXPECT_TRUE(marked(s));
    }
    CvEditSession s = accessory();
    toggleAux(s, 7);
    toggleAux(s, 0);
    EXPECT_EQ(cv(s, 2), 0x81);
    setCV(s, 5, 30);
    s.bCVsChanged = false;
    EXPECT_FALSE(enterTimeOn(s, 2, 30));
    EXPECT_FALSE(s.bCVsChanged);
    EXPECT_TRUE(enterTimeOn(s, 2, 0));
    EXPECT_EQ(cv(s, 5), 0);
}
