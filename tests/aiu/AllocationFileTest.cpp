// The allocation file written and read back byte for byte, and the load that makes it current: every field is
// checked first, and a damaged file changes nothing; inputs let go elsewhere mark the allocation changed.
#include "aiu/AiuAllocation.h"
#include "core/state/AiuWrites.h"
#include "aiu/AllocationFile.h"
#include "core/MorvaneState.h"
#include "items/AccessoryOutputs.h"
#include "items/DemoItemList.h"
#include "link/AiuReport.h"
#include "link/StateAiuLayout.h"
#include "mimic/DemoMimicSet.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace aiu;

namespace {

// Every line ends in CR LF, as the file format needs; the damage cases show that a bare LF or CR
// is refused.
QByteArray line(const char *s) { return QByteArray(s) + "\r\n"; }

// Addresses 5 and 12: AIU 5 has turnout 20 on input 1, block 12 on input 3, linked turnout 3005 on input 14;
// AIU 12 has block 2047 on input 2 and turnout 2044 on input 9.
QByteArray twoRecords()
{
    QByteArray t = line(">Morvane-AIU") + line(":A05");
    const char *a5[] = {":T01 0020", ":T02 0000", ":B03 0012", ":T04 0000", ":T05 0000", ":T06 0000", ":T07 0000",
                        ":T08 0000", ":T09 0000", ":T10 0000", ":T11 0000", ":T12 0000", ":T13 0000", ":T14 3005"};
    for (const char *l : a5)
        t += line(l);
    t += line(":A12");
    const char *a12[] = {":T01 0000", ":B02 2047", ":T03 0000", ":T04 0000", ":T05 0000", ":T06 0000", ":T07 0000",
                         ":T08 0000", ":T09 2044", ":T10 0000", ":T11 0000", ":T12 0000", ":T13 0000", ":T14 0000"};
    for (const char *l : a12)
        t += line(l);
    // The file ends with one empty line.
    return t + "\r\n";
}

// Records what the load tells the toolbar, so the tests can check the auto-load state and its
// tooltip.
class Indicator : public AutoLoadIndicator
{
public:
    void showAutoLoad(bool on) override { this->on = on; }
    void setAutoLoadToolTip(const QString &t) override { tip = t; }
    bool on = false;
    QString tip;
};

class LoadTest : public ::testing::Test
{
protected:
    // Declared before settings, because members are built in declaration order and settings needs
    // a path inside dir; alloc likewise needs ms and settings.
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
    MorvaneState ms;
    AiuAllocation alloc{ms, settings};
    ScriptedMessages messages;
    Indicator indicator;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Every load shares one scripted message service and one indicator, so the tests can count the
    // boxes asked and read the indicator's last state.
    bool load(const QString &path) { return alloc.LoadAIUAllocation(path, messages, indicator); }
};

} // namespace

TEST(AllocationFile, WritesAndReadsBackByteForByte)
{
    const QByteArray fixture = twoRecords();
    // 14 + 2 × 160 + 2 is the header, the two records and the closing empty line.
    ASSERT_EQ(fixture.size(), 14 + 2 * 160 + 2);
    const ParseResult r = parseAllocation(fixture);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value->records.size(), 2);
    EXPECT_EQ(r.value->records[0].address, 5);
    // A block word is its number with 0x2000 set, so ":B03 0012" gives 0x200C (8204). Input n is
    // stored at index n − 1, so input 3 is words[2].
    EXPECT_EQ(r.value->records[0].words[2], 0x2000 | 12);
    EXPECT_EQ(r.value->records[0].words[13], 3005);
    EXPECT_EQ(r.value->records[1].words[1], 0x2000 | 2047);

    // An allocated address holds its own number; zero means it is not written.
    std::array<qint16, kAddresses> allocated{};
    AllInputs inputs{};
    for (const AllocationRecord &rec : r.value->records) {
        allocated[size_t(rec.address)] = qint16(rec.address);
        inputs[size_t(rec.address)] = rec.words;
    }
    // Re-encoding the parsed records has to give the fixture back byte for byte.
    EXPECT_EQ(encodeAllocation(allocated, inputs), fixture);
    // Nothing allocated: the header, its line end and one empty line.
    EXPECT_EQ(encodeAllocation({}, {}), QByteArray(">Morvane-AIU\r\n\r\n"));
    // A block input of kind only (its number still 0) is written as an unused turnout input.
    inputs[5][3] = qint16(0x2000);
    EXPECT_TRUE(encodeAllocation(allocated, inputs).contains(":T04 0000\r\n"));
}

