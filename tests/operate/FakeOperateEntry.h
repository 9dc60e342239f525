#pragma once

#include "operate/OperateEntry.h"

#include <QByteArrayList>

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
    void setReports(std::function<void(const QByteArray &)> delivered, std::function<void()> linkLost) override
    {
        m_delivered = std::move(delivered);
        m_linkLost = std::move(linkLost);
    }

    // The link tick: takes the pending command, if any, onto the wire; the station acknowledges it unless
    // `acknowledged` is false.
    void tick(bool acknowledged = true)
    {
        if (m_pending) {
            wire.append(m_command);
            m_pending = false;
            if (acknowledged && m_delivered)
                m_delivered(m_command);
        }
    }
    // The link is lost: what waits is dropped and the panel is told.
    void loseLink()
    {
        m_pending = false;
        if (m_linkLost)
            m_linkLost();
    }

    QByteArrayList wire;

private:
    QByteArray m_command;
    bool m_pending = false;
    std::function<void(const QByteArray &)> m_delivered;
    std::function<void()> m_linkLost;
};
