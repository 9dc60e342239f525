#include "QtSerialLink.h"

#include <utility>

using namespace std::chrono;

QtSerialLink::QtSerialLink(Clock clock, milliseconds allowance) : m_clock(std::move(clock)), m_allowance(allowance)
{
    if (!m_clock)
        m_clock = [] { return steady_clock::now(); };
}

qint64 QtSerialLink::msLeft(steady_clock::time_point from, milliseconds span) const
{
    return duration_cast<milliseconds>(from + span - m_clock()).count();
}

QtSerialLink::~QtSerialLink() { close(); }

bool QtSerialLink::open(const QString &path)
{
    close();
    m_port.setPortName(path);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    // A station answers at once; leave the line settings as found until the set-up sets them.
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void QtSerialLink::close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool QtSerialLink::isOpen() const { return m_port.isOpen(); }

int QtSerialLink::handle() const { return m_port.isOpen() ? static_cast<int>(m_port.handle()) : 0; }

qint32 QtSerialLink::baudRate() const { return m_port.isOpen() ? m_port.baudRate() : 0; }

bool QtSerialLink::setLine(qint32 baud)
{
    if (!m_port.isOpen())
        return false;
    return m_port.setBaudRate(baud) && m_port.setDataBits(QSerialPort::Data8) &&
           m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop);
}

void QtSerialLink::setTimeouts(const LinkTimeouts &timeouts) { m_timeouts = timeouts; }

LinkTimeouts QtSerialLink::timeouts() const { return m_timeouts; }

bool QtSerialLink::purge()
{
    if (!m_port.isOpen() || m_port.error() == QSerialPort::ResourceError)
        return false;
    const bool cleared = m_port.clear(QSerialPort::AllDirections);
    m_port.readAll();
    return cleared;
}

bool QtSerialLink::write(const QByteArray &bytes)
{
    m_sentAt.reset();
    if (!m_port.isOpen() || m_port.error() == QSerialPort::ResourceError)
        return false;
    if (m_port.write(bytes) != bytes.size())
        return false;
    const auto limit = m_timeouts.writeMultiplier * bytes.size() + m_timeouts.writeConstant;
    const auto start = m_clock();
    // A process that runs late may find its time up before it even tried: once the time is up, the line still
    // gets one try without waiting before the write counts as failed.
    while (m_port.bytesToWrite() > 0) {
        const qint64 left = msLeft(start, limit);
        if (!m_port.waitForBytesWritten(static_cast<int>(std::max<qint64>(left, 0))))
            return false;
        if (left <= 0 && m_port.bytesToWrite() > 0)
            return false;
    }
    if (m_port.error() == QSerialPort::ResourceError)
        return false;
    m_sentAt = m_clock();
    return true;
}

QByteArray QtSerialLink::read(int count)
{
    QByteArray got;
    // The reply's time runs from the write of the command it answers.
    const std::optional<steady_clock::time_point> sentAt = std::exchange(m_sentAt, std::nullopt);
    if (count <= 0 || !m_port.isOpen())
        return got;
    const auto total = m_timeouts.readMultiplier * count + m_timeouts.readConstant + m_allowance;
    const auto from = sentAt.value_or(m_clock());
    steady_clock::time_point lastBytes{};
    for (;;) {
        const qsizetype before = got.size();
        got += m_port.read(count - got.size());
        if (got.size() >= count || m_port.error() == QSerialPort::ResourceError)
            break;
        if (got.size() > before)
            lastBytes = m_clock();
        qint64 wait = msLeft(from, total);
        // After the first byte the gap to the next one is bounded as well.
        if (!got.isEmpty())
            wait = std::min(wait, msLeft(lastBytes, m_timeouts.readInterval));
        // Bytes that wait on the line are taken before a time-out is declared: once the time is up, one more look
        // without waiting, so that a reply given in time never turns into a time-out because this process looked
        // late.
        if (!m_port.waitForReadyRead(static_cast<int>(std::max<qint64>(wait, 0))) &&
            (wait <= 0 || m_port.error() == QSerialPort::ResourceError))
            break;
    }
    return got;
}

qint64 QtSerialLink::bytesWaitingIn() const { return m_port.isOpen() ? m_port.bytesAvailable() : 0; }

qint64 QtSerialLink::bytesWaitingOut() const { return m_port.isOpen() ? m_port.bytesToWrite() : 0; }