TEST(AllocationFile, RefusesEveryDamage)
{
    const QByteArray good = twoRecords();
    struct Case {
        const char *what;
        QByteArray text;
        AllocationError::Kind kind;
    };
    // Each case changes one spot of a copy of the good file, so the only damage is the one it
    // names.
    auto replaced = [&](const char *from, const char *to) { return QByteArray(good).replace(from, to); };
    const Case cases[] = {
        {"header case", replaced(">Morvane-AIU", ">MORVANE-AIU"), AllocationError::Kind::Refused},
        {"cut before input 14", good.left(14 + 6 + 11 * 12), AllocationError::Kind::Refused},
        {"type letter", replaced(":T05 0000", ":X05 0000"), AllocationError::Kind::Refused},
        {"letter in value", replaced(":T01 0020", ":T01 00A0"), AllocationError::Kind::NotANumber},
        {"sign in value", replaced(":T01 0020", ":T01 -020"), AllocationError::Kind::NotANumber},
        {"address not a number", replaced(":A12", ":A1x"), AllocationError::Kind::NotANumber},
        {"address 64", replaced(":A12", ":A64"), AllocationError::Kind::OutOfRange},
        {"turnout 2500", replaced(":T01 0020", ":T01 2500"), AllocationError::Kind::OutOfRange},
        {"linked 5048", replaced(":T14 3005", ":T14 5048"), AllocationError::Kind::OutOfRange},
        {"block 2048", replaced(":B03 0012", ":B03 2048"), AllocationError::Kind::OutOfRange},
        {"an input named twice", replaced(":T02 0000", ":T01 0000"), AllocationError::Kind::Refused},
        {"input 15", replaced(":T02 0000", ":T15 0000"), AllocationError::Kind::OutOfRange},
        {"input 00", replaced(":T02 0000", ":T00 0000"), AllocationError::Kind::OutOfRange},
        {"input number not a number", replaced(":T02 0000", ":T0x 0000"), AllocationError::Kind::NotANumber},
        {"bare LF inside a record", replaced(":T02 0000\r\n", ":T02 0000\n"), AllocationError::Kind::Refused},
        {"bare CR inside a record", replaced(":T02 0000\r\n", ":T02 0000\r"), AllocationError::Kind::Refused},
        {"bare LF after the AIU line", replaced(":A05\r\n", ":A05\n"), AllocationError::Kind::Refused},
    };
    // Every case must fail with its expected kind; the message texts are checked in the load
    // tests.
    for (const Case &c : cases) {
        const ParseResult r = parseAllocation(c.text);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(int(r.error.kind), int(c.kind)) << c.what;
    }
    // These codes appear in the load error text as "Error 13" and "Error 9".
    EXPECT_EQ(AllocationError{AllocationError::Kind::NotANumber}.code(), 13);
    EXPECT_EQ(AllocationError{AllocationError::Kind::OutOfRange}.code(), 9);
}

