// The server's 32-byte answer to one command: status, bytes sent, expected and received, then the data.
#pragma once

#include "NceProtocol.h"

#include <QString>
#include <array>
#include <cstdint>

class ReplyRecord
{
public:
    std::uint8_t status() const { return m_bytes[0]; }
    std::uint8_t sent() const { return m_bytes[1]; }
    std::uint8_t expected() const { return m_bytes[2]; }
    std::uint8_t received() const { return m_bytes[3]; }
    std::uint8_t data(int k) const { return m_bytes[4 + k]; }
    std::uint8_t at(int k) const { return m_bytes[k]; }

    void setStatus(std::uint8_t v) { m_bytes[0] = v; }
    void setSent(std::uint8_t v) { m_bytes[1] = v; }
    void setExpected(std::uint8_t v) { m_bytes[2] = v; }
    void setReceived(std::uint8_t v) { m_bytes[3] = v; }
    // Stores up to 28 data bytes; bytes past them keep what earlier replies left.
    void setData(const QByteArray &bytes);

    // The 32 bytes as two-digit upper-case hex separated by spaces (95 characters).
    QString spacedHex() const;
    // The 32 bytes as 64 upper-case hex digits.
    QString hex() const;

private:
    std::array<std::uint8_t, nce::kReplyRecordSize> m_bytes{};
};
