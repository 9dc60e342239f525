#pragma once

#include "operate/OperateEntry.h"

#include <QByteArrayList>

#include <utility>

// An operate-buffer entry whose link tick the test runs by hand: tick() takes the pending command.
class FakeOperateEntry : public OperateEntry
{
public:
    bool pending() const override { return m_pending; }
    void write(const QByteArray &command) override
    {
        m_command = command;
        m_pending = true;
    }
    void drop() override { m_pending = false; }
    void setReports(std::function<void(const QByteArray &, WriteOutcome)> settled,
                    std::function<void()> linkLost) override
    {
        m_settled = std::move(settled);
        m_linkLost = std::move(linkLost);
    }

    // The link tick: takes the pending command, if any, onto the wire; the station acknowledges it unless
    // `acknowledged` is false (its answer is then still awaited).
    void tick(bool acknowledged = true)
    {
        if (m_pending) {
            wire.append(m_command);
            m_pending = false;
            if (acknowledged && m_settled)
                m_settled(m_command, WriteOutcome::Acknowledged);
            else
                m_unanswered = m_command;
        }
    }
    // The link tick finds the command server's ring full: the pending command is taken and never sent.
    void refuse()
    {
        if (m_pending && m_settled) {
            m_pending = false;
            m_settled(m_command, WriteOutcome::NotSent);
        }
    }
    // The link is lost, as the link reports it: the command on the wire has no answer, the panel is told while
    // the command not taken still waits, which is then dropped.
    void loseLink()
    {
        if (!m_unanswered.isEmpty() && m_settled)
            m_settled(std::exchange(m_unanswered, {}), WriteOutcome::NoReply);
        if (m_linkLost)
            m_linkLost();
        m_pending = false;
    }

    QByteArrayList wire;

private:
    QByteArray m_command;
    bool m_pending = false;
    QByteArray m_unanswered;
    std::function<void(const QByteArray &, WriteOutcome)> m_settled;
    std::function<void()> m_linkLost;
};
