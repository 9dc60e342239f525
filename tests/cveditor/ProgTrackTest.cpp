// The programming track's owner: sequence tags, answers matched by the server's id, deadlines, one run at a
// time (a second editor's program or read/verify run refused while the first goes on as if alone), and
// everything given back at the end of a run.
#include "cveditor/ProgTrack.h"
#include "cveditor/ProgTrackTags.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvEditSession.h"
#include "cveditor/CvGrids.h"
#include "cveditor/ProgramRun.h"
#include "cveditor/VerifyRun.h"

#include "../link/LinkFakes.h"

#include <gtest/gtest.h>

namespace {

struct FakeProgLink : ProgTrackLink {
    Connection conn{true, false, 0, 0, nce::SystemKind::PowerPro};
    QList<QByteArray> sent;
    QStringList calls;
    quint32 nextId = 100;
    bool grantAtOnce = true;
    bool refuse = false;
    std::function<void(bool)> pendingGrant;

    Connection connection() const override { return conn; }
    // Takes the command at once, unless `holdIds`: then the ids wait in `pendingIds` for the test.
    bool holdIds = false;
    QList<std::pair<std::function<void(quint32)>, quint32>> pendingIds;
    void send(const QByteArray &c, std::function<void(quint32)> taken) override
    {
        if (refuse && !holdIds) {
            taken(0);
            return;
        }
        sent << c;
        const quint32 id = refuse ? 0 : nextId++;
        if (holdIds)
            pendingIds.append({std::move(taken), id});
        else
            taken(id);
    }
    void setProgVrfyMode(bool on) override { calls << QStringLiteral("ProgVrfyMode %1").arg(on); }
    void takeLink(std::function<void(bool)> done) override
    {
        calls << QStringLiteral("take");
        if (grantAtOnce)
            done(true);
        else
            pendingGrant = std::move(done);
    }
    void giveBackLink() override { calls << QStringLiteral("give back"); }
};

QByteArray cmd(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out += char(b);
    return out;
}

struct ProgTrackTest : ::testing::Test {
    FakeProgLink link;
    FakeScheduler sched;
    ProgTrack track{link, sched};
    QList<ProgReply> replies;
    ProgTrack::ReplyFn keep = [this](const ProgReply &r) { replies << r; };

    void startRun(int item = 4)
    {
        ASSERT_EQ(track.beginRun(item, [](bool ok) { ASSERT_TRUE(ok); }), 0);
    }
};

} // namespace

TEST(ProgSequenceTest, DescriptorsCycleThroughThreeTags)
{
    ProgSequence seq;
    EXPECT_EQ(seq.enterDescriptor(), 0x21);
    const int writes[] = {0x41, 0x61, 0x21, 0x41};
    for (int w : writes)
        EXPECT_EQ(seq.nextWrite(), w);
    seq.enterDescriptor();
    const int reads[] = {0xC2, 0xE2, 0xA2, 0xC2};
    for (int r : reads)
        EXPECT_EQ(seq.nextRead(), r);
    EXPECT_EQ(ProgSequence::tagOf(0xE2), 0xE0);
    EXPECT_EQ(ProgSequence::tagOf(0x61), 0x60);
}

TEST_F(ProgTrackTest, AnswerJudgedByIdAndTag)
{
    struct Case {
        quint32 idOffset; // 0: the id of the command sent
        quint8 tag;
        bool ack;
        quint8 value;
        bool delivered, fail;
        quint8 valueSeen;
    };
    const Case cases[] = {
        {0, 0xC0, true, 7, true, false, 7},  // acknowledged, right tag
        {0, 0xA0, true, 7, true, true, 7},   // acknowledged under another tag: a late answer
        {0, 0xC0, false, 9, true, true, 0},  // not acknowledged
        {1, 0xC0, true, 7, false, false, 0}, // another command's id: stale, never stored
    };
    startRun();
    for (const Case &c : cases) {
        replies.clear();
        ASSERT_TRUE(track.send(cmd({3, 0xC2, 0xA9, 0, 3}), keep));
        const quint32 id = link.nextId - 1;
        track.onProgramVerify(c.tag, c.value, c.ack, id + c.idOffset);
        ASSERT_EQ(replies.size(), c.delivered ? 1 : 0);
        if (c.delivered) {
            EXPECT_EQ(replies[0].fail, c.fail);
            EXPECT_EQ(replies[0].value, c.valueSeen);
        } else {
            // The awaited answer still comes through afterwards.
            track.onProgramVerify(c.tag, c.value, c.ack, id);
            ASSERT_EQ(replies.size(), 1);
            EXPECT_EQ(track.staleReplies(), 1);
        }
    }
}

