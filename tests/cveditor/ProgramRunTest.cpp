// The programming run against a recording link on a fake clock: the walk over the grids, the commands of each
// mode on both tracks in order, the cells coloured only by acknowledged writes, and every ending (completed,
// failed, cancelled, refused) giving the track and the link back.
#include "cveditor/CvEditSession.h"
#include "cveditor/CvGrids.h"
#include "cveditor/ProgTrack.h"
#include "cveditor/ProgramRun.h"

#include "../link/LinkFakes.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the station link. It records every command sent and every call made, in order, so
// tests can check both. The connection starts connected and not USB.
struct ProgramRunFakeProgLink : ProgTrackLink {
    Connection conn{true, false, 0, 0, nce::SystemKind::PowerPro};
    QList<QByteArray> sent;
    QStringList calls;
    // Id handed to the next accepted command, counting from 1. answer() reports nextId - 1, which
    // is the id of the last command sent.
    quint32 nextId = 1;

    Connection connection() const override { return conn; }
    // When disconnected, it calls back with id 0 and records nothing. Otherwise it records the
    // command and calls back at once with a fresh id.
    void send(const QByteArray &c, std::function<void(quint32)> taken) override
    {
        if (!conn.connected) {
            taken(0);
            return;
        }
        sent << c;
        taken(nextId++);
    }
    void setProgVrfyMode(bool on) override { calls << QStringLiteral("ProgVrfyMode %1").arg(on); }
    // Grants the link at once, inside the call, so a run can send its first command straight from
    // confirm().
    void takeLink(std::function<void(bool)> done) override
    {
        calls << QStringLiteral("take");
        done(true);
    }
    void giveBackLink() override { calls << QStringLiteral("give back"); }
};

// Uppercase hex with single spaces. For example, the bytes 0x01 0x21 0x9E give "01 21 9E".
QString programRunHex(const QByteArray &b) { return QString::fromLatin1(b.toHex(' ').toUpper()); }

// Builds a session whose CV1 is 3 and CV29 is 0x06, with the profile character placed after
// "__P__" in the flags. Every cell of every grid starts Normal, so only cells a test marks are in
// scope. captureTrackAddress() runs after CV1 is set, so the track address starts at 3.
CvEditSession programRunSession(const QString &type, QChar profile, int index = 0)
{
    CvEditSession s;
    s.EditItem = clsItem::blankTemplate();
    s.EditItem.setItemType(type);
    s.EditItem.setItemFlags(QStringLiteral("__P__") + profile + QStringLiteral("____"));
    s.EditItem.setMainCV(0, 3);
    s.EditItem.setMainCV(28, 0x06);
    s.ItemIndex = index;
    // Cells are numbered 1 to 128 within each grid.
    for (int g = 0; g < CvGrids::GridCount; ++g)
        for (int k = 1; k <= 128; ++k)
            s.grids.setColour(g, k, CvGrids::Normal);
    s.captureTrackAddress();
    return s;
}

struct RunFixture : ::testing::Test {
    ProgramRunFakeProgLink link;
    FakeScheduler sched;
    ProgTrack track{link, sched};
    CvEditSession s = programRunSession(clsItem::TypeLoco, u'0');
    // Built by make() rather than here, so each test can shape the session first. Calling make()
    // again replaces the earlier run.
    std::unique_ptr<ProgramRun> run;
    QList<ProgramRun::Outcome> ended;

