// Builders of the command strings that the link sends itself: scan reads and the first block of a memory
// transfer. A command string is byte 0 the count of NCE bytes, byte 1 the reply descriptor, then the bytes.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace MemoryCommands {

// Serial: 16-byte read at an address (0x8F hi lo).
QByteArray serialRead16(std::uint16_t address, std::uint8_t seqBase);
// Serial: one-byte read at an address (0x9D hi lo).
QByteArray serialRead1(std::uint16_t address, std::uint8_t seqBase);
// NCE USB: cab memory address command (0xB3 cab offset), one byte answered.
QByteArray usbCabAddress(std::uint8_t cab, std::uint8_t offset, std::uint8_t seqBase);
// Serial: 8-byte write at an address (0x9A hi lo + 8 bytes), one byte answered.
QByteArray serialWrite8(std::uint16_t address, const QByteArray &eightBytes, std::uint8_t seqBase);

} // namespace MemoryCommands
