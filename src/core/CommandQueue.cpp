#include "core/CommandQueue.h"

#include "core/CommandLog.h"
#include "core/TextFormat.h"
#include "nce/CommandString.h"

using TextFormat::Zeros;

CommandQueue::CommandQueue(CommandLog &log, DayClock clock, QObject *parent)
    : QObject(parent), m_log(log), m_clock(std::move(clock))
{
}

QueueResult CommandQueue::QueueNCECommand(const QByteArray &command) { return write(command, Kind::Plain, 0, 0, 0); }

QueueResult CommandQueue::QueueEmStopCommand(const QByteArray &command)
{
    return write(command, Kind::EmStop, 0, 0, 0);
}

QueueResult CommandQueue::GenCmdPkt(const QByteArray &command, int turnout, int row, int column)
{
    return write(command, Kind::Turnout, turnout, row, column);
}

QueueResult CommandQueue::write(const QByteArray &command, Kind kind, int turnout, int row, int column)
{
    const QString time = TextFormat::LogTime(m_clock());
    const QString hex = nce::commandHex(command);
    const QString tag = kind == Kind::Plain    ? QStringLiteral(" AC-")
                        : kind == Kind::EmStop ? QStringLiteral(" E-")
                                               : QStringLiteral(" G-");
    QueueResult result;
    result.command = command;

    if (full()) {
        m_log.addActivity(time + tag + QStringLiteral("FULL-") + Zeros(m_write, 3) + QStringLiteral("-P") + hex);
        emit refused(QStringLiteral("Command Queue Full  -  %1 commands are waiting to be sent   \r\n"
                                    "Command %2 was not queued")
                         .arg(Size)
                         .arg(hex));
        return result;
    }

    CommandQueueEntry &e = m_entries[static_cast<size_t>(m_write)];
    e.command = command;
    e.serial = newSerial();
    QString tail;
    if (kind == Kind::Turnout) {
        e.status.clear();
        e.turnout = QString::number(turnout);
        e.row = QString::number(row);
        e.column = QString::number(column);
        tail = QStringLiteral("-T") + Zeros(turnout, 4) + QStringLiteral("-MR") + Zeros(row, 2) +
               QStringLiteral("-MC") + Zeros(column, 2);
    } else {
        e.status = e.turnout = e.row = e.column = QStringLiteral("0");
        if (kind == Kind::EmStop)
            tail = QStringLiteral("-T0000-MR00-MC00");
    }

    const QString view = Zeros(m_write, 3) + QStringLiteral("-P") + hex + tail;
    m_log.setQueueLine(m_write, view);
    m_log.addActivity(time + tag + QStringLiteral("WQ-") + view);

    result.queued = true;
    result.entry = m_write;
    result.serial = e.serial;
    ++m_waiting;
    m_write = (m_write + 1) % Size;
    return result;
}

void CommandQueue::ClearCommandQueue()
{
    const std::vector<quint64> dropped = waitingSerials();
    for (CommandQueueEntry &e : m_entries)
        e = CommandQueueEntry{};
    m_write = m_read = m_waiting = 0;
    m_sendingSerial = 0;
    settleUnsent(dropped);
}

void CommandQueue::DropWaiting()
{
    const std::vector<quint64> dropped = waitingSerials();
    m_read = m_write;
    m_waiting = 0;
    m_sendingSerial = 0;
    settleUnsent(dropped);
}

std::vector<quint64> CommandQueue::waitingSerials() const
{
    std::vector<quint64> serials;
    for (int k = 0; k < m_waiting; ++k) {
        const quint64 s = m_entries[static_cast<size_t>((m_read + k) % Size)].serial;
        if (s != 0 && s != m_sendingSerial)
            serials.push_back(s);
    }
    return serials;
}

void CommandQueue::settleUnsent(const std::vector<quint64> &serials)
{
    for (quint64 s : serials)
        emit settled(s, WriteOutcome::NotSent);
}

void CommandQueue::markSending() { m_sendingSerial = m_waiting > 0 ? next().serial : 0; }

void CommandQueue::settle(quint64 serial, WriteOutcome outcome)
{
    if (serial != 0)
        emit settled(serial, outcome);
}

bool CommandQueue::consumeNext()
{
    if (m_waiting == 0)
        return true;
    if (m_entries[static_cast<size_t>(m_read)].serial == m_sendingSerial)
        m_sendingSerial = 0;
    m_entries[static_cast<size_t>(m_read)] = CommandQueueEntry{};
    m_read = (m_read + 1) % Size;
    --m_waiting;
    return m_waiting == 0;
}
