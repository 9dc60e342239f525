// The command queue: a ring of 512 entries for commands that must all go to the command station in order
// (turnout and accessory commands, main-line CV writes, consist commands, loco emergency stops). Writers add at
// the write index; the link tick sends from the read index, one entry per tick. Every write is mirrored in the
// command log. A full ring refuses the new command: an entry that has not been sent is never overwritten.
// Every write carries a serial; what became of it (acknowledged, unanswered, dropped unsent) is told once by
// `settled`, so that the window that queued it shows it as done only once the station took it.
#pragma once

#include "core/WriteOutcome.h"
#include "platform/DayClock.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <vector>

class CommandLog;

struct CommandQueueEntry {
    QByteArray command; // field 0: byte 0 count of NCE bytes, byte 1 reply descriptor, then the NCE bytes
    QString status;     // field 1
    QString turnout;    // field 2, decimal ("0" = none)
    QString row;        // field 3, macro-table cell row ("0" = none)
    QString column;     // field 4, macro-table cell column ("0" = none)
    quint64 serial = 0; // what `settled` names it by

    bool empty() const
    {
        return command.isEmpty() && status.isEmpty() && turnout.isEmpty() && row.isEmpty() && column.isEmpty();
    }
    // An entry whose command begins with 0xFF is skipped by the link tick unsent.
    bool skipped() const { return command.isEmpty() || static_cast<quint8>(command.at(0)) == 0xFF; }
};

struct QueueResult {
    bool queued = false;
    int entry = -1;     // the entry written (when queued)
    QByteArray command; // the command given, unchanged
    quint64 serial = 0; // what `settled` names it by (when queued)
};

class CommandQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int Size = 512;

    CommandQueue(CommandLog &log, DayClock clock = secondsSinceMidnight, QObject *parent = nullptr);

    // Writers. Each fills the entry at the write index and mirrors it into the command log.
    QueueResult QueueNCECommand(const QByteArray &command);
    QueueResult QueueEmStopCommand(const QByteArray &command);
    // The turnout and accessory writer's part of the queue (the mimic panel sets its cells itself).
    QueueResult GenCmdPkt(const QByteArray &command, int turnout, int row, int column);

    // Empties every entry and sets both indices to 0; the command log is left as it is. Every waiting command
    // but the one being sent settles as not sent.
    void ClearCommandQueue();
    // Drops the waiting commands without emptying their entries (the emergency stop): read index = write index.
    // They settle as not sent, as by a clear.
    void DropWaiting();

    // The link tick's side.
    int iQueueWrite() const { return m_write; }
    int iQueueRead() const { return m_read; }
    bool bQueueEmpty() const { return m_waiting == 0; }
    int waiting() const { return m_waiting; }
    bool full() const { return m_waiting >= Size; }
    const CommandQueueEntry &entry(int index) const { return m_entries.at(static_cast<size_t>(index)); }
    // The entry the next send takes.
    const CommandQueueEntry &next() const { return entry(m_read); }
    // Empties the entry at the read index and advances it (511 -> 0); answers true when the queue has now run
    // empty. Does nothing and answers true when nothing is waiting.
    bool consumeNext();

    // The link hands the entry at the read index to the station: from now on the link settles it, and a clear
    // or a drop before it is consumed leaves it to the link.
    void markSending();
    // What became of a write: told once per serial through `settled`.
    void settle(quint64 serial, WriteOutcome outcome);
    // A serial for a write that goes to the station another way than through the queue (its sender settles it).
    quint64 newSerial() { return m_nextSerial++; }

signals:
    // A write was acknowledged, refused, left unanswered or dropped. Emitted inside the queue's own operations
    // (a clear while the link resets): a receiver changes its state here and shows nothing until later.
    void settled(quint64 serial, WriteOutcome outcome);
    // A command was refused because every entry holds a command not yet sent; `text` is what to show the user.
    void refused(const QString &text);

private:
    enum class Kind { Plain, EmStop, Turnout };
    QueueResult write(const QByteArray &command, Kind kind, int turnout, int row, int column);
    // The serials of the waiting entries not being sent; they settle as not sent once the entries are gone.
    std::vector<quint64> waitingSerials() const;
    void settleUnsent(const std::vector<quint64> &serials);

    CommandLog &m_log;
    DayClock m_clock;
    std::array<CommandQueueEntry, Size> m_entries;
    int m_write = 0;
    int m_read = 0;
    int m_waiting = 0;
    quint64 m_nextSerial = 1;
    quint64 m_sendingSerial = 0;
};
