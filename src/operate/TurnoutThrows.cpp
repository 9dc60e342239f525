/*
 * TurnoutThrows keeps throws that await the command queue's settled signal, keyed by serial in a
 * multimap because one command may throw several turnouts. It also keeps the position the station
 * last took for each turnout. thrown records the earlier position only while no throw of that
 * turnout is open, and a refused throw (serial 0) is put back at once. onSettled makes a reached
 * throw the settled position, or else puts the turnout back unless a later throw of it is still
 * open.
 */
#include "operate/TurnoutThrows.h"

#include "core/CommandQueue.h"

#include <algorithm>
#include <vector>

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
    // Only a throw with none open records its `before`. For example, N to R and then R to N while
    // the first is open keeps N as the position to return to.
    if (!openFor(turnout))
        m_settled[turnout] = before;
    if (serial == 0) {
        if (!openFor(turnout) && m_putBack)
            m_putBack(turnout, m_settled[turnout]);
        return;
    }
    m_open.emplace(serial, Throw{turnout, normal});
}

void TurnoutThrows::onSettled(quint64 serial, WriteOutcome outcome)
{
    const auto [first, last] = m_open.equal_range(serial);
    if (first == last)
        return;
    std::vector<Throw> throws;
    for (auto it = first; it != last; ++it)
        throws.push_back(it->second);
    m_open.erase(first, last);
    // Unanswered, the command reached the station, which may have thrown the turnout.
    const bool reached = outcome == WriteOutcome::Acknowledged || outcome == WriteOutcome::NoReply;
    for (const Throw &t : throws) {
        if (reached)
            m_settled[t.turnout] = t.normal;
        else if (!openFor(t.turnout) && m_putBack)
            m_putBack(t.turnout, m_settled[t.turnout]);
    }
}
