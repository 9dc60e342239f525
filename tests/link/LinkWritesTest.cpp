// What becomes of a write the link hands on, driven with the recording server and the fake clock: each queued or
// direct write is told once whether the station acknowledged it, refused it, left it unanswered or never got it;
// a lost link and an emptied queue name the writes they dropped, and the panel of an operate slot hears of its
// command on the line before it hears of the loss. What was read on one connection is never written on another.
#include "TestMain.h"
#include "LinkFakes.h"

#include "core/MorvaneState.h"
#include "link/ConnectionWatch.h"
#include "link/LinkController.h"
#include "link/LinkState.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

QByteArray writeHex(const char *h) { return QByteArray::fromHex(h); }

class LinkWrites : public ::testing::Test
{
protected:
    MorvaneState ms{[] { return 3725.25; }};
    LinkState st;
    FakeHost host;
    FakeScheduler sched;
    FakeServer server;
    LinkController link{ms, st, host, sched};
    std::vector<std::pair<quint64, WriteOutcome>> settled;
    QStringList messages; // the titles of the link's messages

    void SetUp() override
    {
        link.setServer(&server);
        QObject::connect(&link, &LinkController::commandTimedOut,
                         [this](const QString &title, const QString &) { messages << title; });
        QObject::connect(&ms.queue, &CommandQueue::settled,
                         [this](quint64 serial, WriteOutcome outcome) { settled.emplace_back(serial, outcome); });
        link.start();
        ConnectionState &c = ms.linkOwned();
        c.bConnected = c.bSystemFound = c.bNCEStarted = c.bPortConnected = c.bConnectTried = true;
        c.bNCECabRescan = c.bUserNCECabScan = false;
    }
    void tick() { sched.advance(200); }
    void replyTo(quint32 id, const QString &record = FakeServer::okReply())
    {
        server.reply(id, record);
        sched.advance(10);
    }
    quint64 queue(const char *hex) { return ms.queue.GenCmdPkt(writeHex(hex), 0, 0, 0).serial; }
    // The server's trace of a read that got nothing: the link drops and searches anew.
    void loseLink()
    {
        emit server.error(QStringLiteral("Done ReadFile - Expected 1 Bytes Rcvd 0 Bytes >"));
        sched.advance(5);
    }
    using Told = std::vector<std::pair<quint64, WriteOutcome>>;
};

// A one-byte answer "1": the station's refusal.
QString refusedReply() { return QStringLiteral("CC050101") + QStringLiteral("31") + QString(54, QLatin1Char('0')); }

TEST_F(LinkWrites, AQueuedWriteIsToldOnceWhatBecameOfIt)
{
    using R = QueuedCommand::Result;
    struct Case {
        const char *name;
        QString reply; // empty: none comes within the queue's wait
        R server;      // what the server made of the command
        WriteOutcome outcome;
        QString message; // the title of the link's message; empty: none
    };
    const QString timedOut = QStringLiteral("Acsy Command Timed Out");
    const Case cases[] = {
        {"acknowledged", FakeServer::okReply(), R::Queued, WriteOutcome::Acknowledged, {}},
        {"refused by the station", refusedReply(), R::Queued, WriteOutcome::Refused, {}},
        {"the server's time-out", FakeServer::timedOutReply(), R::Queued, WriteOutcome::NoReply, timedOut},
        {"no answer within the wait", QString(), R::Queued, WriteOutcome::NoReply, timedOut},
        {"refused by the server's full ring", QString(), R::Refused, WriteOutcome::NotSent,
         QStringLiteral("Acsy Command Refused")},
        // The call timed out: the server may still have queued the command and send it.
        {"the server slow to answer the call", QString(), R::NoAnswer, WriteOutcome::NoReply, timedOut},
        {"the server gone", QString(), R::Unreachable, WriteOutcome::NotSent, timedOut},
    };
    for (const Case &c : cases) {
        settled.clear();
        messages.clear();
        server.unqueued = c.server;
        const quint64 serial = queue("0401978D5607");
        tick();
        if (!c.reply.isEmpty())
            replyTo(server.ids.last(), c.reply);
        else
            sched.advance(4000);
        EXPECT_EQ(settled, (Told{{serial, c.outcome}})) << c.name;
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message}) << c.name;
        EXPECT_FALSE(link.tickRunning()) << c.name;
        // A reply after the fact tells nothing more.
        if (!server.ids.isEmpty())
            replyTo(server.ids.last());
        EXPECT_EQ(settled.size(), 1u) << c.name;
        server.unqueued = R::Queued;
    }
}

