#pragma once

#include "operate/OperateEntry.h"

class OperateBuffer;

// A panel's entry of the program's operate buffer: entry slot - 1 of OpCmndBuff.
class OperateBufferEntry : public OperateEntry
{
public:
    OperateBufferEntry(OperateBuffer &buffer, int slot) : m_buffer(buffer), m_slot(slot) {}
    bool pending() const override;
    void write(const QByteArray &command) override;
    void drop() override;
    void setReports(std::function<void(const QByteArray &, WriteOutcome)> settled,
                    std::function<void()> linkLost) override;

private:
    OperateBuffer &m_buffer;
    int m_slot;
};
