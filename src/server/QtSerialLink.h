// The serial line of a real port (or a simulator's pseudo-terminal) through QSerialPort.
#pragma once

#include "SerialLink.h"

#include <QSerialPort>
#include <chrono>
#include <functional>
#include <optional>

class QtSerialLink final : public SerialLink
{
public:
    // The monotonic clock the time-outs are measured on; tests put a late one here.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `allowance` is added to every read time-out (see ServerTiming::lineAllowance).
    explicit QtSerialLink(Clock clock = {}, std::chrono::milliseconds allowance = {});
    ~QtSerialLink() override;

    bool open(const QString &path) override;
    void close() override;
    bool isOpen() const override;
    int handle() const override;
    qint32 baudRate() const override;
    bool setLine(qint32 baud) override;
    void setTimeouts(const LinkTimeouts &timeouts) override;
    LinkTimeouts timeouts() const override;
    bool purge() override;
    bool write(const QByteArray &bytes) override;
    QByteArray read(int count) override;
    qint64 bytesWaitingIn() const override;
    qint64 bytesWaitingOut() const override;

private:
    // Milliseconds left until `from` + `span`, on the link's clock.
    qint64 msLeft(std::chrono::steady_clock::time_point from, std::chrono::milliseconds span) const;

    Clock m_clock;
    std::chrono::milliseconds m_allowance;
    // When the last write went out; a read's time-out runs from there.
    std::optional<std::chrono::steady_clock::time_point> m_sentAt;
    QSerialPort m_port;
    LinkTimeouts m_timeouts;
};
