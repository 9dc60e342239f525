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

    // The link tick: takes the pending command, if any, onto the wire.
    void tick()
    {
        if (m_pending) {
            wire.append(m_command);
            m_pending = false;
        }
    }

    QByteArrayList wire;

private:
    QByteArray m_command;
    bool m_pending = false;
};
