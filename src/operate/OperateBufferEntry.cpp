#include "operate/OperateBufferEntry.h"

#include "core/OperateBuffer.h"

bool OperateBufferEntry::pending() const
{
    return m_buffer.OpCmndBuff[std::size_t(m_slot - 1)].state == QLatin1String("1");
}

void OperateBufferEntry::write(const QByteArray &command) { m_buffer.send(m_slot - 1, command); }

void OperateBufferEntry::setReports(std::function<void(const QByteArray &, WriteOutcome)> settled,
                                    std::function<void()> linkLost)
{
    m_buffer.setReports(m_slot - 1, {std::move(settled), std::move(linkLost)});
}

void OperateBufferEntry::drop() { m_buffer.OpCmndBuff[std::size_t(m_slot - 1)].state = QStringLiteral("0"); }
