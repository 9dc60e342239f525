// The simulated command station's memory: one 64 KB image laid out as the system kind lays it out
// (cab pages, identification text, AIU words, consists, macros). Kept apart so that memory maps grow here.
#pragma once

#include "SimSystemKind.h"

#include <QByteArray>
#include <array>
#include <cstdint>

class SimMemory
{
public:
    explicit SimMemory(SimSystemKind kind);

    std::uint8_t read(std::uint16_t address) const { return m_bytes[address]; }
    void write(std::uint16_t address, std::uint8_t value) { m_bytes[address] = value; }
    // `count` bytes from `address`, wrapping at the end of the image.
    QByteArray read(std::uint16_t address, int count) const;
    void write(std::uint16_t address, const QByteArray &bytes);

    // The setup area's byte of a setting, or -1 where this kind has none.
    int setupAddress(int setting) const;

    // Where cab `cab`'s 256-byte page starts on this system kind.
    std::uint16_t cabPage(int cab) const;

private:
    void factorySetup();

    SimSystemKind m_kind;
    std::array<std::uint8_t, 65536> m_bytes{};
};
