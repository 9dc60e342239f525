// The serial line of a real port (or a simulator's pseudo-terminal) through QSerialPort.
#pragma once

#include "SerialLink.h"

#include <QSerialPort>

class QtSerialLink final : public SerialLink
{
public:
    QtSerialLink();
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
    QSerialPort m_port;
    LinkTimeouts m_timeouts;
};