// The link drops while the first of three writes waits for its answer: that one may have reached the station,
// the two behind it never did; the answer that comes later changes nothing.
TEST_F(LinkWrites, ALostLinkLeavesTheWriteOnTheLineUnansweredAndTheRestUnsent)
{
    const quint64 first = queue("0401978D5703"), second = queue("0401978D560B"), third = queue("0401978D5506");
    tick();
    ASSERT_EQ(server.sent.size(), 1);
    loseLink();
    EXPECT_EQ(settled,
              (Told{{first, WriteOutcome::NoReply}, {second, WriteOutcome::NotSent}, {third, WriteOutcome::NotSent}}));
    EXPECT_TRUE(ms.queue.bQueueEmpty());
    replyTo(server.ids.first());
    EXPECT_EQ(settled.size(), 3u);
    EXPECT_EQ(server.sent.size(), 1);
}

// A memory transfer empties the queue as it takes the link, and an emergency stop drops what waits: the writes
// still waiting are told they were not sent; the one on the line is told by its answer.
TEST_F(LinkWrites, AnEmptiedQueueNamesTheWritesItDropped)
{
    for (const bool emergencyStop : {false, true}) {
        settled.clear();
        const quint64 onLine = queue("0501AD00030400"), waiting = queue("0501AD00040400");
        tick();
        if (emergencyStop)
            ms.queue.DropWaiting();
        else
            ms.queue.ClearCommandQueue();
        EXPECT_EQ(settled, (Told{{waiting, WriteOutcome::NotSent}})) << emergencyStop;
        replyTo(server.ids.last());
        EXPECT_EQ(settled, (Told{{waiting, WriteOutcome::NotSent}, {onLine, WriteOutcome::Acknowledged}}))
            << emergencyStop;
        EXPECT_EQ(server.sent.last(), writeHex("0501AD00030400"));
    }
}

// A panel's command on the line when the link drops is told unanswered before the panel hears of the loss, and
// the command it wrote behind it still waits in its slot then: the panel names it, then it is dropped.
TEST_F(LinkWrites, AnOperatePanelHearsOfItsCommandOnTheLineBeforeTheLoss)
{
    QStringList heard;
    ms.opBuff.setReports(2, {[&](const QByteArray &c, WriteOutcome o) {
                                 heard << QStringLiteral("%1 %2").arg(QString::fromLatin1(c.toHex())).arg(int(o));
                             },
                             [&] {
                                 heard << QStringLiteral("lost, waiting %1 %2")
                                              .arg(ms.opBuff.OpCmndBuff[2].state,
                                                   QString::fromLatin1(ms.opBuff.OpCmndBuff[2].command.toHex()));
                             }});
    ms.opBuff.send(2, writeHex("0501A200030210"));
    tick();
    replyTo(server.ids.last());
    ms.opBuff.send(2, writeHex("0501A200030214"));
    tick();
    ms.opBuff.send(2, writeHex("0501A200030218"));
    loseLink();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("0501a200030210 %1").arg(int(WriteOutcome::Acknowledged)),
                                  QStringLiteral("0501a200030214 %1").arg(int(WriteOutcome::NoReply)),
                                  QStringLiteral("lost, waiting 1 0501a200030218")}));
    EXPECT_EQ(ms.opBuff.OpCmndBuff[2].state, QStringLiteral("0"));
    EXPECT_EQ(server.sent.size(), 2);
}

// Writes past the queue (the PowerPro's setup) are matched to their answers by id; those still unanswered when
// the link drops, or when answers stop coming, are told so; without a station nothing is sent.
TEST_F(LinkWrites, DirectWritesAreMatchedToTheirAnswers)
{
    const quint64 a = link.sendDirect(writeHex("0401 97DC0707")), b = link.sendDirect(writeHex("0701 99DC0807030A05"));
    ASSERT_EQ(server.ids.size(), 2);
    replyTo(server.ids.first());
    EXPECT_EQ(settled, (Told{{a, WriteOutcome::Acknowledged}}));
    loseLink();
    EXPECT_EQ(settled, (Told{{a, WriteOutcome::Acknowledged}, {b, WriteOutcome::NoReply}}));

    settled.clear();
    const quint64 c = link.sendDirect(writeHex("0401 97DC2403"));
    EXPECT_EQ(server.ids.size(), 2); // not connected: nothing reaches the server
    sched.advance(0);
    EXPECT_EQ(settled, (Told{{c, WriteOutcome::NotSent}}));

    settled.clear();
    ms.linkOwned().bConnected = true;
    const quint64 d = link.sendDirect(writeHex("0401 97DC2403"));
    sched.advance(3999);
    EXPECT_TRUE(settled.empty());
    sched.advance(1);
    EXPECT_EQ(settled, (Told{{d, WriteOutcome::NoReply}}));
}

