#include "CommandRing.h"

QString CommandRing::checkCommand(const QByteArray &command)
{
    if (command.size() < 2)
        return QStringLiteral("shorter than its two head bytes");
    const int count = static_cast<std::uint8_t>(command[0]);
    if (count > nce::kMaxCommandBytes)
        return QStringLiteral("count %1 above %2").arg(count).arg(nce::kMaxCommandBytes);
    if (count != command.size() - 2)
        return QStringLiteral("count %1 but %2 command bytes").arg(count).arg(command.size() - 2);
    const int reply = nce::descriptorReplyLength(static_cast<std::uint8_t>(command[1]));
    if (reply > nce::kReplyDataMax)
        return QStringLiteral("reply length above %1").arg(nce::kReplyDataMax);
    // A reply that nothing sent can bring, or more than the station answers, would be waited for in vain and
    // taken for a silent station.
    if (count == 0 && reply > 0)
        return QStringLiteral("a reply of %1 bytes to no command bytes").arg(reply);
    if (count > 0) {
        const auto op = static_cast<std::uint8_t>(command[2]);
        const int answered = nce::replyLength(op, count > 1 ? static_cast<std::uint8_t>(command[3]) : 0);
        if (reply > answered)
            return QStringLiteral("a reply of %1 bytes where 0x%2 answers %3").arg(reply).arg(op, 2, 16, QLatin1Char('0')).arg(answered);
    }
    return {};
}

CommandRing::Accept CommandRing::accept(const QByteArray &command, quint32 id)
{
    if (m_full)
        return Accept::RingFull;
    if (!checkCommand(command).isEmpty())
        return Accept::Malformed;
    m_lastCommand = command;
    Entry &slot = m_slots[m_write];
    // Slot bytes past the string are left as they were; only the count decides what is sent.
    for (int k = 0; k < command.size(); ++k)
        slot.bytes[k] = static_cast<std::uint8_t>(command[k]);
    slot.id = id;
    m_write = (m_write + 1) % kSlots;
    if (m_write == m_read)
        m_full = true;
    m_pending = true;
    return Accept::Queued;
}

std::optional<CommandRing::Entry> CommandRing::take()
{
    if (!m_pending)
        return std::nullopt;
    Entry entry = m_slots[m_read];
    m_read = (m_read + 1) % kSlots;
    if (m_read == m_write)
        m_pending = false;
    m_full = false;
    return entry;
}

void CommandRing::empty()
{
    m_write = 0;
    m_read = 0;
    m_full = false;
    m_pending = false;
}

int CommandRing::waiting() const
{
    if (m_full)
        return kSlots;
    if (!m_pending)
        return 0;
    return (m_write - m_read + kSlots) % kSlots;
}
