// One reply record as the server reports it: 64 hex digits, byte 0 status, byte 3 count received, data from
// byte 4. A text that is not 64 hex digits reads as an incomplete reply.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class TransferReply {
public:
    explicit TransferReply(const QString& hex);

    static QString incomplete();

    bool complete() const { return (m_status & 0x0F) == 0x0D || m_status == 0xCC; }
    int status() const { return m_status; }
    int tag() const { return m_status & 0xE0; }
    int received() const { return m_received; }
    // Data byte k, counted from 1.
    int data(int k) const;
    // count data bytes from byte first (counted from 1) as upper-case hex digits.
    QString dataHex(int first, int count) const;
    const QString& text() const { return m_text; }

private:
    QString m_text;
    QByteArray m_bytes;
    int m_status = 0x0E;
    int m_received = 0;
};