// The server stops when it reports the station lost or answers a command with its time-out, and drops what still
// waits in its ring: of the direct writes left open only the one on the line may have been done; those behind it
// never reach the station and are named not sent. A loss the server has not stopped for leaves them unanswered.
TEST_F(LinkWrites, AStoppedServerNamesTheDirectWritesBehindTheLineNotSent)
{
    // What the server answered before the link learnt of the loss.
    enum class Before { Nothing, FirstAcknowledged, FirstTimedOut };
    const QString stationLost = QStringLiteral("NCE PowerPro Timed OutCE1E0B0R0W0CB1");
    const QString readEmpty = QStringLiteral("Done ReadFile - Expected 1 Bytes Rcvd 0 Bytes >");
    constexpr WriteOutcome ack = WriteOutcome::Acknowledged, open = WriteOutcome::NoReply,
                           unsent = WriteOutcome::NotSent;
    struct Case {
        Before before;
        QString loss; // the server's text that drops the link
        std::array<WriteOutcome, 3> told;
    };
    const Case cases[] = {
        {Before::Nothing, stationLost, {open, unsent, unsent}},
        {Before::FirstAcknowledged, stationLost, {ack, open, unsent}},
        {Before::FirstTimedOut, stationLost, {open, unsent, unsent}},
        {Before::Nothing, readEmpty, {open, open, open}},
        {Before::FirstAcknowledged, readEmpty, {ack, open, open}},
        {Before::FirstTimedOut, readEmpty, {open, unsent, unsent}},
    };
    for (const Case &c : cases) {
        settled.clear();
        ms.linkOwned().bConnected = true;
        const quint64 a = link.sendDirect(writeHex("0401 97DC0707")),
                      b = link.sendDirect(writeHex("0701 99DC0807030A05")),
                      d = link.sendDirect(writeHex("0401 97DC2403"));
        const quint32 first = server.ids.at(server.ids.size() - 3);
        if (c.before == Before::FirstAcknowledged)
            replyTo(first);
        else if (c.before == Before::FirstTimedOut)
            server.reply(first, FakeServer::timedOutReply()); // handled with the loss
        emit server.error(c.loss);
        sched.advance(5);
        EXPECT_EQ(settled, (Told{{a, c.told[0]}, {b, c.told[1]}, {d, c.told[2]}}))
            << c.loss.toStdString() << " " << int(c.before);
    }
}

// What a restore (asked on one connection) or a window (holding values read on one) is told when the connection is
// gone by the time it would write: a link that dropped, and came back, or came back as another station, is never
// taken for the one it started on.
TEST_F(LinkWrites, AConnectionLostAndFoundAgainIsNeverTakenForTheOneAWriteStartedOn)
{
    using Change = ConnectionWatch::Change;
    enum class Drop { None, Reset, GivenUpByATransfer };
    struct Case {
        const char *name;
        Drop drop;
        bool back;
        nce::SystemKind backAs;
        Change change;
        QString restoreTold, windowTold;
    };
    const Case cases[] = {
        {"the same connection", Drop::None, false, nce::SystemKind::PowerCab, Change::None, {}, {}},
        {"lost", Drop::Reset, false, nce::SystemKind::PowerCab, Change::Lost, ConnectionWatch::ConnectionLost,
         ConnectionWatch::ConnectionLostNotWritten},
        {"lost and back", Drop::Reset, true, nce::SystemKind::PowerCab, Change::Lost, ConnectionWatch::ConnectionLost,
         ConnectionWatch::ConnectionLostNotWritten},
        {"lost, back and not yet identified", Drop::Reset, true, nce::SystemKind::None, Change::Lost,
         ConnectionWatch::ConnectionLost, ConnectionWatch::ConnectionLostNotWritten},
        {"lost and back as another station", Drop::Reset, true, nce::SystemKind::SB5, Change::OtherStation,
         ConnectionWatch::StationChanged, ConnectionWatch::StationChangedNotWritten},
        // A transfer that gave up marks the link down and has it searched anew, with no reset of the program.
        {"given up by a transfer and back", Drop::GivenUpByATransfer, true, nce::SystemKind::PowerCab, Change::Lost,
         ConnectionWatch::ConnectionLost, ConnectionWatch::ConnectionLostNotWritten},
    };
    const auto connect = [this](bool usb) {
        ConnectionState &c = ms.linkOwned();
        c.bConnected = c.bSystemFound = c.bNCEStarted = c.bPortConnected = true;
        c.bNCEUSB = c.bUSBMemAccess = usb;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connect(true);
        ms.linkOwned().iSystemType = nce::SystemKind::PowerCab;
        ConnectionWatch watch(link, ms);
        watch.start();
        if (c.drop == Drop::Reset)
            link.prepareConnect();
        if (c.drop == Drop::GivenUpByATransfer) {
            ms.linkOwned().bConnected = ms.linkOwned().bSystemFound = false;
            link.stationLost();
        }
        if (c.back) {
            connect(c.backAs != nce::SystemKind::None);
            ms.linkOwned().iSystemType = c.backAs;
        }
        EXPECT_EQ(watch.change(), c.change);
        EXPECT_EQ(watch.changed(), c.restoreTold);
        EXPECT_EQ(watch.notWritten(), c.windowTold);
    }
}

} // namespace
