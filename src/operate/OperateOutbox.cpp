#include "operate/OperateOutbox.h"

OperateOutbox::OperateOutbox(OperateEntry &entry, QObject *parent) : QObject(parent), m_entry(entry)
{
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &OperateOutbox::flush);
}

void OperateOutbox::send(const QByteArray &command)
{
    if (m_waiting.empty() && !(m_entryHoldsOrdered && m_entry.pending())) {
        write(command, false);
        return;
    }
    if (!m_waiting.empty() && !m_waiting.back().ordered) {
        m_waiting.back().command = command;
        return;
    }
    m_waiting.push_back({command, false});
    if (!m_timer.isActive())
        m_timer.start();
}

void OperateOutbox::sendAfterPending(const QByteArray &command)
{
    // The same command again right behind itself (a latching button's release repeats its group) changes
    // nothing on the track.
    if (m_waiting.empty() ? m_entry.pending() && m_lastWritten == command : m_waiting.back().command == command)
        return;
    if (m_waiting.empty() && !m_entry.pending()) {
        write(command, true);
        return;
    }
    m_waiting.push_back({command, true});
    if (!m_timer.isActive())
        m_timer.start();
}

void OperateOutbox::dropAll()
{
    const bool hadWaiting = !m_waiting.empty();
    m_waiting.clear();
    m_timer.stop();
    m_entry.drop();
    m_entryHoldsOrdered = false;
    if (hadWaiting)
        emit drained();
}

QList<QByteArray> OperateOutbox::unsent() const
{
    QList<QByteArray> out;
    if (m_entry.pending())
        out << m_lastWritten;
    for (const Waiting &w : m_waiting)
        out << w.command;
    return out;
}

void OperateOutbox::write(const QByteArray &command, bool ordered)
{
    m_entry.write(command);
    m_lastWritten = command;
    m_entryHoldsOrdered = ordered;
}

void OperateOutbox::flush()
{
    if (m_waiting.empty() || m_entry.pending())
        return;
    write(m_waiting.front().command, m_waiting.front().ordered);
    m_waiting.pop_front();
    if (m_waiting.empty()) {
        m_timer.stop();
        emit drained();
    }
}
