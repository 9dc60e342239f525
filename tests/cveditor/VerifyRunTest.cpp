// The read/verify run against a decoder held by a fake programming track: the bytes sent in each mode, the
// values stored and the cell marks, and that every ending (done, failed entry, cancel, no answer, refused
// command) leaves the track and gives it back.
#include "cveditor/VerifyRun.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvEditSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

QCoreApplication &app()
{
    static int argc = 1;
    static char name[] = "VerifyRunTest";
    static char *argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

std::string verifyRunHex(const QByteArray &b) { return b.toHex(' ').toUpper().toStdString(); }

// A programming track with a decoder on it: answers every command in turn when the test pumps it, and moves
// its clock over the run's pauses when nothing waits for an answer.
struct FakeTrack {
    std::map<int, quint8> cvs;
    bool decoderOn = true;
    bool refuse = false;
    int holder = 0;
    int ended = 0;
    bool granted = false;
    std::vector<std::string> sent;
    std::vector<qint64> sentAt; // the clock when each command went out
    std::deque<std::pair<QByteArray, VerifyRun::ReplyFn>> waiting;
    // A line fault: changes an answer before the run sees it.
    std::function<void(const QByteArray &, VerifyRun::Reply &)> tamper;
    qint64 now = 0;
    std::multimap<qint64, std::function<void()>> timers;

    // Runs the earliest pause that is due; false when none is set.
    bool fireTimer()
    {
        if (timers.empty())
            return false;
        auto it = timers.begin();
        now = it->first;
        auto fn = std::move(it->second);
        timers.erase(it);
        fn();
        return true;
    }

    VerifyRun::Track track(bool usb = true)
    {
        VerifyRun::Track t;
        t.usb = usb;
        t.begin = [this](int, std::function<void(bool)> done) {
            if (holder != 0)
                return holder;
            granted = true;
            done(true);
            return 0;
        };
        t.send = [this](const QByteArray &c, VerifyRun::ReplyFn fn) {
            if (refuse)
                return false;
            sent.push_back(verifyRunHex(c));
            sentAt.push_back(now);
            waiting.emplace_back(c, std::move(fn));
            return true;
        };
        t.after = [this](std::chrono::milliseconds d, std::function<void()> fn) {
            timers.emplace(now + d.count(), std::move(fn));
        };
        t.end = [this](int) {
            ++ended;
            granted = false;
        };
        return t;
    }

    VerifyRun::Reply answer(const QByteArray &c) const
    {
        const quint8 op = quint8(c[2]);
        VerifyRun::Reply r;
        if (!decoderOn && op != 0x9E && op != 0x9F)
            return {false, true, 0, false};
        r.ack = true;
        int cv = -1;
        if (op == 0xA1 || op == 0xA9)
            cv = quint8(c[3]) * 256 + quint8(c[4]);
        else if (op == 0xA7)
            cv = quint8(c[3]) == 5 ? 29 : quint8(c[3]);
        if (cv > 0) {
            auto it = cvs.find(cv);
            r.value = it == cvs.end() ? 0 : it->second;
        }
        return r;
    }

    // Answers until nothing waits, no pause is set and the event loop has nothing more to deliver (bounded).
    void pump(int limit = 10000)
    {
        for (int i = 0; i < limit; ++i) {
            QCoreApplication::processEvents();
            if (waiting.empty()) {
                QCoreApplication::processEvents();
                if (waiting.empty() && !fireTimer())
                    return;
                continue;
            }
            next();
        }
    }

    // Answers the command that waits longest, with `reply` or as the decoder would; first the pause before it.
    void next(std::optional<VerifyRun::Reply> reply = std::nullopt)
    {
        while (waiting.empty() && fireTimer()) {
        }
        ASSERT_FALSE(waiting.empty());
        auto [c, fn] = std::move(waiting.front());
        waiting.pop_front();
        VerifyRun::Reply r = reply ? *reply : answer(c);
        if (tamper)
            tamper(c, r);
        fn(r);
    }
};

CvEditSession verifyRunLoco()
{
    CvEditSession s;
    s.EditItem.setItemType(clsItem::TypeLoco);
    s.EditItem.setFlagAt(6, u'2');
    for (int cv = 1; cv <= 128; ++cv)
        s.EditItem.setMainCV(cv - 1, quint8(cv));
    return s;
}

struct VerifyRunFixture {
    VerifyRunFixture() { app(); }
    CvEditSession s = verifyRunLoco();
    indexpage::Selector sel;
    FakeTrack fake;
    VerifyRun run{s, sel, CvCatalogue::shared()};
    int endedSignals = 0;
    void watch()
    {
        QObject::connect(&run, &VerifyRun::ended, [this] { ++endedSignals; });
    }
};

} // namespace

