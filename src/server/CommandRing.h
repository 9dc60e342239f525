// The server's 64-slot ring of command strings (count, reply descriptor, NCE bytes) waiting to be sent.
#pragma once

#include "nce/CommandString.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class CommandRing
{
public:
    static constexpr int kSlots = 64;

    struct Entry {
        std::array<std::uint8_t, nce::kMaxCommandString> bytes{};
        quint32 id = 0;
        int count() const { return bytes[0]; }
        std::uint8_t descriptor() const { return bytes[1]; }
        std::uint8_t opcode() const { return bytes[2]; }
    };

    enum class Accept { Queued, RingFull, Malformed };

    // Checks a string and queues it with `id`. A malformed string (shorter than its two head bytes, a count
    // byte above 22 or other than the bytes that follow, a reply length above 28, a reply asked of no command
    // bytes or longer than the opcode's answer) is refused: sending it would put bytes of an earlier string on
    // the wire, or wait for a reply that never comes.
    Accept accept(const QByteArray &command, quint32 id);
    // Why a string is malformed, or an empty text when it is sound.
    static QString checkCommand(const QByteArray &command);

    std::optional<Entry> take();
    void empty();

    bool pending() const { return m_pending; }
    bool full() const { return m_full; }
    int waiting() const;
    QByteArray lastCommand() const { return m_lastCommand; }

private:
    std::array<Entry, kSlots> m_slots{};
    int m_write = 0;
    int m_read = 0;
    bool m_full = false;
    bool m_pending = false;
    QByteArray m_lastCommand;
};
