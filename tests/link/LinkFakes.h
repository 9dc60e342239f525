// Fakes for driving the link without a server process or real time: a server that records every call, a
// scheduler on a clock the test advances, and a host with scripted settings and answers.
#pragma once

#include "link/AiuLayout.h"
#include "link/CommandServer.h"
#include "link/LinkHost.h"
#include "link/LinkScheduler.h"

#include <QMap>
#include <QStringList>
#include <map>

// AIU allocation and layout tables held in maps.
struct FakeAiuLayout : AiuLayout {
    // Each table is keyed by the same numbers the overrides take, and a key never set reads back
    // as zero through value().
    QMap<QPair<int, int>, quint16> alloc;
    QMap<QPair<int, int>, QChar> states;
    QMap<int, quint16> blocks;
    QMap<QPair<int, int>, quint16> turnouts;
    QMap<int, bool> normal;
    QMap<int, QString> records;
    QMap<int, quint8> functions;
    QMap<int, QString> outputs;
    int items = 0;
    // Set once by markAccessoryStatusChanged() and never cleared here, so a test resets it itself
    // when it needs a second check.
    bool statusChanged = false;

    quint16 allocation(int a, int e) const override { return alloc.value({a, e}); }
    void setInputState(int a, int e, QChar s) override { states[{a, e}] = s; }
    quint16 blockWord(int b) const override { return blocks.value(b); }
    void setBlockWord(int b, quint16 v) override { blocks[b] = v; }
    quint16 turnoutWord(int n, int w) const override { return turnouts.value({n, w}); }
    void setTurnoutWord(int n, int w, quint16 v) override { turnouts[{n, w}] = v; }
    void setTurnoutNormal(int n, bool v) override { normal[n] = v; }
    // An AIU with no stored record reads as 36 zero characters.
    QString aiuRecord(int a) const override { return records.value(a, QString(36, QLatin1Char('0'))); }
    void setAiuRecord(int a, const QString &t) override { records[a] = t; }
    // Item numbers from 0 to items - 1 exist; with items at 0, no item exists.
    bool itemExists(int i) const override { return i >= 0 && i < items; }
    quint8 itemFunctionsLow(int i) const override { return functions.value(i); }
    void setItemFunctionsLow(int i, quint8 v) override { functions[i] = v; }
    // An item with no stored text reads as eight underscores.
    QString itemOutputsText(int i) const override { return outputs.value(i, QStringLiteral("________")); }
    void setItemOutputsText(int i, const QString &t) override { outputs[i] = t; }
    void markAccessoryStatusChanged() override { statusChanged = true; }
};

class FakeServer : public CommandServer
{
public:
    // Every call that is recorded is appended here as text, in order, so tests can compare whole
    // sequences; take() drains it.
    QStringList calls;
    // sent and ids grow together, and only for commands that were accepted, so sent[i] went out
    // under ids[i].
    QList<QByteArray> sent;
    QList<quint32> ids;
    // Ids start at 1 because 0 is what queueCommand returns for a command it did not accept.
    quint32 nextId = 1;
    // Tests also set this directly, without a call being recorded, to stand for another party
    // holding the memory.
    bool memAccess = false;
    bool pollActive = false;
    // Other than Queued: every command is left unqueued so.
    QueuedCommand::Result unqueued = QueuedCommand::Result::Queued;

    void connectPort(int port) override { calls << QStringLiteral("Connect %1").arg(port); }
    void disconnectPort() override { calls << QStringLiteral("Disconnect"); }
    void stopAllEvents() override { calls << QStringLiteral("StopAllEvents"); }
    void setEmStop() override { calls << QStringLiteral("SetEmStop"); }
    void clearEmStop() override { calls << QStringLiteral("ClearEmStop"); }
    void trackPower(bool e) override { calls << QStringLiteral("TrackPower %1").arg(e); }
    // The command is recorded even when it is refused, so a refused send still shows up in calls.
    quint32 queueCommand(const QByteArray &c) override
    {
        calls << QStringLiteral("Queue ") + QString::fromLatin1(c.toHex().toUpper());
        if (unqueued != QueuedCommand::Result::Queued)
            return 0;
        sent << c;
        ids << nextId;
        return nextId++;
    }
    QueuedCommand queue(const QByteArray &c) override
    {
        const quint32 id = queueCommand(c);
        // A nonzero id counts as queued; id 0 passes on whichever result unqueued holds, always
        // with id 0.
        return {id != 0 ? QueuedCommand::Result::Queued : unqueued, id};
    }
    void setNumberAIUs(int n) override { calls << QStringLiteral("NumberAIUs %1").arg(n); }
    void setNumberCabs(int n) override { calls << QStringLiteral("NumberCabs %1").arg(n); }
    void setNCEMemAccess(bool on) override
    {
        memAccess = on;
        calls << QStringLiteral("NCEMemAccess %1").arg(on);
    }
    bool nceMemAccess() override { return memAccess; }
    bool cabAIUPollActive() override { return pollActive; }
    void setDetectedCab(int i, quint8 a) override { calls << QStringLiteral("DetectedCabs %1 %2").arg(i).arg(a); }
    void setStatusCab(int i, const QString &s) override { calls << QStringLiteral("StatusCab %1 %2").arg(i).arg(s); }
    void setDetectedAIU(int i, quint8 a) override { calls << QStringLiteral("DetectedAIUs %1 %2").arg(i).arg(a); }
    void setForceAIUReport(int n) override { calls << QStringLiteral("ForceAIUReport %1").arg(n); }
    void setSystemTypeID(int id) override { calls << QStringLiteral("SystemTypeID %1").arg(id); }
    void setOperateState(bool a) override { calls << QStringLiteral("OperateState %1").arg(a); }
    void setProgVrfyMode(bool on) override { calls << QStringLiteral("ProgVrfyMode %1").arg(on); }
    int nextCab() override { return 7; }
    int nextAIU() override { return 0; }
    bool isAvailable() const override { return true; }