TEST(VerifyRun, PagedReadOfAGridStoresWhatDiffersAndLeavesTheTrack)
{
    VerifyRunFixture f;
    f.watch();
    for (int cv = 1; cv <= 128; ++cv)
        f.fake.cvs[cv] = quint8(cv);
    f.fake.cvs[3] = 42;
    ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 0}, 5, 0, true, true), VerifyRun::Outcome::Started);
    f.fake.pump();
    ASSERT_EQ(f.fake.sent.size(), 130u);
    EXPECT_EQ(f.fake.sent[0], "01 21 9E");
    EXPECT_EQ(f.fake.sent[1], "03 C2 A1 00 01");
    EXPECT_EQ(f.fake.sent[2], "03 E2 A1 00 02");
    EXPECT_EQ(f.fake.sent[3], "03 A2 A1 00 03");
    EXPECT_EQ(f.fake.sent[128], "03 E2 A1 00 80");
    EXPECT_EQ(f.fake.sent[129], "01 21 9F");
    EXPECT_EQ(f.s.EditItem.MainCV(2), 42);
    EXPECT_EQ(f.s.grids.colour(0, 3), CvGrids::Changed);
    EXPECT_EQ(f.s.grids.colour(0, 4), CvGrids::Done);
    EXPECT_EQ(f.s.EditItem.ItemFlags().mid(1, 2), QStringLiteral("EP"));
    EXPECT_TRUE(f.s.bCVsChanged);
    EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::CompletedText));
    EXPECT_TRUE(f.run.good());
    EXPECT_EQ(f.endedSignals, 1);
    EXPECT_EQ(f.fake.ended, 1);
}

TEST(VerifyRun, EachValueIsReadUntilTwoReadsAgree)
{
    // CV 3 holds 42; its first answer comes back garbled as 127 (42 XOR 0x55).
    auto garbledOnce = [](VerifyRunFixture &f) {
        f.fake.tamper = [n = 0](const QByteArray &c, VerifyRun::Reply &r) mutable {
            if (quint8(c[2]) == 0xA1 && quint8(c[4]) == 3 && n++ == 0)
                r.value ^= 0x55;
        };
    };
    auto readsOf = [](const VerifyRunFixture &f, const char *cmdTail) {
        return std::count_if(f.fake.sent.begin(), f.fake.sent.end(),
                             [&](const std::string &s) { return s.size() > 6 && s.substr(6) == cmdTail; });
    };
    {
        VerifyRunFixture f;
        f.fake.cvs[3] = 42;
        garbledOnce(f);
        ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 0, true}, 5, 0, true, true), VerifyRun::Outcome::Started);
        f.fake.pump();
        EXPECT_EQ(f.s.EditItem.MainCV(2), 42);
        EXPECT_EQ(f.s.grids.colour(0, 3), CvGrids::Changed);
        EXPECT_EQ(readsOf(f, "A1 00 03"), 3) << "garbled, right, right";
        EXPECT_EQ(readsOf(f, "A1 00 04"), 2);
        EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::CompletedText));
    }
    {
        // Read once (the setting off), the garbled value is stored: what the second read is for.
        VerifyRunFixture f;
        f.fake.cvs[3] = 42;
        garbledOnce(f);
        ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 0, false}, 5, 0, true, true), VerifyRun::Outcome::Started);
        f.fake.pump();
        EXPECT_EQ(f.s.EditItem.MainCV(2), 127);
    }
    {
        // Five answers, no two alike: nothing is stored and the cell is struck as a failed read.
        VerifyRunFixture f;
        f.fake.cvs[3] = 42;
        f.fake.tamper = [n = 0](const QByteArray &c, VerifyRun::Reply &r) mutable {
            if (quint8(c[2]) == 0xA1 && quint8(c[4]) == 3)
                r.value = quint8(100 + n++);
        };
        ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 0, true}, 5, 0, true, true), VerifyRun::Outcome::Started);
        f.fake.pump();
        EXPECT_EQ(readsOf(f, "A1 00 03"), 5);
        EXPECT_EQ(f.s.EditItem.MainCV(2), 3) << "the working copy keeps its value";
        EXPECT_TRUE(f.run.struck(0, 3));
        EXPECT_EQ(f.fake.ended, 1);
    }
}