TEST_F(ProgTrackTest, DeadlineFailsTheWaitAndTheLateAnswerIsDropped)
{
    startRun();
    ASSERT_TRUE(track.send(cmd({3, 0x41, 0xA0, 0, 3, 9}), keep));
    EXPECT_FALSE(track.send(cmd({3, 0x61, 0xA0, 0, 4, 9}), keep)) << "one command at a time";
    sched.advance(9999);
    EXPECT_TRUE(replies.isEmpty());
    sched.advance(1);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].fail);
    EXPECT_TRUE(replies[0].timedOut);
    track.onProgramVerify(0x40, 0, true, link.nextId - 1);
    EXPECT_EQ(replies.size(), 1);
    EXPECT_EQ(track.staleReplies(), 1);
}

TEST_F(ProgTrackTest, DeadlinesFollowTheCommand)
{
    struct Case {
        bool usb;
        QByteArray command;
        qint64 deadline;
    };
    const Case cases[] = {
        {false, cmd({1, 0x21, 0x9E}), 10000},
        {true, cmd({1, 0x21, 0x9E}), 14000},
        {true, cmd({1, 0x41, 0x9F}), 14000},
        {false, cmd({3, 0xC2, 0xA9, 0, 3}), 30000},
        {true, cmd({6, 0x21, 0xAE, 0, 3, 0, 5, 20}), 10000},
    };
    startRun();
    for (const Case &c : cases) {
        link.conn.nceUsb = c.usb;
        replies.clear();
        ASSERT_TRUE(track.send(c.command, keep));
        sched.advance(c.deadline - 1);
        EXPECT_TRUE(replies.isEmpty());
        sched.advance(1);
        EXPECT_EQ(replies.size(), 1);
    }
}

TEST_F(ProgTrackTest, OneRunAtATimeAndEverythingGivenBack)
{
    startRun(4);
    EXPECT_EQ(link.calls, QStringList({"take", "ProgVrfyMode 1"}));
    bool secondAsked = false;
    EXPECT_EQ(track.beginRun(9, [&](bool) { secondAsked = true; }), 4);
    EXPECT_FALSE(secondAsked);
    track.endRun(9);
    EXPECT_EQ(track.holder(), 4) << "only the holder ends its run";
    ASSERT_TRUE(track.send(cmd({1, 0x21, 0x9E}), keep));
    track.endRun(4);
    EXPECT_EQ(track.holder(), 0);
    EXPECT_EQ(link.calls, QStringList({"take", "ProgVrfyMode 1", "ProgVrfyMode 0", "give back"}));
    // The wait of the ended run is gone: its answer is stale and its deadline never fires.
    track.onProgramVerify(0x20, 0, true, link.nextId - 1);
    sched.advance(60000);
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_EQ(track.beginRun(9, [](bool) {}), 0);
}

TEST_F(ProgTrackTest, GrantRefusedOrLateLeavesNothingTaken)
{
    link.grantAtOnce = false;
    bool answered = false, grantedValue = true;
    ASSERT_EQ(track.beginRun(2,
                             [&](bool ok) {
                                 answered = true;
                                 grantedValue = ok;
                             }),
              0);
    link.pendingGrant(false);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(grantedValue);
    EXPECT_FALSE(track.send(cmd({1, 0x21, 0x9E}), keep));
    track.endRun(2);
    EXPECT_EQ(link.calls, QStringList({"take"}));

    // A grant that comes after the run was ended is handed straight back.
    answered = false;
    ASSERT_EQ(track.beginRun(2, [&](bool) { answered = true; }), 0);
    track.endRun(2);
    link.pendingGrant(true);
    EXPECT_FALSE(answered);
    EXPECT_EQ(link.calls.last(), QStringLiteral("give back"));
}

TEST_F(ProgTrackTest, ConnectionResetFailsTheWait)
{
    startRun();
    track.setProgActive(true);
    ASSERT_TRUE(track.send(cmd({4, 0x41, 0xA0, 0, 3, 5}), keep));
    track.onConnectionReset();
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].fail);
    EXPECT_FALSE(track.progActive());
    link.refuse = true;
    EXPECT_FALSE(track.send(cmd({1, 0x61, 0x9F}), keep)) << "a refused command is reported at once";
}

