#include "operate/TurnoutThrows.h"

#include "core/CommandQueue.h"

#include <algorithm>

TurnoutThrows::TurnoutThrows(CommandQueue &queue, PutBack putBack, QObject *parent)
    : QObject(parent), m_putBack(std::move(putBack))
{
    connect(&queue, &CommandQueue::settled, this, &TurnoutThrows::onSettled);
}

bool TurnoutThrows::openFor(int turnout) const
{
    return std::any_of(m_open.begin(), m_open.end(), [turnout](const auto &t) { return t.second.turnout == turnout; });
}

void TurnoutThrows::thrown(quint64 serial, int turnout, bool normal, bool before)
{
    if (!openFor(turnout))
        m_settled[turnout] = before;
    if (serial == 0) {
        if (!openFor(turnout) && m_putBack)
            m_putBack(turnout, m_settled[turnout]);
        return;
    }
    m_open[serial] = {turnout, normal};
}

void TurnoutThrows::onSettled(quint64 serial, WriteOutcome outcome)
{
    const auto it = m_open.find(serial);
    if (it == m_open.end())
        return;
    const Throw t = it->second;
    m_open.erase(it);
    // Unanswered, the command reached the station, which may have thrown the turnout.
    if (outcome == WriteOutcome::Acknowledged || outcome == WriteOutcome::NoReply) {
        m_settled[t.turnout] = t.normal;
        return;
    }
    if (!openFor(t.turnout) && m_putBack)
        m_putBack(t.turnout, m_settled[t.turnout]);
}