TEST(VerifyRun, RegisterAndAddressModesReadTheirRegistersAfterThePageRegister)
{
    const struct {
        int mode, range, grid;
        std::vector<std::string> expected;
        int cv29;
    } cases[] = {
        {2,
         1,
         0,
         {"01 21 9E", "03 41 A6 06 01", "02 E2 A7 01", "02 A2 A7 02", "02 C2 A7 03", "02 E2 A7 04", "02 A2 A7 07",
          "02 C2 A7 08", "02 E2 A7 05", "01 21 9F"},
         6},
        {3, 0, 0, {"01 21 9E", "03 41 A6 06 01", "02 E2 A7 01", "01 21 9F"}, 29},
    };
    for (const auto &c : cases) {
        VerifyRunFixture f;
        f.fake.cvs[29] = 6;
        ASSERT_EQ(f.run.start(f.fake.track(), {c.mode, c.range, 0}, 1, c.grid, true, true),
                  VerifyRun::Outcome::Started);
        f.fake.pump();
        EXPECT_EQ(f.fake.sent, c.expected) << "mode " << c.mode;
        EXPECT_EQ(f.s.EditItem.MainCV(28), c.cv29);
    }
    // Register mode on grid 1 and Address mode on any other grid have nothing to read.
    for (const auto &[mode, grid] : {std::pair{2, 1}, std::pair{3, 1}}) {
        VerifyRunFixture f;
        EXPECT_EQ(f.run.start(f.fake.track(), {mode, 0, 0}, 1, grid, true, true), VerifyRun::Outcome::NoCVs);
        EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::NoCVsText));
        EXPECT_TRUE(f.fake.sent.empty());
        EXPECT_FALSE(f.fake.granted);
    }
}

TEST(VerifyRun, ScopeSelectedReadsOnlySelectedCells)
{
    VerifyRunFixture f;
    f.s.grids.setColour(0, 3, CvGrids::Selected);
    f.s.grids.setColour(0, 9, CvGrids::ChangedSelected);
    f.fake.cvs[3] = 3;
    ASSERT_EQ(f.run.start(f.fake.track(), {1, 0, 1}, 1, 0, true, true), VerifyRun::Outcome::Started);
    f.fake.pump();
    EXPECT_EQ(f.fake.sent, (std::vector<std::string>{"01 21 9E", "03 C2 A9 00 03", "03 E2 A9 00 09", "01 21 9F"}));
    EXPECT_EQ(f.s.grids.colour(0, 3), CvGrids::Done);
    EXPECT_EQ(f.s.grids.colour(0, 9), CvGrids::Changed);
}