TEST(AllocationFile, InputLinesLandOnTheInputTheyName)
{
    // Input lines 1 and 14 of AIU 5 swapped, input 3 moved to the end: each value still reaches its own input.
    QByteArray moved = twoRecords();
    // The swap passes through a third line text, so the second replace cannot also match the line
    // that the first replace wrote.
    moved.replace(":T01 0020\r\n", ":T99 9999\r\n")
        .replace(":T14 3005\r\n", ":T01 0020\r\n")
        .replace(":T99 9999\r\n", ":T14 3005\r\n");
    // Input 3 now follows input 4.
    moved.replace(":B03 0012\r\n:T04 0000\r\n", ":T04 0000\r\n:B03 0012\r\n");
    const ParseResult as = parseAllocation(twoRecords()), swapped = parseAllocation(moved);
    ASSERT_TRUE(as.ok());
    ASSERT_TRUE(swapped.ok());
    // Confirms that the replacements took effect, so equal words prove that line order does not
    // matter.
    ASSERT_NE(moved, twoRecords());
    ASSERT_EQ(swapped.value->records.size(), 2);
    EXPECT_EQ(swapped.value->records.at(0).words, as.value->records.at(0).words);
    EXPECT_EQ(swapped.value->records.at(0).words[0], 20);
    EXPECT_EQ(swapped.value->records.at(0).words[2], qint16(12 | kBlockKind));
    EXPECT_EQ(swapped.value->records.at(0).words[13], 3005);
}

TEST(AllocationFile, FindsInputsAllocatedTwice)
{
    std::array<qint16, kAddresses> allocated{};
    AllInputs inputs{};
    allocated[5] = 5;
    allocated[12] = 12;
    // Index 1 is input 2 of AIU 5, which is why the duplicate is reported as (5, 2).
    inputs[5][1] = 20;
    inputs[12][3] = 3020;                // a linked turnout 20 is no duplicate of turnout 20
    inputs[12][4] = qint16(0x2000 | 20); // nor is block 20
    EXPECT_FALSE(findDuplicate(allocated, inputs));
    // Turnout 20 again, on input 9 of AIU 12: the same kind and number, so this time it is a
    // duplicate.
    inputs[12][8] = 20;
    const auto d = findDuplicate(allocated, inputs);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->block);
    EXPECT_EQ(d->number, 20);
    EXPECT_EQ(std::make_tuple(d->firstAddress, d->firstInput, d->secondAddress, d->secondInput),
              std::make_tuple(5, 2, 12, 9));
    // An address not marked allocated is not written, so it collides with nothing.
    allocated[12] = 0;
    EXPECT_FALSE(findDuplicate(allocated, inputs));
    EXPECT_EQ(defaultFileName(QDate(2026, 12, 13)), QStringLiteral("AIU-Allocation-13-Dec-26.abk"));
}

TEST_F(LoadTest, MakesTheFileCurrentWithItsBackReferences)
{
    // Turnout 5's slot 4 holds high bits that the load keeps; only the low part is replaced, as
    // the check after the load shows.
    ms.turnoutsOwned().TurnoutTable[5][4] = int16_t(0x7C00 | 0x3FF);
    ms.blocksOwned().BlockTable[12] = int16_t(0x1000 | 0x800 | 7); // on a mimic, occupied, sensed by an older input
    settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastAIUFile"), dir.filePath(QStringLiteral("a.abk")));
    const QString path = write(QStringLiteral("a.abk"), twoRecords());
    // Set beforehand so that the load can be seen to clear it.
    ms.aiuOwned().bStartAIUAuto = true;
    ASSERT_TRUE(load(path));
    EXPECT_TRUE(messages.asked().isEmpty());
    EXPECT_TRUE(ms.aiu().bAIUAllocLoaded);
    EXPECT_EQ(ms.aiu().sAIUAllocFile, path);
    EXPECT_EQ(alloc.iAIUAllocCount, 2);
    EXPECT_EQ(ms.aiu().AIUAllocated[5], 5);
    EXPECT_EQ(ms.aiu().AIUAllocated[12], 12);
    EXPECT_EQ(ms.aiu().AIUInputs[5][0], 20);
    // A back reference is address × 16 + input index: turnout 20 on AIU 5, input 1 (index 0),
    // gives 80 in TurnoutTable[20][3].
    EXPECT_EQ(ms.turnouts().TurnoutTable[20][3], 5 * 16 + 0);
    EXPECT_EQ(ms.aiu().AIUInputs[5][2], 8204);
    // Block 12, sensed at AIU 5 index 2, gets 5 × 16 + 2 = 82. The 0x1000 flag stays, while the
    // earlier 0x800 and 7 are replaced.
    EXPECT_EQ(ms.blocks().BlockTable[12], 0x1000 | 82); // the mimic's flag stays
    EXPECT_EQ(ms.aiu().AIUInputStates[5][2], QStringLiteral("E"));
    EXPECT_EQ(ms.aiu().AIUInputs[5][13], 3005);
    // The linked 3005 refers to turnout 5, whose slot 4 gets 5 × 16 + 13 = 93 under the kept
    // 0x7C00 bits.
    EXPECT_EQ(ms.turnouts().TurnoutTable[5][4], int16_t(0x7C00 | (5 * 16 + 13)));
    EXPECT_EQ(ms.aiu().AIUInputStates[5][13], QStringLiteral("N"));
    // AIU 12, input 9 (index 8) gives 12 × 16 + 8 = 200.
    EXPECT_EQ(ms.turnouts().TurnoutTable[2044][3], 12 * 16 + 8);
    // The automatic load is on now, and the toolbar says which file.
    EXPECT_TRUE(ms.aiu().bAutoLoadAIU);
    // A successful load turns the automatic load on, saves AIULoadAuto as "1" and clears
    // bStartAIUAuto.
    EXPECT_FALSE(ms.aiu().bStartAIUAuto);
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Main"), QStringLiteral("AIULoadAuto")), QStringLiteral("1"));
    EXPECT_TRUE(indicator.on);
    // The tooltip names only the file, not its folder.
    EXPECT_EQ(indicator.tip, QStringLiteral("Loaded - a.abk"));
}

