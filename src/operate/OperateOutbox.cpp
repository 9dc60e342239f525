#include "operate/OperateOutbox.h"

OperateOutbox::OperateOutbox(OperateEntry &entry, QObject *parent) : QObject(parent), m_entry(entry)
{
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &OperateOutbox::flush);
}

void OperateOutbox::send(const QByteArray &command)
{
    if (m_waiting.empty() && !(m_entryHoldsOrdered && m_entry.pending())) {
        m_entry.write(command);
        m_entryHoldsOrdered = false;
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
    if (m_waiting.empty() && !m_entry.pending()) {
        m_entry.write(command);
        m_entryHoldsOrdered = true;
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

void OperateOutbox::flush()
{
    if (m_waiting.empty() || m_entry.pending())
        return;
    m_entry.write(m_waiting.front().command);
    m_entryHoldsOrdered = m_waiting.front().ordered;
    m_waiting.pop_front();
    if (m_waiting.empty()) {
        m_timer.stop();
        emit drained();
    }
}