TEST(VerifyRun, NoDecoderFailsTheEntryAndGivesEverythingBack)
{
    VerifyRunFixture f;
    f.watch();
    f.fake.decoderOn = false;
    // A decoder that answers nothing: the entry is acknowledged, every read fails.
    ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 1}, 1, 0, true, true), VerifyRun::Outcome::NoCVs);
    f.s.grids.setColour(0, 1, CvGrids::Selected);
    f.s.grids.setColour(0, 2, CvGrids::Selected);
    ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 1}, 1, 0, true, true), VerifyRun::Outcome::Started);
    f.fake.pump();
    EXPECT_TRUE(f.run.struck(0, 1));
    EXPECT_TRUE(f.run.struck(0, 2));
    EXPECT_EQ(f.s.grids.colour(0, 1), CvGrids::Normal);
    EXPECT_EQ(f.s.EditItem.MainCV(0), 1) << "a failed read changes nothing";
    EXPECT_FALSE(f.s.bCVsChanged);
    EXPECT_EQ(f.fake.ended, 1);
    EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::FailedText)) << "nothing was read";
    EXPECT_FALSE(f.run.good());

    // The page-register write is refused: the run fails and leaves at once.
    VerifyRunFixture g;
    g.watch();
    g.fake.decoderOn = false;
    ASSERT_EQ(g.run.start(g.fake.track(), {2, 0, 0}, 1, 0, true, true), VerifyRun::Outcome::Started);
    g.fake.pump();
    EXPECT_EQ(g.fake.sent, (std::vector<std::string>{"01 21 9E", "03 41 A6 06 01", "01 61 9F"}));
    EXPECT_EQ(g.run.result(), QString::fromLatin1(VerifyRun::FailedText));
    EXPECT_EQ(g.endedSignals, 1);
    EXPECT_EQ(g.fake.ended, 1);
    EXPECT_FALSE(g.fake.granted);
}