TEST_F(LoadTest, AnAiuReportedBeforeTheLoadReportsEveryInputAgainAfterIt)
{
    // AIU 5 is found and has reported once (all inputs clear) before any allocation was current.
    ms.transfersOwned().iNumDetAIUs = 1;
    ms.transfersOwned().DetAIUList[0] = 5;
    StateAiuLayout layout(ms);
    // No allocation is current yet, so this report leaves block 12 at 0.
    applyAiuReport(AiuReport{5, 0x0000, 0x3FFF}, layout);
    ASSERT_EQ(ms.blocks().BlockTable[12], 0);
    ASSERT_TRUE(load(write(QStringLiteral("a.abk"), twoRecords())));
    // A forced report with nothing changed now shows block 12 (input 3, clear) occupied and turnout 20 sensed.
    const AiuReportEffects fx = applyAiuReport(AiuReport{5, 0x0000, 0x0000}, layout);
    // 82 is the back reference to AIU 5 index 2, now joined by the occupied bit that the earlier
    // test names.
    EXPECT_EQ(ms.blocks().BlockTable[12], 0x800 | 82);
    EXPECT_TRUE(fx.blocks.contains(12));
    EXPECT_TRUE(fx.turnouts.contains(20));
    EXPECT_EQ(ms.aiu().AIUInputStates[5][2], QStringLiteral("O"));
    // Once applied, an unchanged report stays quiet again.
    EXPECT_TRUE(applyAiuReport(AiuReport{5, 0x0000, 0x0000}, layout).blocks.isEmpty());
}

// The cab status window lets every input of an AIU go: the allocation then differs from its file, so the exit
// path offers to save it; an AIU with nothing allocated changes nothing.
TEST_F(LoadTest, InputsLetGoByTheCabWindowMarkTheAllocationChanged)
{
    ASSERT_TRUE(load(write(QStringLiteral("a.abk"), twoRecords())));
    ASSERT_FALSE(ms.aiu().bAIUAllocChanged);
    // AIU 40 has nothing allocated, so clearing it leaves the changed flag false.
    AiuWrites(ms).clearInputs(40);
    EXPECT_FALSE(ms.aiu().bAIUAllocChanged);
    // Confirms that AIU 12 has something to clear; without this the flag check below would prove
    // nothing.
    ASSERT_NE(ms.aiu().AIUInputs[12][1], 0);
    AiuWrites(ms).clearInputs(12);
    for (qint16 w : ms.aiu().AIUInputs[12])
        EXPECT_EQ(w, 0);
    EXPECT_TRUE(ms.aiu().bAIUAllocChanged);
}