    void make()
    {
        run = std::make_unique<ProgramRun>(s, track, sched);
        QObject::connect(run.get(), &ProgramRun::ended, [this](ProgramRun::Outcome o) { ended << o; });
    }
    // CV numbers are 1-based. The grid is (cv - 1) / 128 and the cell is cv - 128 * grid. CV 128
    // maps to grid 0, cell 128; CV 129 maps to grid 1, cell 1.
    void change(int cv, quint8 value)
    {
        s.EditItem.setMainCV(cv - 1, value);
        s.grids.setColour((cv - 1) / 128, cv - 128 * ((cv - 1) / 128), CvGrids::Changed);
    }
    quint32 colour(int cv) const { return s.grids.colour((cv - 1) / 128, cv - 128 * ((cv - 1) / 128)); }
    // The station answers the last command sent.
    void answer(bool ack = true, int tagOverride = -1)
    {
        ASSERT_TRUE(track.waiting());
        const QByteArray &c = link.sent.last();
        const quint8 tag = tagOverride >= 0 ? quint8(tagOverride) : quint8(quint8(c[1]) & 0xE0);
        track.onProgramVerify(tag, 0, ack, link.nextId - 1);
    }
    // The station answers at once, and the run takes the answer at its next tick.
    void answerAtTick(bool ack = true, int tagOverride = -1)
    {
        answer(ack, tagOverride);
        // One tick is 1000 ms, the interval the tests below measure.
        sched.advance(1000);
    }
    // Answers every command with '!' (moving the clock over each pause) until the run ends.
    void answerAll()
    {
        // The guard stops a run that never ends from hanging the test. Each pass either answers a
        // waiting command or moves the clock one tick.
        for (int guard = 0; guard < 2000 && run->active(); ++guard) {
            if (track.waiting())
                answer();
            else
                sched.advance(1000);
        }
    }
    QStringList sentHex() const
    {
        QStringList out;
        for (const QByteArray &c : link.sent)
            out << programRunHex(c);
        return out;
    }
};

} // namespace

// Only CVs 3, 5 and 6 are marked Changed, and scope 2 writes exactly those. The CVs go in
// ascending order, and the entry comes before them and the leave after.
TEST_F(RunFixture, PagedWriteOfAChangedCvOnTheProgrammingTrack)
{
    change(3, 25);
    change(5, 200);
    change(6, 7);
    make();
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);
    // The entry goes out at once, inside confirm(), under tag 0x20.
    EXPECT_EQ(sentHex(), QStringList({"01 21 9E"}));
    answer();
    // The decoder powers up before the first write.
    sched.advance(1499);
    EXPECT_EQ(link.sent.size(), 1);
    sched.advance(1);
    // The write command is length 04, tag 0x40, then op, CV 00 03 and value 0x19 = 25. Tags rotate
    // 0x20, 0x40, 0x60 and back to 0x20 from one command to the next.
    EXPECT_EQ(programRunHex(link.sent.last()), QStringLiteral("04 41 A0 00 03 19"));
    EXPECT_EQ(colour(3), CvGrids::InProgress);
    // An answer that comes early waits for the tick, one interval after the command went out.
    sched.advance(200);
    answer();
    sched.advance(799);
    EXPECT_EQ(link.sent.size(), 2) << "nothing before the tick";
    EXPECT_EQ(colour(3), CvGrids::InProgress);
    sched.advance(1);
    EXPECT_EQ(colour(3), CvGrids::Done);
    EXPECT_EQ(programRunHex(link.sent.last()), QStringLiteral("04 61 A0 00 05 C8"));
    // An answer that misses a tick is taken at the one after: the run never hurries to make up.
    sched.advance(1000);
    EXPECT_EQ(link.sent.size(), 3);
    sched.advance(300);
    answer();
    sched.advance(699);
    EXPECT_EQ(link.sent.size(), 3);
    sched.advance(1);
    EXPECT_EQ(programRunHex(link.sent.last()), QStringLiteral("04 21 A0 00 06 07"));
    answerAtTick();
    // After the last Changed CV, the leave command goes out under the next tag, 0x40.
    EXPECT_EQ(programRunHex(link.sent.last()), QStringLiteral("01 41 9F"));
    answer();
    EXPECT_TRUE(run->active()) << "the leave answer is taken at the closing tick";
    sched.advance(1000);
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Completed}));
    EXPECT_EQ(run->resultText(), QStringLiteral("Programming Completed Successfully"));
    EXPECT_EQ(colour(5), CvGrids::Done);
    // The link is taken before verify mode is switched on, and given back only after verify mode
    // is switched off.
    EXPECT_EQ(link.calls, QStringList({"take", "ProgVrfyMode 1", "ProgVrfyMode 0", "give back"}));
    // Holder 0 means no run holds the track any more.
    EXPECT_EQ(track.holder(), 0);
}