TEST(VerifyRun, FailedReadsAreReportedAndKeepTheChangedMarks)
{
    struct Case {
        const char *name;
        std::vector<int> answering; // CVs the decoder answers; the others fail
        const char *result;
        bool good;
    };
    const Case cases[] = {
        {"none answers", {}, VerifyRun::FailedText, false},
        {"one of three fails", {1, 2}, "Failed to Read/Verify 1 of 3 CVs", false},
        {"all answer", {1, 2, 3}, VerifyRun::CompletedText, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VerifyRunFixture f;
        f.fake.cvs = {{1, 9}, {2, 2}, {3, 3}};
        f.s.grids.setColour(0, 1, CvGrids::Selected);
        f.s.grids.setColour(0, 2, CvGrids::ChangedSelected);
        f.s.grids.setColour(0, 3, CvGrids::ChangedSelected);
        f.s.grids.setColour(0, 4, CvGrids::Changed);
        // The decoder leaves out the CVs it does not answer.
        auto track = f.fake.track();
        auto send = track.send;
        track.send = [&f, &c, send](const QByteArray &cmd, VerifyRun::ReplyFn fn) {
            const bool read = quint8(cmd[2]) == 0xA1;
            const int cv = read ? quint8(cmd[4]) : 0;
            const bool answers = std::find(c.answering.begin(), c.answering.end(), cv) != c.answering.end();
            return send(cmd, [fn, fail = read && !answers](const VerifyRun::Reply &r) {
                fn(fail ? VerifyRun::Reply{false, true, 0, false} : r);
            });
        };
        ASSERT_EQ(f.run.start(track, {0, 0, 1}, 1, 0, true, true), VerifyRun::Outcome::Started);
        f.fake.pump();
        EXPECT_EQ(f.run.result(), QString::fromLatin1(c.result));
        EXPECT_EQ(f.run.good(), c.good);
        EXPECT_EQ(f.fake.ended, 1);
        EXPECT_EQ(f.fake.sent.back(), "01 41 9F") << "the track is left";
        for (int cv = 1; cv <= 3; ++cv) {
            const bool answered = std::find(c.answering.begin(), c.answering.end(), cv) != c.answering.end();
            EXPECT_EQ(f.run.struck(0, cv), !answered) << "CV " << cv;
            if (!answered) {
                EXPECT_EQ(f.s.grids.colour(0, cv), cv == 1 ? CvGrids::Normal : CvGrids::ChangedSelected)
                    << "a changed cell stays changed, CV " << cv;
            }
        }
        EXPECT_EQ(f.s.grids.colour(0, 4), CvGrids::Changed) << "not in the scope, not touched";
        // The address read is the one the decoder answers to on the main line.
        EXPECT_EQ(f.s.trackAddress.cv1, c.answering.empty() ? 3 : 9);
    }
}

TEST(VerifyRun, TheDecoderPowersUpBeforeTheFirstCommandAfterTheEntry)
{
    struct Case {
        bool usb;
        int mode;
        qint64 pause;
    };
    for (const Case &c : {Case{true, 0, 4000}, Case{false, 0, 1500}, Case{false, 2, 1500}}) {
        SCOPED_TRACE(c.usb ? "USB" : "serial");
        VerifyRunFixture f;
        f.s.grids.setColour(0, 3, CvGrids::Selected);
        ASSERT_EQ(f.run.start(f.fake.track(c.usb), {c.mode, 0, 1}, 1, 0, true, true), VerifyRun::Outcome::Started);
        f.fake.next();
        EXPECT_EQ(f.fake.sent.size(), 1u) << "nothing right after the entry's answer";
        f.fake.pump();
        ASSERT_GE(f.fake.sentAt.size(), 3u);
        EXPECT_EQ(f.fake.sentAt[0], 0);
        EXPECT_EQ(f.fake.sentAt[1], c.pause) << f.fake.sent[1];
        // Every later command one tick after the one before: the station answered each at once, and the
        // answer waited for the tick.
        for (std::size_t i = 2; i < f.fake.sentAt.size(); ++i)
            EXPECT_EQ(f.fake.sentAt[i] - f.fake.sentAt[i - 1], 1000) << f.fake.sent[i];
    }
}

TEST(VerifyRun, CancelEndsAtTheAnswerInProgress)
{
    VerifyRunFixture f;
    f.watch();
    ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 0}, 1, 0, true, true), VerifyRun::Outcome::Started);
    // Answer the entry and two reads, then cancel with the third read out.
    for (int i = 0; i < 3; ++i)
        f.fake.next();
    f.fake.fireTimer(); // the tick takes the second read's answer and sends the third
    f.run.cancel();
    EXPECT_TRUE(f.run.active());
    EXPECT_EQ(f.endedSignals, 0) << "the run waits for the read in progress";
    f.fake.pump();
    EXPECT_EQ(f.fake.sent.back(), "01 41 9F");
    EXPECT_EQ(f.fake.sent.size(), 5u);
    EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::CancelledText));
    EXPECT_EQ(f.s.grids.colour(0, 3), CvGrids::Normal) << "the CV in progress is not marked read";
    EXPECT_EQ(f.endedSignals, 1);
    EXPECT_EQ(f.fake.ended, 1);

    // Continue goes on from the CV after the cursor, entering the track anew.
    f.fake.sent.clear();
    ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 0}, 1, 0, false, true), VerifyRun::Outcome::Started);
    f.fake.pump();
    EXPECT_EQ(f.fake.sent[0], "01 21 9E");
    EXPECT_EQ(f.fake.sent[1], "03 C2 A1 00 04");
    EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::CompletedText));
}

TEST(VerifyRun, AStaleOrMissingAnswerNeverBecomesAValue)
{
    // A read whose answer carries another tag (fail) is a failed read; a read with no answer at all ends
    // the run; a refused command ends it with nothing left waiting.
    VerifyRunFixture f;
    ASSERT_EQ(f.run.start(f.fake.track(), {0, 0, 0}, 1, 0, true, true), VerifyRun::Outcome::Started);
    auto step = [&f](VerifyRun::Reply r) {
        f.fake.next(r);
        f.fake.fireTimer(); // the power-up pause after the entry, else the tick that takes the answer
    };
    step({true, false, 0, false}); // entry
    step({true, true, 99, false}); // CV 1: acknowledged, but tagged for another command
    EXPECT_TRUE(f.run.struck(0, 1));
    EXPECT_EQ(f.s.EditItem.MainCV(0), 1);
    step({false, true, 0, true}); // CV 2: no answer in time
    EXPECT_EQ(f.fake.sent.back(), "01 21 9F");
    EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::FailedText));
    f.fake.pump();
    EXPECT_EQ(f.fake.ended, 1);
    EXPECT_FALSE(f.run.active());

    VerifyRunFixture g;
    g.watch();
    ASSERT_EQ(g.run.start(g.fake.track(), {0, 0, 0}, 1, 0, true, true), VerifyRun::Outcome::Started);
    g.fake.refuse = true;
    g.fake.pump();
    EXPECT_EQ(g.endedSignals, 1);
    EXPECT_EQ(g.fake.ended, 1);
}