TEST_F(LoadTest, RepeatedRecordsAndAddressZero)
{
    QByteArray t = line(">Morvane-AIU");
    // Writes an AIU line, the given first input line, then inputs 2 to 14 as zero.
    auto record = [&](const char *addr, const char *first) {
        t += line(addr);
        t += line(first);
        for (int i = 2; i <= 14; ++i)
            t += line(QStringLiteral(":T%1 0000").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData());
    };
    // Address 0 is loaded into AIUInputs[0]; because an allocated address holds its own number,
    // AIUAllocated[0] reads 0 either way.
    record(":A00", ":T01 0007");
    record(":A03", ":T01 0011");
    record(":A03", ":T01 0000"); // a zero of a repeated record leaves the earlier value
    t += "\r\n";
    // The load replaces the whole allocation, so an input left from an earlier one must be
    // cleared.
    ms.aiuOwned().AIUInputs[40][0] = 99; // a previous allocation is gone
    ASSERT_TRUE(load(write(QStringLiteral("r.abk"), t)));
    // Every record is counted, the repeat and address 0 included, giving 3.
    EXPECT_EQ(alloc.iAIUAllocCount, 3);
    EXPECT_EQ(ms.aiu().AIUInputs[0][0], 7);
    EXPECT_EQ(ms.aiu().AIUAllocated[0], 0);
    EXPECT_EQ(ms.aiu().AIUInputs[3][0], 11);
    EXPECT_EQ(ms.aiu().AIUInputs[40][0], 0);
    // Only the header: an empty allocation, loaded.
    ASSERT_TRUE(load(write(QStringLiteral("e.abk"), ">Morvane-AIU\r\n\r\n")));
    EXPECT_EQ(alloc.iAIUAllocCount, 0);
    EXPECT_EQ(ms.aiu().AIUInputs[3][0], 0);
    EXPECT_TRUE(ms.aiu().bAIUAllocLoaded);
}

TEST_F(LoadTest, DamagedFileChangesNothingAndSwitchesTheAutomaticLoadOff)
{
    // This good load fixes the state that each damaged load must leave untouched.
    ASSERT_TRUE(load(write(QStringLiteral("good.abk"), twoRecords())));
    const auto inputsBefore = ms.aiu().AIUInputs;
    const auto turnoutsBefore = ms.turnouts().TurnoutTable;
    const auto blocksBefore = ms.blocks().BlockTable;
    const QString goodPath = ms.aiu().sAIUAllocFile;
    // Changing turnout 20 to 21 and AIU 12 to 13 means any partly applied load would show in the
    // tables.
    QByteArray cut = twoRecords().replace(":T01 0020", ":T01 0021").replace(":A12", ":A13");
    cut.chop(60); // AIU 13's record ends before its 14th input

    struct Case {
        const char *what;
        QString path;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {"cut short", write(QStringLiteral("cut.abk"), cut), QStringLiteral("AIU Allocation Load Error"),
         QStringLiteral("Unable to Load AIU Allocation File     \r\n\r\nSelected File is Incorrect or Corrupt    ")},
        {"wrong header",
         write(QStringLiteral("hdr.abk"), twoRecords().replace(">Morvane-AIU", ">morvane-AIU")),
         QStringLiteral("AIU Allocation Load Error"),
         {}},
        {"letter", write(QStringLiteral("l.abk"), twoRecords().replace(":T09 2044", ":T09 20x4")),
         QStringLiteral("Incorrect File Format"), QStringLiteral("Address / Data Error in Backup File - Error 13")},
        {"too big", write(QStringLiteral("b.abk"), twoRecords().replace(":B02 2047", ":B02 2048")),
         QStringLiteral("Incorrect File Format"), QStringLiteral("Address / Data Error in Backup File - Error 9")},
        {"missing", dir.filePath(QStringLiteral("none.abk")), QStringLiteral("Incorrect File Format"),
         QStringLiteral("Address / Data Error in Backup File - Error 53")},
    };
    for (const Case &c : cases) {
        // The auto-load flags and the indicator are switched on before each case, so that each
        // failure is seen to switch them off.
        ms.aiuOwned().bAutoLoadAIU = true;
        indicator.on = true;
        ms.aiuOwned().bStartAIUAuto = true;
        const qsizetype asked = messages.asked().size();
        EXPECT_FALSE(load(c.path)) << c.what;
        // Exactly one box per failed load.
        ASSERT_EQ(messages.asked().size(), asked + 1) << c.what;
        EXPECT_EQ(messages.asked().last().title, c.title) << c.what;
        // An empty text, as in the wrong-header case, means only the title and the style are
        // checked.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(messages.asked().last().message, c.text) << c.what;
        }
        EXPECT_EQ(messages.asked().last().style, Msg::Exclamation) << c.what;
        EXPECT_EQ(ms.aiu().AIUInputs, inputsBefore) << c.what;
        EXPECT_EQ(ms.turnouts().TurnoutTable, turnoutsBefore) << c.what;
        EXPECT_EQ(ms.blocks().BlockTable, blocksBefore) << c.what;
        // The file name and the loaded flag stay as the earlier good load left them.
        EXPECT_EQ(ms.aiu().sAIUAllocFile, goodPath) << c.what;
        EXPECT_TRUE(ms.aiu().bAIUAllocLoaded) << c.what;
        EXPECT_FALSE(ms.aiu().bAutoLoadAIU) << c.what;
        EXPECT_FALSE(ms.aiu().bStartAIUAuto) << c.what;
        EXPECT_FALSE(indicator.on) << c.what;
        EXPECT_EQ(indicator.tip, QStringLiteral("Auto Load AIU Allocation")) << c.what;
        EXPECT_EQ(settings.GetSetting(QStringLiteral("Main"), QStringLiteral("AIULoadAuto")), QStringLiteral("0"));
    }
}

