#pragma once

#include "operate/OperateEntry.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>

// What a panel sends, on its way into its operate-buffer entry. A plain command replaces a plain one the link has
// not taken yet (only the latest speed matters); a command that must reach the track after the one before it (a
// function press and its release, a direction change after a speed, the second function group of a stop) waits
// here until the entry is free, and is itself never replaced: a plain command behind it waits too.
// Waiting is a short timer that looks at the entry, never a nested event loop; while no command station is
// connected the link empties the entries every tick, so nothing waits long.
class OperateOutbox : public QObject
{
    Q_OBJECT
public:
    explicit OperateOutbox(OperateEntry &entry, QObject *parent = nullptr);

    // Writes now, replacing a pending plain command; behind an ordered one it waits, replacing the last plain
    // one that waits.
    void send(const QByteArray &command);
    // Writes once everything before it has been taken by the link.
    void sendAfterPending(const QByteArray &command);
    // Drops the pending command and everything waiting (emergency stop).
    void dropAll();

    bool idle() const { return m_waiting.empty(); }
    // The commands not yet taken by the link, oldest first: the one in the entry, then those waiting here.
    QList<QByteArray> unsent() const;
    // Moves waiting commands into the entry while it is free. The timer calls it; tests may call it.
    void flush();

    static constexpr std::chrono::milliseconds kPollInterval{20};

signals:
    // Everything sent has been handed to the entry.
    void drained();

private:
    struct Waiting {
        QByteArray command;
        bool ordered;
    };
    void write(const QByteArray &command, bool ordered);

    OperateEntry &m_entry;
    std::deque<Waiting> m_waiting;
    bool m_entryHoldsOrdered = false; // the entry's pending command, if any, was written in order
    QByteArray m_lastWritten;
    QTimer m_timer;
};
