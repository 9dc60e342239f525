// The command server's 32-byte answer to one command: byte 0 status, byte 1 bytes sent, byte 2 bytes expected,
// byte 3 bytes received, then up to 28 data bytes. The server fills it in; the operator's program reads it back
// from the 64 hex digits the server raises.
#pragma once

#include "nce/Protocol.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace nce {

class ReplyRecord
{
public:
    // 64 hex digits, either case; anything else is no record.
    static std::optional<ReplyRecord> parse(QStringView hex);
    // As parse, but a text that is not a record reads as an incomplete reply (status 0x0E, nothing received).
    static ReplyRecord parseOrIncomplete(QStringView hex);
    // An incomplete reply as the server's time-out reports it: status 0x0E, the rest zero; and its text.
    static ReplyRecord incomplete();
    static QString incompleteText();

    std::uint8_t status() const { return m_bytes[0]; }
    std::uint8_t sent() const { return m_bytes[1]; }
    std::uint8_t expected() const { return m_bytes[2]; }
    std::uint8_t received() const { return m_bytes[3]; }
    // Data byte k, counted from 0; 0 past the record.
    std::uint8_t data(int k) const;
    // Byte k of the whole record.
    std::uint8_t at(int k) const { return m_bytes[k]; }

    // The sequence tag the reply carries back (bits 7-5 of the status).
    std::uint8_t tag() const { return m_bytes[0] & 0xE0; }
    // Every expected byte arrived: 0xCC in normal mode, tag|0x0D in memory and programming mode.
    bool complete() const;

    void setStatus(std::uint8_t v) { m_bytes[0] = v; }
    void setSent(std::uint8_t v) { m_bytes[1] = v; }
    void setExpected(std::uint8_t v) { m_bytes[2] = v; }
    void setReceived(std::uint8_t v) { m_bytes[3] = v; }
    // Stores up to 28 data bytes; bytes past them keep what earlier replies left.
    void setData(const QByteArray &bytes);

    // The 32 bytes as 64 upper-case hex digits.
    QString hex() const;
    // The 32 bytes as two-digit upper-case hex separated by spaces (95 characters).
    QString spacedHex() const;
    // count data bytes from data byte first (counted from 0) as upper-case hex digits.
    QString dataHex(int first, int count) const;

private:
    std::array<std::uint8_t, kReplyRecordSize> m_bytes{};
};

} // namespace nce
