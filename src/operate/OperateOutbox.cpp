#include "operate/OperateOutbox.h"

OperateOutbox::OperateOutbox(OperateEntry &entry, QObject *parent) : QObject(parent), m_entry(entry)
{
    m_timer.setInterval(kPollInterval);
    connect(&m_timer, &QTimer::timeout, this, &OperateOutbox::flush);
}

void OperateOutbox::send(const QByteArray &command)
{
    if (m_waiting.empty()) {
        m_entry.write(command);
        return;
    }
    if (!m_waiting.back().ordered)
        m_waiting.back().command = command;
    else
        m_waiting.push_back({command, false});
}

void OperateOutbox::sendAfterPending(const QByteArray &command)
{
    if (m_waiting.empty() && !m_entry.pending()) {
        m_entry.write(command);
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
    if (hadWaiting)
        emit drained();
}

void OperateOutbox::flush()
{
    if (m_waiting.empty() || m_entry.pending())
        return;
    m_entry.write(m_waiting.front().command);
    m_waiting.pop_front();
    if (m_waiting.empty()) {
        m_timer.stop();
        emit drained();
    }
}