    // The reply record of a complete one-byte answer "!", or of a time-out.
    static QString okReply()
    {
        // Both records are 64 characters long: 8 + 2 + 54 here, and 8 + 56 for the time-out.
        return QStringLiteral("CC050101") + QStringLiteral("21") + QString(54, QLatin1Char('0'));
    }
    static QString timedOutReply() { return QStringLiteral("FF050100") + QString(56, QLatin1Char('0')); }
    // Emits the server's reply signal for id, as if the station had answered that command.
    void reply(quint32 id, const QString &record = okReply()) { emit nceResponse(record, id); }

    QStringList take()
    {
        // Each take() returns only the calls made since the previous one.
        QStringList c = calls;
        calls.clear();
        return c;
    }
};

class FakeScheduler : public LinkScheduler
{
public:
    struct Job {
        qint64 due;
        std::function<void()> fn;
    };
    // The clock is in milliseconds and moves only through advance().
    qint64 now = 0;
    // Tokens count up from 1 and are never reused, so a stale token cannot cancel a newer job.
    int next = 0;
    std::map<int, Job> jobs;

    int after(std::chrono::milliseconds d, std::function<void()> fn) override
    {
        // The due time is absolute: at now 100, after(50ms) is due at 150.
        jobs[++next] = Job{now + d.count(), std::move(fn)};
        return next;
    }
    // Cancelling a token that has already run or been cancelled does nothing.
    void cancel(int token) override { jobs.erase(token); }

    // Moves the clock on, running every job that falls due on the way, earliest first.
    void advance(qint64 ms)
    {
        const qint64 end = now + ms;
        for (;;) {
            auto best = jobs.end();
            // Among due jobs the earliest wins; on a tie the lower token wins, because the map is
            // walked in token order and only a strictly earlier time replaces it.
            for (auto it = jobs.begin(); it != jobs.end(); ++it)
                if (it->second.due <= end && (best == jobs.end() || it->second.due < best->second.due))
                    best = it;
            if (best == jobs.end())
                break;
            // The clock moves to the job's own time before it runs. A job due at 20 that calls
            // after(20ms) is due at 40, so it still runs within advance(50).
            now = best->second.due;
            // The job is taken out of the map before it runs, so it can schedule or cancel jobs
            // without invalidating the iterator.
            auto fn = std::move(best->second.fn);
            jobs.erase(best);
            fn();
        }
        now = end;
    }
};

class FakeHost : public LinkHost
{
public:
    QMap<QString, QVariant> settings;
    QStringList asked;
    QStringList serverLines;
    QStringList opened;
    // Every ask() gets this same answer, whatever the question.
    Msg::Answer answer = Msg::OK;
    AiuLayout *layout = nullptr;
    int cabResets = 0;

    // A key the test never set returns the caller's default.
    QVariant setting(const QString &k, const QVariant &d) const override { return settings.value(k, d); }
    void setSetting(const QString &k, const QVariant &v) override { settings[k] = v; }
    void serverLog(const QString &l) override { serverLines << l; }
    Msg::Answer ask(const QString &title, const QString &, Msg::Style) override
    {
        asked << title;
        return answer;
    }
    void autoOpenItemList(const QString &p) override { opened << p; }
    // Records item-list actions in call order, so tests can check that a refresh came before the
    // cab release.
    QStringList listCalls;
    void refreshItemList() override { listCalls << QStringLiteral("refresh"); }
    void clearCabAllocations() override { listCalls << QStringLiteral("release cab items"); }
    void enableListView() override { listCalls << QStringLiteral("enable list"); }
    void resetCabRecords() override { ++cabResets; }
    QStringList waitWindow;
    void showTransferWait(const QString &caption) override { waitWindow << caption; }
    AiuLayout *aiuLayout() override { return layout; }
};