TEST(VerifyRun, RefusedStartsTakeNothing)
{
    VerifyRunFixture f;
    EXPECT_EQ(f.run.start(f.fake.track(), {0, 0, 0}, 1, 0, true, false), VerifyRun::Outcome::NotConnected);
    EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::NoConnectionText));
    f.fake.holder = 7;
    EXPECT_EQ(f.run.start(f.fake.track(), {0, 0, 0}, 1, 0, true, true), VerifyRun::Outcome::TrackInUse);
    EXPECT_EQ(f.run.result(), QStringLiteral("Stopped - Program Track in Use - Item #7"));
    EXPECT_TRUE(f.fake.sent.empty());
    EXPECT_FALSE(f.run.active());
}

TEST(VerifyRun, SerialStationEntersTheTrackAgainForTheNextGrid)
{
    VerifyRunFixture f;
    f.s.grids.setColour(0, 128, CvGrids::Selected);
    f.s.grids.setColour(1, 1, CvGrids::Selected);
    f.fake.cvs[128] = 128;
    f.fake.cvs[129] = 7;
    ASSERT_EQ(f.run.start(f.fake.track(false), {0, 1, 1}, 1, 0, true, true), VerifyRun::Outcome::Started);
    f.fake.pump();
    EXPECT_EQ(f.fake.sent, (std::vector<std::string>{"01 21 9E", "03 C2 A1 00 80", "01 61 9F", "01 21 9E",
                                                     "03 C2 A1 00 81", "01 61 9F"}));
    EXPECT_EQ(f.s.EditItem.MainCV(128), 7);
    EXPECT_EQ(f.run.result(), QString::fromLatin1(VerifyRun::CompletedText));
}

TEST(VerifyRun, IndexPageCvsAreReadThroughTheirPage)
{
    VerifyRunFixture f;
    f.s.EditItem.setIndexPages(4);
    f.s.grids.setColour(4, 1, CvGrids::Selected);
    f.s.grids.setColour(4, 2, CvGrids::Selected);
    f.fake.cvs[257] = 11;
    f.fake.cvs[258] = 12;
    ASSERT_EQ(f.run.start(f.fake.track(), {0, 1, 1}, 1, 0, true, true), VerifyRun::Outcome::Started);
    f.fake.pump();
    EXPECT_EQ(f.fake.sent, (std::vector<std::string>{"01 21 9E", "04 41 A0 00 1F 10", "04 61 A0 00 20 01",
                                                     "03 A2 A1 01 01", "03 C2 A1 01 02", "01 61 9F"}));
    EXPECT_EQ(f.s.EditItem.IndexCV(1, 0), 11);
    EXPECT_EQ(f.s.EditItem.IndexCV(1, 1), 12);
    EXPECT_EQ(f.s.grids.colour(0, 31), CvGrids::Normal);
}

TEST(VerifyRun, ARunWhoseWindowGoesAwayGivesTheTrackBack)
{
    app();
    CvEditSession s = verifyRunLoco();
    indexpage::Selector sel;
    FakeTrack fake;
    auto run = std::make_unique<VerifyRun>(s, sel, CvCatalogue::shared());
    ASSERT_EQ(run->start(fake.track(), {0, 0, 0}, 1, 0, true, true), VerifyRun::Outcome::Started);
    run.reset();
    EXPECT_EQ(fake.ended, 1);
    fake.pump(); // the answer to the entry command arrives for nobody
    EXPECT_EQ(fake.sent.size(), 1u);
}
