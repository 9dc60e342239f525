// The NCE binary command set as this system speaks it: opcodes, reply lengths and the memory map of each
// system kind. Header-only, so that the command server, the operator's program and the simulator share one
// source of protocol knowledge without linking to each other.
#pragma once

#include <cstdint>

namespace nce {

// ---- Command opcodes -------------------------------------------------------------------------------------

// Memory access used by the operator's program for scans and transfers.
enum class MemOp : std::uint8_t {
    ReadMem16 = 0x8F,      // serial: read 16 bytes at hi lo
    WriteMem8 = 0x9A,      // serial: write 8 bytes at hi lo
    ReadMem1 = 0x9D,       // serial: read one byte at hi lo
    UsbCabMemRead = 0xB3,  // USB: set cab memory address (cab, offset), one byte answered
    UsbReadMem = 0xB5,     // USB: read at the address set by 0xB3
    UsbEndCabWrite = 0xAB, // USB: end of a cab memory write, no reply
};

// ---- Reply lengths and the reply descriptor --------------------------------------------------------------

// The reply record that the server raises as 64 hex digits: status, bytes sent, expected, received, data.
inline constexpr std::uint8_t kReplyComplete = 0xCC;  // every expected byte arrived (normal mode)
inline constexpr std::uint8_t kReplyTimedOut = 0xFF;  // fewer bytes arrived (normal mode)
inline constexpr int kReplyRecordBytes = 32;
inline constexpr int kReplyDataOffset = 4;

// First sequence base of a transfer; the descriptor's tag is (base & 0xE0), the length its low five bits.
inline constexpr std::uint8_t kFirstSeqBase = 0x20;
constexpr std::uint8_t replyDescriptor(std::uint8_t seqBase, std::uint8_t replyLength)
{
    return static_cast<std::uint8_t>((seqBase + replyLength) & 0x7F);
}
constexpr std::uint8_t replyTag(std::uint8_t descriptor) { return static_cast<std::uint8_t>(descriptor & 0xE0); }

// ---- Locomotive, accessory and packet commands -----------------------------------------------------------

// ---- Memory map of each system kind ----------------------------------------------------------------------

// Cab bus pages: page 0x88 is cab 0, each cab has one 256-byte page.
inline constexpr std::uint8_t kCabPageBase = 0x88;
inline constexpr std::uint8_t kFirstScanPage = 0x89;     // serial status scan starts at cab 1
inline constexpr std::uint8_t kFirstUsbScanPage = 0x8A;  // USB status scan starts at cab 2
inline constexpr std::uint8_t kCabStatusOffsetSerial = 0x65;
inline constexpr std::uint8_t kCabStatusOffsetUsb = 0x46;
inline constexpr std::uint8_t kCabDataOffset = 0x20;
inline constexpr std::uint8_t kTwinExtraOffset = 0x7C;   // DCC Twin: cab 0 and 1 data at page 0x88 + 0x7C
// Turnout states and consists of the serial PowerPro; consists of the USB systems.
inline constexpr std::uint16_t kTurnoutStateStart = 0xEC00;
inline constexpr std::uint16_t kTurnoutStateEnd = 0xECF0;
inline constexpr std::uint16_t kConsistStartSerial = 0xF500;
inline constexpr std::uint16_t kConsistEndSerial = 0xFAF0;
inline constexpr std::uint16_t kConsistStartUsb = 0x0D00;
inline constexpr std::uint16_t kConsistEndUsb = 0x0D7C;

} // namespace nce