TEST_F(RunFixture, ModesWriteTheirCommands)
{
    struct Case {
        int mode;
        // Only the first three CV commands are compared in modes 0 and 1, because scope 0 walks
        // every CV.
        QStringList cvCommands; // after the entry (and the page register)
    };
    const Case cases[] = {
        {0, {"04 41 A0 00 01 03", "04 61 A0 00 02 00", "04 21 A0 00 03 00"}},
        {1, {"04 41 A8 00 01 03", "04 61 A8 00 02 00", "04 21 A8 00 03 00"}},
        // Register mode: the page register, then CVs 1-4, 7, 8 and 29 (register 5) only.
        {2,
         {"03 41 A6 06 01", "03 61 A6 01 03", "03 21 A6 02 00", "03 41 A6 03 00", "03 61 A6 04 00", "03 21 A6 07 00",
          "03 41 A6 08 00", "03 61 A6 05 06"}},
        // Address mode: CV1 alone.
        {3, {"03 41 A6 06 01", "03 61 A6 01 03"}},
    };
    for (const Case &c : cases) {
        // make() builds a fresh run for each mode. Clearing sent keeps sentHex() to this mode's
        // commands.
        link.sent.clear();
        ended.clear();
        make();
        run->options.mode = c.mode;
        // Scope 0 takes every CV in the range, not only Changed ones, so CV2 and CV3 go out with
        // the template's value 0.
        run->options.scope = 0;
        run->confirm(ProgramRun::Start::Confirm);
        answerAll();
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended[0], ProgramRun::Outcome::Completed) << c.mode;
        QStringList got = sentHex();
        ASSERT_GE(got.size(), 2);
        EXPECT_EQ(got.first(), QStringLiteral("01 21 9E"));
        got.removeFirst();
        got.removeLast(); // the leave command
        // In register and address mode the whole remaining list is compared, so any extra register
        // write fails the case.
        if (c.mode <= 1)
            got = got.mid(0, 3);
        EXPECT_EQ(got, c.cvCommands) << c.mode;
    }
}

TEST_F(RunFixture, FailedWriteKeepsTheCellMarkedAndGivesEverythingBack)
{
    change(3, 25);
    change(7, 1);
    make();
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);
    answer();
    sched.advance(1500);
    // The write of CV3 is refused. The next command is the leave, and CV7 is never sent.
    answerAtTick(false); // no decoder on the track
    EXPECT_EQ(colour(3), CvGrids::Changed) << "never whitened as if written";
    // Failed cells are keyed by grid and cell, here {0, 3}.
    EXPECT_EQ(run->failedCells().count({0, 3}), 1u);
    EXPECT_EQ(programRunHex(link.sent.last()), QStringLiteral("01 61 9F"));
    answerAtTick();
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Failed}));
    EXPECT_EQ(colour(7), CvGrids::Changed) << "nothing after the failure is written";
    EXPECT_EQ(link.calls.last(), QStringLiteral("give back"));

    // An acknowledgement under another tag is a late answer of an earlier command: a failure too.
    link.sent.clear();
    ended.clear();
    run->confirm(ProgramRun::Start::Confirm);
    answer();
    sched.advance(1500);
    // The tag is forced to 0x20, so the acknowledgement does not carry the write's own tag.
    answerAtTick(true, 0x20);
    EXPECT_EQ(colour(3), CvGrids::Changed);
    answerAtTick();
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Failed}));
}

TEST_F(RunFixture, NoAnswerEndsAtTheDeadlineAndALostLinkEndsAtOnce)
{
    change(3, 25);
    make();
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);
    answer();
    sched.advance(1500);
    // With no answer, the write's deadline passes within these 10 s. The run still sends the
    // leave.
    sched.advance(10000); // the write is never answered
    EXPECT_EQ(programRunHex(link.sent.last()), QStringLiteral("01 61 9F"));
    sched.advance(10000); // nor the leave
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Failed}));
    EXPECT_EQ(link.calls.last(), QStringLiteral("give back"));

    ended.clear();
    run->confirm(ProgramRun::Start::Confirm);
    answer();
    // The link is dropped and the track is told of the reset before the power-up pause ends. The
    // run ends Failed with no further tick, frees the track, and leaves CV3 Changed.
    link.conn.connected = false;
    track.onConnectionReset();
    sched.advance(1500);
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Failed}));
    EXPECT_EQ(track.holder(), 0);
    EXPECT_EQ(colour(3), CvGrids::Changed);
}

