// The NCE binary command set as this system speaks it: opcodes, reply lengths and the memory map of each
// system kind. Header-only, so that the command server, the operator's program and the simulator share one
// source of protocol knowledge without linking to each other.
#pragma once

#include <cstdint>

namespace nce {

// ---- Command opcodes -------------------------------------------------------------------------------------

// Item operation: locomotive control, accessory/signal control, DCC packets to the track and ops-mode writes.
enum class Op : std::uint8_t {
    QueuePacket3 = 0x93,      // send a 3-byte DCC packet: 0x93 repeat b1 b2 b3 (0x93 + k for a k-byte packet)
    QueuePacket4 = 0x94,
    QueuePacket5 = 0x95,
    QueuePacket6 = 0x96,
    LocoControl = 0xA2,       // addrHi addrLo op data
    AccessoryControl = 0xAD,  // addrHi addrLo op data
    OpsProgramLoco = 0xAE,    // addrHi addrLo cvHi cvLo value
};

// ---- Reply lengths and the reply descriptor --------------------------------------------------------------

// Reply descriptor of the operate commands: sequence tag 0, one reply byte.
inline constexpr std::uint8_t kOneByteReplyTag0 = 0x01;

// ---- Locomotive, accessory and packet commands -----------------------------------------------------------

// Sub-commands of Op::LocoControl (byte 3 of the NCE command).
enum class LocoOp : std::uint8_t {
    Reverse28 = 0x01,       // data: the 28/14-step speed on a 0..127 scale
    Forward28 = 0x02,
    Reverse128 = 0x03,      // data: the 128-step speed 0..126
    Forward128 = 0x04,
    EmStopReverse = 0x05,
    EmStopForward = 0x06,
    FunctionGroup1 = 0x07,  // bit 4 F0, bits 0-3 F1-F4
    FunctionGroup2 = 0x08,  // F5-F8 in bits 0-3
    FunctionGroup3 = 0x09,  // F9-F12 in bits 0-3
    Functions13to20 = 0x15,
    Functions21to28 = 0x16,
};

// Sub-commands of Op::AccessoryControl (byte 3 of the NCE command).
enum class AccessoryOp : std::uint8_t {
    Normal = 0x03,
    Reverse = 0x04,
    SignalAspect = 0x05,  // data: the aspect 0..31
};

// Highest data byte a locomotive speed command may carry: the top bit is not part of the speed.
inline constexpr std::uint8_t kMaxSpeedData = 0x7F;
// Accessory addresses that a decoder output can have.
inline constexpr int kFirstAccessoryAddress = 1;
inline constexpr int kLastAccessoryAddress = 2044;
// Repeat counts of the packet commands: function groups 16 times, ops-mode writes 8 times.
inline constexpr std::uint8_t kFunctionPacketRepeat = 0x10;
inline constexpr std::uint8_t kOpsWritePacketRepeat = 0x08;
// DCC instruction bytes used by the packets built on this side.
inline constexpr std::uint8_t kDccFunctionGroup1 = 0x80;
inline constexpr std::uint8_t kDccFunctionGroup2 = 0xB0;
inline constexpr std::uint8_t kDccWriteCvByte = 0xEC;
inline constexpr std::uint8_t kDccLongAddressFlag = 0xC0;

// ---- Memory map of each system kind ----------------------------------------------------------------------

} // namespace nce
