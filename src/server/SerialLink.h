// One serial line to a command station, with the read time-outs of the NCE link: a read of n bytes ends when
// the gap after a byte exceeds `interval` or when `multiplier` x n + `constant` have passed.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

struct LinkTimeouts {
    std::chrono::milliseconds readInterval{100};
    std::chrono::milliseconds readMultiplier{100};
    std::chrono::milliseconds readConstant{100};
    std::chrono::milliseconds writeMultiplier{100};
    std::chrono::milliseconds writeConstant{100};
    bool operator==(const LinkTimeouts &) const = default;
};

// Abstract so that the server's state machines can run against a simulated station in tests.
class SerialLink
{
public:
    virtual ~SerialLink() = default;
    // Opens the device at `path` (8N1, no flow control). False when it is missing or in use.
    virtual bool open(const QString &path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The descriptor, shown in the connection texts only.
    virtual int handle() const = 0;
    // Current line speed; 0 when it cannot be read.
    virtual qint32 baudRate() const = 0;
    // Sets 8N1 at `baud`. False when the line refuses it.
    virtual bool setLine(qint32 baud) = 0;
    virtual void setTimeouts(const LinkTimeouts &timeouts) = 0;
    virtual LinkTimeouts timeouts() const = 0;
    // Drops whatever waits in both directions. False when the line is gone.
    virtual bool purge() = 0;
    // Writes all of `bytes` within the write time-out. False on failure.
    virtual bool write(const QByteArray &bytes) = 0;
    // Reads up to `count` bytes within the read time-outs; fewer (or none) on time-out or failure.
    virtual QByteArray read(int count) = 0;
    virtual qint64 bytesWaitingIn() const = 0;
    virtual qint64 bytesWaitingOut() const = 0;
};