TEST_F(RunFixture, CancelLetsTheCommandOnItsWayFinish)
{
    change(3, 25);
    change(4, 9);
    make();
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);
    answer();
    sched.advance(1500);
    // Cancel arrives after the CV3 write has gone out. The run stays active until that write is
    // answered.
    run->cancel();
    EXPECT_TRUE(run->active());
    answerAtTick();
    // An acknowledged write counts as done even after a cancel. Only CV4, which was never sent,
    // stays Changed.
    EXPECT_EQ(colour(3), CvGrids::Done) << "the station confirmed it";
    EXPECT_EQ(programRunHex(link.sent.last()), QStringLiteral("01 61 9F"));
    answerAtTick();
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Cancelled}));
    EXPECT_EQ(colour(4), CvGrids::Changed);

    // Cancel during the entry: no CV is written.
    link.sent.clear();
    ended.clear();
    // CV3 is set back to Changed so the second run has something to write.
    s.grids.setColour(0, 3, CvGrids::Changed);
    run->confirm(ProgramRun::Start::Confirm);
    // The cancel comes before the entry is answered. Only the entry and the leave are sent.
    run->cancel();
    answer();
    EXPECT_EQ(sentHex(), QStringList({"01 21 9E", "01 41 9F"}));
    answerAtTick();
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Cancelled}));
}

TEST_F(RunFixture, SecondEditorIsRefusedWithTheHoldersNumber)
{
    change(3, 25);
    // ItemIndex 6 is reported as "Item 7" in the refusal text.
    s.ItemIndex = 6;
    make();
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);

    CvEditSession other = programRunSession(clsItem::TypeLoco, u'0', 2);
    other.grids.setColour(0, 3, CvGrids::Changed);
    ProgramRun second(other, track, sched);
    QList<ProgramRun::Outcome> secondEnded;
    QObject::connect(&second, &ProgramRun::ended, [&](ProgramRun::Outcome o) { secondEnded << o; });
    second.options.scope = 2;
    second.confirm(ProgramRun::Start::Confirm);
    EXPECT_EQ(secondEnded, QList<ProgramRun::Outcome>({ProgramRun::Outcome::TrackInUse}));
    EXPECT_EQ(second.resultText(), QStringLiteral("Stopped - Program Track in Use - Item 7"));
    // The refused run sends nothing. The one command is still the first run's entry.
    EXPECT_EQ(link.sent.size(), 1);

    // Once the first run has finished and given the track back, the same second run can start.
    answerAll();
    second.confirm(ProgramRun::Start::Confirm);
    EXPECT_TRUE(second.active()) << "the track is free once the first run has ended";
}

TEST_F(RunFixture, RefusalsTakeNothing)
{
    make();
    run->options.scope = 2;
    // No cell is Changed, so the run is refused before it touches the link.
    run->confirm(ProgramRun::Start::Confirm);
    EXPECT_EQ(run->resultText(), QStringLiteral("No CVs Selected to Program"));
    // Disconnected, the run is refused with a different text. Neither refusal takes the link or
    // sends a command.
    link.conn.connected = false;
    run->confirm(ProgramRun::Start::Confirm);
    EXPECT_EQ(run->resultText(), QStringLiteral("No Connection to NCE System"));
    EXPECT_TRUE(link.calls.isEmpty());
    EXPECT_TRUE(link.sent.isEmpty());
}

TEST_F(RunFixture, MainTrackWritesAreMarkedOnlyAfterTheStationAccepted)
{
    change(5, 20);
    change(6, 30);
    // USB selects the AE command form. Its bytes are address 00 03, CV 00 05 and value 0x14 = 20.
    link.conn.nceUsb = true;
    make();
    run->options.main = true;
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);
    // On the main track there is no entry, and the first write is already out by 200 ms without
    // the 1500 ms power-up pause.
    sched.advance(200);
    EXPECT_EQ(sentHex(), QStringList({"06 41 AE 00 03 00 05 14"}));
    EXPECT_EQ(colour(5), CvGrids::InProgress);
    // The cell turns Done when the station accepts the write, not at a tick.
    answer();
    EXPECT_EQ(colour(5), CvGrids::Done);
    sched.advance(1000);
    EXPECT_EQ(programRunHex(link.sent.last()), QStringLiteral("06 61 AE 00 03 00 06 1E"));
    // A refused write ends the run Failed at once. CV6 stays Changed.
    answer(false);
    EXPECT_EQ(colour(6), CvGrids::Changed);
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Failed}));
    EXPECT_EQ(link.calls, QStringList({"take", "ProgVrfyMode 1", "ProgVrfyMode 0", "give back"}));
    // Byte 2 is the op. The check holds for every command sent.
    for (const QByteArray &c : link.sent)
        EXPECT_NE(quint8(c[2]), 0x9E) << "no programming-track entry on the main track";
}

