#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// Accessory decoders: where each output lives and the NCE accessory and signal commands sent to it.
// Every builder refuses an address outside 1..2044, so that a decoder with an unset address sends nothing.
class AccessoryCommands
{
public:
    static bool isValidAddress(int address);

    // Normal (throw to Normal) or Reverse for the accessory address.
    static std::optional<QByteArray> output(int address, bool normal);
    // The same command from raw address bytes (hi at most 7).
    static std::optional<QByteArray> output(std::uint8_t hi, std::uint8_t lo, bool normal);
    static std::optional<QByteArray> signalAspect(std::uint8_t hi, std::uint8_t lo, std::uint8_t aspect);

    // The item list's output column: "0" Normal, the output's digit when Reverse, "_" beyond the decoder.
    static QString outputColumn(std::uint8_t states, int count);
};
