// The server's answer to one command, as raised in NCEResponse: 64 hex digits of status, bytes sent,
// bytes expected, bytes received and up to 28 data bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

struct ReplyRecord {
    quint8 status = 0;
    quint8 sent = 0;
    quint8 expected = 0;
    quint8 received = 0;
    QByteArray data;        // 28 bytes as the record holds them (bytes past `received` are left over)
    quint32 id = 0;         // the id of the command this answers
    QString text;           // the 64 digits as received

    static std::optional<ReplyRecord> parse(const QString &hex, quint32 id);

    quint8 tag() const { return status & 0xE0; }
    // Every expected byte arrived: 0xCC in normal mode, tag|0x0D in memory and programming mode.
    bool complete() const;
};