// CV17 0xC4 and CV18 0xD2 hold 1234 = 0x4D2 with CV17's top two bits set. CV29 0x26 sets bit 5
// (0x20), which in DCC selects the long address.
TEST_F(RunFixture, MainTrackActiveAddressChange)
{
    // Long address 1234 active; CV17 and CV18 changed.
    s.EditItem.setMainCV(16, 0xC4);
    s.EditItem.setMainCV(17, 0xD2);
    s.EditItem.setMainCV(28, 0x26);
    s.captureTrackAddress();
    make();
    // Only CV17 changes, to 0xC5, which makes the address 0xC5D2.
    change(17, 0xC5);
    QStringList asked;
    Msg::Answer answerGiven = Msg::Yes;
    // Records each question's title, marking whether it came as Yes/No with an exclamation, and
    // replies with answerGiven.
    run->ask = [&](const QString &, Msg::Style style, const QString &title) {
        asked << title +
                     (style == (Msg::YesNo | Msg::Exclamation) ? QStringLiteral(" [Yes/No, exclamation]") : QString());
        return answerGiven;
    };
    run->options.main = true;
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);
    answerAll();
    EXPECT_EQ(asked, QStringList({"Warning - Requested Change to Item Active Address [Yes/No, exclamation]"}));
    // In the serial packets, C4 D2 is the address, EC 10 is CV17 (index 16) and EC 11 is CV18. The
    // last byte is the XOR of the packet bytes. CV17 and CV18 go to the old address, then CV18
    // goes once more to the new address C5 D2.
    EXPECT_EQ(sentHex(),
              QStringList({
                  "08 41 96 08 C4 D2 EC 10 C5 " + QString::number(0xC4 ^ 0xD2 ^ 0xEC ^ 0x10 ^ 0xC5, 16).toUpper(),
                  "08 61 96 08 C4 D2 EC 11 D2 " + QString::number(0xC4 ^ 0xD2 ^ 0xEC ^ 0x11 ^ 0xD2, 16).toUpper(),
                  "08 21 96 08 C5 D2 EC 11 D2 " + QString::number(0xC5 ^ 0xD2 ^ 0xEC ^ 0x11 ^ 0xD2, 16).toUpper(),
              }));
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Cancelled}));

    // No: nothing is sent.
    link.sent.clear();
    ended.clear();
    // Answering No sends nothing and ends the run Cancelled.
    answerGiven = Msg::No;
    s.grids.setColour(0, 17, CvGrids::Changed);
    run->confirm(ProgramRun::Start::Confirm);
    answerAll();
    EXPECT_TRUE(link.sent.isEmpty());
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Cancelled}));
}

TEST_F(RunFixture, MainTrackWritesGoToTheAddressTheDecoderHasOnTheTrack)
{
    // The loco is at 3; the editor's Primary Address reads 5 and CV5 20, neither programmed yet.
    for (const bool usb : {true, false}) {
        SCOPED_TRACE(usb ? "USB" : "serial");
        s = programRunSession(clsItem::TypeLoco, u'0');
        link.conn.nceUsb = usb;
        link.sent.clear();
        ended.clear();
        // CV1 becomes 5 but only CV5 is ChangedSelected. Scope 1 writes CV5 alone, to address 3.
        change(1, 5);
        change(5, 20);
        s.grids.setColour(0, 5, CvGrids::ChangedSelected);
        make();
        run->options.main = true;
        run->options.scope = 1;
        run->confirm(ProgramRun::Start::Confirm);
        answerAll();
        ASSERT_EQ(link.sent.size(), 1);
        // The serial packet uses the CV index 04 (CV5 - 1). Its check byte is 03 ^ EC ^ 04 ^ 14 =
        // FF.
        EXPECT_EQ(programRunHex(link.sent[0].mid(2)), usb ? QStringLiteral("AE 00 03 00 05 14") : "95 08 03 EC 04 14 FF");

        // Scope Changed: CV1 goes to the address the decoder still has, then the run ends; the CVs after it
        // go to the new address.
        link.sent.clear();
        s.grids.setColour(0, 5, CvGrids::Changed);
        // Replies Yes to any question the run asks.
        run->ask = [](const QString &, Msg::Style, const QString &) { return Msg::Yes; };
        run->options.scope = 2;
        run->confirm(ProgramRun::Start::Confirm);
        answerAll();
        // Continue resumes after CV1. The CV5 write now goes to address 5, with check byte 05 ^ EC
        // ^ 04 ^ 14 = F9.
        run->confirm(ProgramRun::Start::Continue);
        answerAll();
        EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Completed, ProgramRun::Outcome::Cancelled,
                                                     ProgramRun::Outcome::Completed}));
        ASSERT_EQ(link.sent.size(), 2);
        EXPECT_EQ(programRunHex(link.sent[0].mid(2)), usb ? QStringLiteral("AE 00 03 00 01 05") : "95 08 03 EC 00 05 EA");
        EXPECT_EQ(programRunHex(link.sent[1].mid(2)), usb ? QStringLiteral("AE 00 05 00 05 14") : "95 08 05 EC 04 14 F9");
    }
}

