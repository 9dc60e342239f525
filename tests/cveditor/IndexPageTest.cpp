// Index-page selection: the bytes of every command a CV on an index page costs, on the programming track
// and on the main line, and what the working copy and the index cells show afterwards.
#include "cveditor/IndexPage.h"

#include "cveditor/CvEditSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace indexpage;

namespace {

std::string indexPageHex(const QByteArray &b) { return b.toHex(' ').toUpper().toStdString(); }

CvEditSession indexPageSession(char profile, int pages)
{
    CvEditSession s;
    s.EditItem.setItemType(clsItem::TypeLoco);
    s.EditItem.setFlagAt(6, QLatin1Char(profile));
    s.EditItem.setIndexPages(qint16(pages));
    return s;
}

// Runs one CV through the selector, every reply acknowledged, and gives the commands sent.
std::vector<std::string> run(Selector &sel, CvEditSession &s, const Request &r, Sequence &seq, bool qsi = false)
{
    std::vector<std::string> out;
    for (int guard = 0; guard < 4; ++guard) {
        const Step st = qsi ? sel.qsi(s, r, true, seq) : sel.nmra(s, r, true, seq);
        out.push_back(indexPageHex(st.command));
        if (st.last || st.command.isEmpty())
            break;
    }
    return out;
}

} // namespace