TEST(AllocationFile, DemonstrationFileFitsTheDemonstrationItemListAndMimicSet)
{
    QFile f(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/AIU-Allocation-Demo-44.abk"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const ParseResult r = parseAllocation(text);
    ASSERT_TRUE(r.ok());
    ASSERT_FALSE(r.value->records.isEmpty());
    // Every sensed turnout is an output of an accessory item of the demonstration list.
    QSet<int> outputs;
    // Collects the address of every output of every accessory item.
    for (clsItem &item : DemoItemList::items())
        if (item.ItemType() == clsItem::TypeAccessory) {
            const AccessoryOutputs o = AccessoryOutputs::of(item);
            for (int n = 0; n < o.count; ++n)
                outputs.insert(o.address[size_t(n)]);
        }
    // Every sensed block is a block drawn on the demonstration mimic set, so its occupancy shows there.
    QSet<int> blocks;
    // Scans all 16 × 16 cells of every diagram; a cell whose block is 0 has none.
    for (const clsMimic &m : DemoMimicSet::diagrams())
        for (int c = 0; c < 16; ++c)
            for (int r = 0; r < 16; ++r)
                if (m.blockOf(c, r) != 0)
                    blocks.insert(m.blockOf(c, r));
    std::array<qint16, kAddresses> allocated{};
    AllInputs inputs{};
    int turnouts = 0, sensedBlocks = 0;
    for (const AllocationRecord &rec : r.value->records) {
        // The demonstration file uses no address below 2.
        EXPECT_GE(rec.address, 2);
        allocated[size_t(rec.address)] = qint16(rec.address);
        inputs[size_t(rec.address)] = rec.words;
        for (qint16 w : rec.words)
            if (isBlockWord(w)) {
                EXPECT_TRUE(blocks.contains(wordNumber(w))) << wordNumber(w);
                ++sensedBlocks;
            } else if (w != 0) {
                EXPECT_TRUE(outputs.contains(w)) << w;
                ++turnouts;
            }
    }
    // Both kinds must appear at least once, so the checks in the loop cannot pass on an empty
    // file.
    EXPECT_GT(turnouts, 0);
    EXPECT_GT(sensedBlocks, 0);
    // No input is allocated twice, and encoding the parsed records gives the file back byte for
    // byte.
    EXPECT_FALSE(findDuplicate(allocated, inputs));
    // It is the file the window would write for it.
    EXPECT_EQ(encodeAllocation(allocated, inputs), text);
}
