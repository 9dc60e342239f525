/*
 * Follows writes by the queue's serial and turns the queue's `settled` signal into `acknowledged`
 * or `lost` for the caller's key. Lost writes are collected for `takeLost`. Once nothing is open,
 * a zero-delay timer posts `allSettled`, so a window reacts state-first inside the settle and
 * shows messages only later from the event loop. The static text helpers reduce a list of lost
 * writes to one line per name.
 */
#include "core/PendingWrites.h"

#include "core/CommandQueue.h"
#include "core/TextFormat.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

#include <utility>

PendingWrites::PendingWrites(CommandQueue &queue, QObject *parent) : QObject(parent)
{
    connect(&queue, &CommandQueue::settled, this, &PendingWrites::onSettled);
}

void PendingWrites::follow(const QueueResult &queued, int key, const QString &label)
{
    follow(queued.queued ? queued.serial : quint64(0), key, label);
}

void PendingWrites::follow(quint64 serial, int key, const QString &label)
{
    // A serial of 0, including one from a queue refusal, counts as lost at once. allSettled is
    // still posted, so a window with nothing open can report it.
    if (serial == 0) {
        m_lost.push_back({key, label, WriteOutcome::NotSent});
        emit lost(key, WriteOutcome::NotSent);
        settleLater();
        return;
    }
    m_open[serial] = {serial, key, label};
}

void PendingWrites::onSettled(quint64 serial, WriteOutcome outcome)
{
    const auto it = m_open.find(serial);
    // Serials this object does not follow, such as another window's writes on the same queue, are
    // ignored.
    if (it == m_open.end())
        return;
    const Open w = it->second;
    m_open.erase(it);
    if (outcome == WriteOutcome::Acknowledged) {
        emit acknowledged(w.key);
    } else {
        m_lost.push_back({w.key, w.label, outcome});
        emit lost(w.key, outcome);
    }
    if (m_open.empty())
        settleLater();
}

void PendingWrites::settleLater()
{
    if (m_reportPosted)
        return;
    m_reportPosted = true;
    // At most one report is posted at a time. The emptiness check runs again on delivery because a
    // write followed in the meantime holds the report back until that write also settles.
    QTimer::singleShot(0, this, [this] {
        m_reportPosted = false;
        if (m_open.empty())
            emit allSettled();
    });
}

std::vector<PendingWrites::Lost> PendingWrites::takeLost() { return std::exchange(m_lost, {}); }

QString PendingWrites::outcomeText(WriteOutcome outcome)
{
    switch (outcome) {
    case WriteOutcome::Acknowledged:
        return QStringLiteral("Done");
    case WriteOutcome::Refused:
        return QStringLiteral("Refused by the Station");
    case WriteOutcome::NoReply:
        return QStringLiteral("Not Confirmed");
    case WriteOutcome::NotSent:
        break;
    }
    return QStringLiteral("Not Sent");
}

QStringList PendingWrites::lostLines(const std::vector<Lost> &lost)
{
    // One line per name, in the order first lost, with the worst that happened to a write of that name: not
    // sent before refused before unconfirmed.
    auto rank = [](WriteOutcome o) {
        // Example: for "A" NoReply, "B" Refused, "A" NotSent, the lines are "A  -  Not Sent" and
        // then "B  -  Refused by the Station".
        return o == WriteOutcome::NotSent ? 3 : o == WriteOutcome::Refused ? 2 : o == WriteOutcome::NoReply ? 1 : 0;
    };
    QStringList names;
    QHash<QString, WriteOutcome> worst;
    for (const Lost &l : lost) {
        if (!worst.contains(l.label)) {
            names << l.label;
            worst.insert(l.label, l.outcome);
        } else if (rank(l.outcome) > rank(worst.value(l.label))) {
            worst[l.label] = l.outcome;
        }
    }
    QStringList lines;
    for (const QString &name : names)
        lines << QStringLiteral("%1  -  %2").arg(name, outcomeText(worst.value(name)));
    return lines;
}

QString PendingWrites::lostText(const QString &heading, const std::vector<Lost> &lost, const QString &tail)
{
    // The heading's CrLf plus each line's leading CrLf leaves a blank line under the heading. The
    // tail, if any, follows after another blank line.
    QString text = heading + TextFormat::CrLf;
    for (const QString &line : lostLines(lost))
        text += TextFormat::CrLf + QStringLiteral("   ") + line;
    if (!tail.isEmpty())
        text += TextFormat::CrLf + TextFormat::CrLf + tail;
    return text;
}
