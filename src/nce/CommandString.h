// Command strings as the command server takes them: byte 0 the count of NCE bytes, byte 1 the reply descriptor
// (sequence tag in bits 7-5, expected reply length in bits 4-0), then the NCE bytes themselves.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <initializer_list>

namespace nce {

constexpr int kMaxCommandBytes = 22;
constexpr int kMaxCommandString = kMaxCommandBytes + 2;

constexpr std::uint8_t descriptorTag(std::uint8_t descriptor) { return descriptor & 0xE0; }
constexpr int descriptorReplyLength(std::uint8_t descriptor) { return descriptor & 0x1F; }

// Reply descriptor of the operate commands: sequence tag 0, one reply byte.
inline constexpr std::uint8_t kOneByteReplyTag0 = 0x01;

// Sequence base of the first command of a memory transfer; the engines step it by 32 (128 wraps to 32).
constexpr std::uint8_t kFirstSeqBase = 0x20;
// Reply descriptor of a transfer command: the sequence base's tag plus the expected reply length.
constexpr std::uint8_t replyDescriptor(std::uint8_t seqBase, std::uint8_t replyLength)
{
    return static_cast<std::uint8_t>((seqBase + replyLength) & 0x7F);
}

// Frames NCE bytes into a command string with the reply descriptor given.
QByteArray commandString(std::uint8_t descriptor, QByteArrayView nceBytes);
QByteArray commandString(std::uint8_t descriptor, std::initializer_list<std::uint8_t> nceBytes);

// Why a command string is malformed (shorter than its two head bytes, a count above 22 or other than the bytes
// that follow, a reply length above what a reply record holds), or an empty text when it is sound.
QString checkCommandString(QByteArrayView command);

// A command string as the logs show it: two upper-case hex digits per byte, no separators.
QString commandHex(QByteArrayView command);

} // namespace nce