TEST_F(ProgTrackTest, RunFlagsAnnounceEachChangeAndALostConnectionClearsThem)
{
    // The main window reads its copy of the flags (no help opens during a run): each change must reach it.
    std::vector<std::pair<bool, bool>> seen;
    QObject::connect(&track, &ProgTrack::activeChanged,
                     [&] { seen.emplace_back(track.progActive(), track.vrfyActive()); });
    track.setProgActive(true);
    track.setProgActive(true);
    track.setVrfyActive(true);
    track.onConnectionReset();
    track.onConnectionReset();
    track.setVrfyActive(true);
    track.setVrfyActive(false);
    const std::vector<std::pair<bool, bool>> expected{
        {true, false}, {true, true}, {false, false}, {false, true}, {false, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ProgTrackTest, TheServersIdMayComeAfterTheCaller)
{
    // The link hands the command over without waiting: the id, a refusal, or nothing at all comes later.
    link.holdIds = true;
    startRun();
    const QByteArray read = cmd({3, 0xC2, 0xA9, 0, 3});
    auto takeId = [&] {
        auto [taken, id] = link.pendingIds.takeFirst();
        taken(id);
        return id;
    };

    // The answer overtakes its id: kept until the id shows whose it is.
    ASSERT_TRUE(track.send(read, keep));
    EXPECT_TRUE(track.waiting());
    EXPECT_FALSE(track.send(read, keep)) << "one command at a time, taken or not";
    track.onProgramVerify(0xC0, 9, true, 100);
    EXPECT_TRUE(replies.isEmpty());
    EXPECT_EQ(takeId(), 100u);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_FALSE(replies[0].fail);
    EXPECT_EQ(replies[0].value, 9);

    // An answer for another command, then the id and the right answer.
    ASSERT_TRUE(track.send(read, keep));
    track.onProgramVerify(0xC0, 5, true, 77);
    takeId();
    EXPECT_EQ(replies.size(), 1);
    EXPECT_EQ(track.staleReplies(), 1);
    track.onProgramVerify(0xC0, 6, true, 101);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[1].value, 6);

    // The server refuses it later: a failed answer.
    link.refuse = true;
    ASSERT_TRUE(track.send(read, keep));
    takeId();
    ASSERT_EQ(replies.size(), 3);
    EXPECT_TRUE(replies[2].fail);
    link.refuse = false;

    // No id within the deadline: the wait fails; the id and the answer that come late belong to nobody.
    ASSERT_TRUE(track.send(read, keep));
    sched.advance(30000);
    ASSERT_EQ(replies.size(), 4);
    EXPECT_TRUE(replies[3].timedOut);
    const quint32 late = takeId();
    track.onProgramVerify(0xC0, 1, true, late);
    EXPECT_EQ(replies.size(), 4);
    EXPECT_FALSE(track.waiting());

    // The run ends while an id is on its way: nothing is called back, and the next run's wait is its own.
    ASSERT_TRUE(track.send(read, keep));
    track.endRun(4);
    startRun(5);
    ASSERT_TRUE(track.send(read, keep));
    const quint32 ended = takeId();
    track.onProgramVerify(0xC0, 2, true, ended);
    EXPECT_EQ(replies.size(), 4);
    EXPECT_TRUE(track.waiting());
    track.onProgramVerify(0xC0, 3, true, takeId());
    ASSERT_EQ(replies.size(), 5);
    EXPECT_EQ(replies[4].value, 3);
}

TEST(ProgTrackConnectionTest, SystemsWithoutAProgrammingTrack)
{
    using nce::SystemKind;
    struct Case {
        bool usb;
        int version, config;
        SystemKind kind;
        bool mainOnly;
    };
    const Case cases[] = {
        {true, 7, 0, SystemKind::SB5, true},        {true, 7, 0, SystemKind::PowerCab, false},
        {true, 7, 1, SystemKind::DccTwin, false},   {true, 6, 1, SystemKind::PowerCab, true},
        {true, 6, 0, SystemKind::SB5, false},       {false, 7, 1, SystemKind::SB5, false},
        {false, 0, 0, SystemKind::PowerPro, false},
    };
    for (const Case &c : cases) {
        const ProgTrackLink::Connection conn{true, c.usb, c.version, c.config, c.kind};
        EXPECT_EQ(conn.mainTrackOnly(), c.mainOnly)
            << "usb " << c.usb << " version " << c.version << " config " << c.config << " kind " << nce::toInt(c.kind);
    }
}

namespace {

// One editor's runs over the shared track: its item (list index + 1), its working copy with CV 3 and CV 5
// changed and selected, and the run its user confirms.
struct EditorRuns {
    enum class Kind { Program, ProgramMain, Verify };

    CvCatalogue noCatalogue; // no index pages here
    CvEditSession s;
    indexpage::Selector selector;
    std::unique_ptr<ProgramRun> program;
    std::unique_ptr<VerifyRun> verify;

    explicit EditorRuns(int itemIndex)
    {
        s.EditItem = clsItem::blankTemplate();
        s.EditItem.setItemType(clsItem::TypeLoco);
        s.EditItem.setItemFlags(QStringLiteral("__P__0____"));
        s.EditItem.setMainCV(0, 3);
        s.ItemIndex = itemIndex;
        for (int g = 0; g < CvGrids::GridCount; ++g)
            for (int k = 1; k <= 128; ++k)
                s.grids.setColour(g, k, CvGrids::Normal);
        for (int cv : {3, 5}) {
            s.EditItem.setMainCV(cv - 1, quint8(20 + cv));
            s.grids.setColour(0, cv, CvGrids::ChangedSelected);
        }
    }

    // Confirm of the dialog: whether the run started.
    bool confirm(Kind kind, ProgTrack &track)
    {
        if (kind == Kind::Verify) {
            verify = std::make_unique<VerifyRun>(s, selector, noCatalogue);
            return verify->start(VerifyRun::Track::over(track), {1, 0, 1}, s.ItemIndex + 1, 0, true, true) ==
                   VerifyRun::Outcome::Started;
        }
        program = std::make_unique<ProgramRun>(s, track, track.scheduler());
        program->options.main = kind == Kind::ProgramMain;
        program->options.scope = 2;
        program->confirm(ProgramRun::Start::Confirm);
        return program->active();
    }
    bool active() const { return (program && program->active()) || (verify && verify->active()); }
    QString result() const { return program ? program->resultText() : verify->result(); }
};

// The station: answers the awaited command ('!', and 42 for a read), or lets the run's pauses pass.
void answerUntil(FakeProgLink &link, FakeScheduler &sched, ProgTrack &track, const std::function<bool()> &done)
{
    for (int guard = 0; guard < 1000 && !done(); ++guard) {
        if (track.waiting()) {
            const QByteArray &c = link.sent.last();
            track.onProgramVerify(ProgSequence::tagOf(quint8(c[1])), 42, true, link.nextId - 1);
        } else {
            sched.advance(100);
        }
    }
}

} // namespace

TEST(ProgTrackSharingTest, ASecondEditorIsRefusedAndTheFirstRunGoesOnUndisturbed)
{
    using Kind = EditorRuns::Kind;
    struct Case {
        Kind first, second;
        int sentBefore; // commands of the first run on the wire when the second asks; -1: the link not granted yet
    };
    const Case cases[] = {
        {Kind::Program, Kind::Program, -1},   {Kind::Program, Kind::Verify, 2}, {Kind::Program, Kind::ProgramMain, 1},
        {Kind::Verify, Kind::Program, 2},     {Kind::Verify, Kind::Verify, -1}, {Kind::ProgramMain, Kind::Program, 1},
        {Kind::ProgramMain, Kind::Verify, 2},
    };
    const auto name = [](Kind k) { return k == Kind::Verify ? "verify" : k == Kind::Program ? "program" : "main"; };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(name(c.first)) + " then " + name(c.second) + " after " + std::to_string(c.sentBefore));
        // The first editor's run alone: what it sends and how it ends.
        FakeProgLink aloneLink;
        FakeScheduler aloneSched;
        ProgTrack aloneTrack{aloneLink, aloneSched};
        EditorRuns alone(3);
        ASSERT_TRUE(alone.confirm(c.first, aloneTrack));
        answerUntil(aloneLink, aloneSched, aloneTrack, [&] { return !alone.active(); });
        ASSERT_FALSE(alone.active());

        FakeProgLink link;
        link.grantAtOnce = c.sentBefore >= 0;
        FakeScheduler sched;
        ProgTrack track{link, sched};
        EditorRuns first(3), second(8);
        ASSERT_TRUE(first.confirm(c.first, track));
        answerUntil(link, sched, track, [&] { return link.sent.size() >= c.sentBefore; });
        ASSERT_TRUE(first.active());

        const QList<QByteArray> sentBefore = link.sent;
        EXPECT_FALSE(second.confirm(c.second, track));
        EXPECT_EQ(second.result(), c.second == Kind::Verify
                                       ? QStringLiteral("Stopped - Program Track in Use - Item #4")
                                       : QStringLiteral("Stopped - Program Track in Use - Item 4"));
        EXPECT_EQ(link.sent, sentBefore) << "the refused run sent nothing";
        EXPECT_EQ(second.s.grids.colour(0, 3), CvGrids::ChangedSelected) << "and marked nothing";
        // Its dialog closes while the first run goes on.
        second.program.reset();
        second.verify.reset();
        EXPECT_EQ(track.holder(), 4);

        if (link.pendingGrant)
            std::exchange(link.pendingGrant, nullptr)(true);
        answerUntil(link, sched, track, [&] { return !first.active(); });
        EXPECT_FALSE(first.active());
        EXPECT_EQ(link.sent, aloneLink.sent);
        EXPECT_EQ(first.result(), alone.result());
        EXPECT_EQ(first.s.EditItem.MainCV(2), alone.s.EditItem.MainCV(2));
        EXPECT_EQ(link.calls, aloneLink.calls) << "one take of the link, one give-back";
        EXPECT_EQ(track.holder(), 0);

        // The track is free for the second editor now.
        EXPECT_TRUE(second.confirm(c.second, track));
        EXPECT_EQ(track.holder(), 9);
    }
}