TEST_F(RunFixture, AnAddressWrittenOnTheProgrammingTrackIsTheOneTheMainTrackUses)
{
    change(1, 7);
    make();
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);
    answerAll();
    // CV1 = 7 is written on the programming track and acknowledged, so the main track now uses
    // address 7.
    EXPECT_TRUE(sentHex().contains(QStringLiteral("04 41 A0 00 01 07")));
    // A write the decoder refused leaves the address as it was.
    change(1, 9);
    run->confirm(ProgramRun::Start::Confirm);
    ASSERT_NO_FATAL_FAILURE(answer());
    sched.advance(1500);
    // The decoder refuses CV1 = 9. The address stays 7.
    ASSERT_NO_FATAL_FAILURE(answer(false));
    answerAll();
    change(3, 30);
    // CV1 goes back to Normal, so the main-track run writes only CV3 = 30 (0x1E), sent to address
    // 7.
    s.grids.setColour(0, 1, CvGrids::Normal);
    link.sent.clear();
    run->options.main = true;
    run->confirm(ProgramRun::Start::Confirm);
    answerAll();
    ASSERT_EQ(link.sent.size(), 1);
    EXPECT_EQ(programRunHex(link.sent[0].mid(2)),
              "95 08 07 EC 02 1E " + QString::number(0x07 ^ 0xEC ^ 0x02 ^ 0x1E, 16).toUpper());
}

TEST_F(RunFixture, AccessoryOnTheMainTrack)
{
    s = programRunSession(clsItem::TypeAccessory, u'0');
    s.EditItem.setHiddenCV(0, 10); // output 1 at address 10
    s.EditItem.setHiddenCV(2, 40); // output 3 at address 40
    s.EditItem.setHiddenCV(114, 2);
    change(20, 7);
    change(50, 8);
    make();
    run->options.main = true;
    run->options.scope = 2;
    run->confirm(ProgramRun::Start::Confirm);
    answerAll();
    const QStringList got = sentHex();
    // Two commands go out for each of the two CVs.
    ASSERT_EQ(got.size(), 4);
    // The first CV goes to output 1's address, the later one to the selected output's; two packets each.
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("07 41 95 04 83 7E 13 07"))) << got[0].toStdString();
    // 0x13 = 19 is CV20's index and 0x31 = 49 is CV50's. Each carries its value, 07 and 08.
    EXPECT_TRUE(got[1].startsWith(QStringLiteral("08 41 96 04 83 FB EE 13 07"))) << got[1].toStdString();
    EXPECT_TRUE(got[2].startsWith(QStringLiteral("07 61 95 04 8A 7E 31 08"))) << got[2].toStdString();
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Completed}));

    // A selected output beyond the eighth sends nothing and fails the CV.
    link.sent.clear();
    ended.clear();
    s.EditItem.setHiddenCV(114, 9);
    // Only CV50 is Changed this time, since CV20 is set back to Normal.
    s.grids.setColour(0, 50, CvGrids::Changed);
    run->options.scope = 2;
    s.grids.setColour(0, 20, CvGrids::Normal);
    run->confirm(ProgramRun::Start::Confirm);
    answerAll();
    EXPECT_TRUE(link.sent.isEmpty());
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Failed}));
    EXPECT_EQ(colour(50), CvGrids::Changed);
}