TEST(IndexPage, SingleCommandsAreByteExact)
{
    const struct {
        QByteArray command;
        const char *expected;
    } cases[] = {
        {indexpage::enterProgTrack(0x21), "01 21 9E"},
        {indexpage::leaveProgTrack(0x41), "01 41 9F"},
        {progTrackWrite(0x41, 0, 31, 16), "04 41 A0 00 1F 10"},
        {progTrackWrite(0x61, 1, 512, 9), "04 61 A8 02 00 09"},
        {progTrackRead(0xC2, 0, 3), "03 C2 A1 00 03"},
        {progTrackRead(0xE2, 1, 897), "03 E2 A9 03 81"},
        {pageRegisterWrite(0x41), "03 41 A6 06 01"},
        {registerRead(0xE2, 1), "02 E2 A7 01"},
        {registerRead(0xA2, 29), "02 A2 A7 05"},
        {opsWriteUsb({0, 3, false}, 31, 16), "06 01 AE 00 03 00 1F 10"},
        {opsWriteSerial({0, 3, false}, 31, 16), "07 01 95 08 03 EC 1E 10 E1"},
        {opsWriteSerial({0xC1, 0x2C, true}, 1, 1), "08 01 96 08 C1 2C EC 00 01 00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(indexPageHex(c.command), c.expected);
    EXPECT_EQ(locoAddress(3, 0xC4, 0xD2, 0x22).hi, 0xC4);
    EXPECT_EQ(locoAddress(3, 0xC4, 0xD2, 0x02).lo, 3);
}

TEST(IndexPage, SequenceTagsCycleThroughThreeBases)
{
    Sequence seq;
    std::vector<int> writes, reads;
    for (int i = 0; i < 4; ++i)
        writes.push_back(seq.nextWrite());
    seq.restart();
    for (int i = 0; i < 4; ++i)
        reads.push_back(seq.nextRead());
    EXPECT_EQ(writes, (std::vector<int>{0x41, 0x61, 0x21, 0x41}));
    EXPECT_EQ(reads, (std::vector<int>{0xC2, 0xE2, 0xA2, 0xC2}));
}

TEST(IndexPage, NmraPageIsSelectedOncePerGrid)
{
    CvEditSession s = indexPageSession('2', 4);
    s.EditItem.setIndexCV(1, 0, 5);
    s.EditItem.setIndexCV(1, 1, 7);
    s.EditItem.setIndexCV(1, 128, 9);
    Selector sel;
    Sequence seq; // the entry command carried 0x21
    Request r{false, Track::Programming, 0, 4, 1025, 0, {}};
    EXPECT_EQ(run(sel, s, r, seq),
              (std::vector<std::string>{"04 41 A0 00 1F 10", "04 61 A0 00 20 01", "04 21 A0 01 01 05"}));
    EXPECT_EQ(s.EditItem.MainCV(30), 16);
    EXPECT_EQ(s.EditItem.MainCV(31), 1);
    EXPECT_EQ(s.grids.colour(0, 32), CvGrids::Done);
    // The next CV of the same grid goes at once; the other half of the page selects the page anew.
    r.virtualCV = 1026;
    EXPECT_EQ(run(sel, s, r, seq), (std::vector<std::string>{"04 41 A0 01 02 07"}));
    r.grid = 5;
    r.virtualCV = 1153;
    EXPECT_EQ(run(sel, s, r, seq),
              (std::vector<std::string>{"04 61 A0 00 1F 10", "04 21 A0 00 20 01", "04 41 A0 01 81 09"}));
    // A dialog opened or closed forgets the page.
    sel.forgetPage();
    EXPECT_EQ(run(sel, s, r, seq).size(), 3u);
}

TEST(IndexPage, NmraDecoderCvOfEachPage)
{
    const struct {
        int grid, virtualCV, decoderCV;
    } cases[] = {{2, 258, 258},  {3, 512, 512},  {4, 1025, 257}, {5, 1280, 512},
                 {6, 1282, 258}, {7, 1536, 512}, {9, 1792, 512}, {11, 2048, 512}};
    for (const auto &c : cases)
        EXPECT_EQ(decoderCV(c.grid, c.virtualCV), c.decoderCV) << c.virtualCV;

    CvEditSession s = indexPageSession('2', 4);
    s.EditItem.setExtCV(1, 0x2A);
    Selector sel;
    Sequence seq;
    EXPECT_EQ(run(sel, s, {false, Track::Programming, 1, 2, 258, 0, {}}, seq),
              (std::vector<std::string>{"04 41 A8 00 1F 10", "04 61 A8 00 20 00", "04 21 A8 01 02 2A"}));
}

TEST(IndexPage, MainLineWritesOnUsbAndSerial)
{
    CvEditSession s = indexPageSession('2', 4);
    s.EditItem.setIndexCV(2, 1, 5);
    const struct {
        Track track;
        std::vector<std::string> expected;
    } cases[] = {
        {Track::MainSerial, {"07 01 95 08 03 EC 1E 10 E1", "07 01 95 08 03 EC 1F 02 F2", "07 01 95 08 03 ED 01 05 EA"}},
        {Track::MainUsb, {"06 01 AE 00 03 00 1F 10", "06 01 AE 00 03 00 20 02", "06 01 AE 00 03 01 02 05"}},
    };
    for (const auto &c : cases) {
        Selector sel;
        Sequence seq;
        const std::vector<std::string> sent = run(sel, s, {false, c.track, 0, 6, 1282, 0, {0, 3, false}}, seq);
        EXPECT_EQ(sent, c.expected);
        // Nothing is acknowledged on the main line: the index cells are marked done all the same.
        EXPECT_EQ(s.grids.colour(0, 32), CvGrids::Done);
        EXPECT_EQ(seq.base, 32) << "the main line leaves the sequence alone";
    }
}

TEST(IndexPage, QsiWritesBothIndexCvsBeforeEveryTarget)
{
    CvEditSession s = indexPageSession('3', 4);
    s.EditItem.setIndexCV(1, 1, 0x44);
    s.EditItem.setIndexCV(4, 300 - 256, 0x55);
    Selector sel;
    Sequence seq;
    Request r{false, Track::Programming, 0, 4, 1026, 0x330100, {}};
    EXPECT_EQ(run(sel, s, r, seq, true),
              (std::vector<std::string>{"04 41 A0 00 31 01", "04 61 A0 00 32 00", "04 21 A0 00 33 44"}));
    EXPECT_EQ(s.EditItem.MainCV(48), 1);
    EXPECT_EQ(s.EditItem.MainCV(49), 0);
    EXPECT_EQ(s.EditItem.MainCV(50), 0x44);
    EXPECT_FALSE(sel.qsiActive());

    // Page 4, a target above 128: the value comes from page 4 and the target cell lies in grid 1.
    r = {false, Track::Programming, 0, 11, 1793 + 300 - 256, 0x820101, {}};
    EXPECT_EQ(run(sel, s, r, seq, true).back(), "04 21 A0 00 82 55");
    EXPECT_EQ(s.EditItem.MainCV(129), 0x55);

    // The read of a verify run ends the sequence; a cell with no address sends nothing at all.
    r = {true, Track::Programming, 0, 4, 1026, 0x330100, {}};
    seq.restart();
    EXPECT_EQ(run(sel, s, r, seq, true).back(), "03 A2 A1 00 33");
    EXPECT_EQ(s.grids.colour(0, 51), CvGrids::InProgress);
    r.qsiAddress = 0;
    EXPECT_EQ(run(sel, s, r, seq, true), (std::vector<std::string>{""}));
    EXPECT_FALSE(sel.qsiActive());
}

TEST(IndexPage, AnIndexWriteNotAcknowledgedIsMarkedAndTheSequenceGoesOn)
{
    CvEditSession s = indexPageSession('2', 4);
    Selector sel;
    Sequence seq;
    const Request r{true, Track::Programming, 0, 4, 1030, 0, {}};
    sel.nmra(s, r, true, seq);                    // CV31 = 16
    const Step cv32 = sel.nmra(s, r, false, seq); // its reply failed
    EXPECT_EQ(s.grids.colour(0, 31), CvGrids::Changed);
    EXPECT_EQ(indexPageHex(cv32.command), "04 61 A0 00 20 01");
    const Step read = sel.nmra(s, r, true, seq);
    EXPECT_TRUE(read.last);
    EXPECT_EQ(indexPageHex(read.command), "03 A2 A1 01 06");
}