TEST_F(RunFixture, RangesOfTheWalk)
{
    struct Case {
        const char *name;
        QString type;
        QChar profile;
        int indexPages;
        int grid, range;
        // The CV fields are 1-based CV numbers reached by the cursor.
        int first, last; // first and last CV found with scope all CVs
    };
    const Case cases[] = {
        {"current view of grid 1", clsItem::TypeLoco, u'0', 0, 1, 0, 129, 256},
        {"all blocks, profile 2", clsItem::TypeLoco, u'2', 0, 0, 1, 1, 256},
        {"all blocks, accessory", clsItem::TypeAccessory, u'0', 0, 0, 1, 1, 128},
        {"all blocks, plain loco", clsItem::TypeLoco, u'0', 0, 0, 1, 1, 512},
        {"grid 3", clsItem::TypeLoco, u'0', 0, 3, 0, 385, 512},
        {"SUSI block", clsItem::TypeLoco, u'0', 0, 12, 1, 897, 1024},
    };
    for (const Case &c : cases) {
        s = programRunSession(c.type, c.profile);
        s.EditItem.setIndexPages(qint16(c.indexPages));
        make();
        run->options.range = c.range;
        run->setCurrentGrid(c.grid);
        // computeRange() must run before the walk. nextRunCV() moves the cursor on and returns
        // false past the last CV.
        run->computeRange();
        ASSERT_TRUE(run->nextRunCV()) << c.name;
        EXPECT_EQ(run->cursor(), c.first) << c.name;
        int last = run->cursor();
        while (run->nextRunCV())
            last = run->cursor();
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST_F(RunFixture, IndexPagesAreSelectedBeforeTheirCVs)
{
    indexpage::Selector selector;
    s.EditItem.setIndexPages(4);
    s.EditItem.setIndexCV(1, 0, 5); // virtual CV 1025: decoder CV257 of page 1
    s.EditItem.setIndexCV(1, 1, 7);
    s.grids.setColour(4, 1, CvGrids::Changed);
    s.grids.setColour(4, 2, CvGrids::Changed);
    make();
    // With the selector attached, a CV behind an index page is preceded by the page-select writes.
    run->setIndexPages(&selector, nullptr);
    run->options.scope = 2;
    run->setCurrentGrid(4);
    run->confirm(ProgramRun::Start::Confirm);
    answerAll();
    // CV31 = 0x10 and CV32 = 1 select page 1, once for both CVs. Then decoder CVs 257 (01 01) and
    // 258 (01 02) get 5 and 7.
    EXPECT_EQ(sentHex(), QStringList({"01 21 9E", "04 41 A0 00 1F 10", "04 61 A0 00 20 01", "04 21 A0 01 01 05",
                                      "04 41 A0 01 02 07", "01 61 9F"}));
    EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Completed}));
    EXPECT_EQ(s.grids.colour(4, 1), CvGrids::Done);
    // The page-select writes do not mark CV31's cell.
    EXPECT_EQ(s.grids.colour(0, 31), CvGrids::Normal) << "the page selection cells go back to plain";

    // Main line, a serial station: page 2, decoder CV258, with the page selected anew.
    struct Case {
        bool usb;
        QStringList bytes;
    };
    const Case cases[] = {
        {false, {"07 01 95 08 03 EC 1E 10 E1", "07 01 95 08 03 EC 1F 02 F2", "07 01 95 08 03 ED 01 05 EA"}},
        {true, {"06 01 AE 00 03 00 1F 10", "06 01 AE 00 03 00 20 02", "06 01 AE 00 03 01 02 05"}},
    };
    for (const Case &c : cases) {
        link.sent.clear();
        ended.clear();
        link.conn.nceUsb = c.usb;
        // Resetting the selector forgets the page chosen earlier, so each case sends the
        // page-select writes again.
        selector.reset();
        s.EditItem.setIndexCV(2, 1, 5); // virtual CV 1282
        s.grids.setColour(6, 2, CvGrids::Changed);
        run->options.main = true;
        run->setCurrentGrid(6);
        run->confirm(ProgramRun::Start::Confirm);
        answerAll();
        EXPECT_EQ(sentHex(), c.bytes) << c.usb;
        EXPECT_EQ(ended, QList<ProgramRun::Outcome>({ProgramRun::Outcome::Completed}));
    }
}
