// The NCE binary command set as this system speaks it: opcodes, reply lengths and the memory map of each
// system kind. Header-only, so that the command server, the operator's program and the simulator share one
// source of protocol knowledge without linking to each other.
#pragma once

#include <cstdint>

namespace nce {

// ---- Command opcodes -------------------------------------------------------------------------------------

// Memory-access commands of the command station and of the NCE USB interface, as the transfer engines use them.
enum class MemOp : std::uint8_t {
    Nop = 0x80,           // no operation; one-byte reply '!'
    WriteMem16 = 0x8E,    // serial: write 16 bytes at hi:lo (8E hi lo 10 d0..d15); reply '!'
    ReadMem16 = 0x8F,     // serial: read 16 bytes at hi:lo
    WriteCabMem8 = 0x9A,  // serial: write 8 bytes of cab memory at hi:lo; reply '!'
    AiuState = 0x9B,      // serial: input state of an AIU (2 bytes, high byte first)
    ReadMem1 = 0x9D,      // serial: read one byte at hi:lo
    Version = 0xAA,       // software version, 3 bytes
    SoftReset = 0xAB,     // soft reset, no reply
    UsbSetAddress = 0xB3, // USB: set the memory pointer to hi:lo; reply '!'
    UsbWrite1 = 0xB4,     // USB: write one byte at the pointer, which moves on by 1; reply '!'
    UsbRead = 0xB5,       // USB: read 1, 2 or 4 bytes at the pointer, which moves on by that many
};
constexpr std::uint8_t kReplyOk = 0x21; // '!'

// ---- Reply lengths and the reply descriptor --------------------------------------------------------------

// ---- Locomotive, accessory and packet commands -----------------------------------------------------------

// ---- Memory map of each system kind ----------------------------------------------------------------------

// System kinds as the program numbers them (iSystemType).
enum class SystemKind : int { None = 0, PowerCab = 1, SB5 = 2, DccTwin = 3, PowerPro = 8 };

namespace mem {
// Serial PowerPro (16-bit address space)
constexpr std::uint32_t kPowerProTop = 0x10000;            // reads and writes never reach this address
constexpr std::uint32_t kPowerProCabPages = 0x8800;        // page of cab-bus address a: 0x8800 + 256 * a
constexpr std::uint32_t kPowerProMacros = 0xC800;          // macro n: 20 bytes at 0xC800 + 20 * n
constexpr int kPowerProMacroSize = 20;
constexpr int kPowerProMacroCount = 256;
constexpr std::uint32_t kPowerProSetup = 0xDC00;           // setup area 0xDC00-0xDC4F (asked for as 0xDC00-0xDC40)
constexpr std::uint32_t kPowerProSetupEnd = 0xDC40;
constexpr std::uint32_t kPowerProTurnouts = 0xEC00;        // turnout states 0xEC00-0xECFF, one bit per address
constexpr std::uint32_t kPowerProTurnoutsEnd = 0xECF0;
constexpr std::uint32_t kPowerProConsistLead = 0xF500;     // lead of consist c at 0xF500 + 2c, high byte first
constexpr std::uint32_t kPowerProConsistRear = 0xF600;     // rear at 0xF600 + 2c
constexpr std::uint32_t kPowerProConsistMids = 0xF700;     // mid m at 0xF700 + 8c + 2m
constexpr std::uint32_t kPowerProConsistEnd = 0xFAF0;      // area ends at 0xFAFF
constexpr std::uint32_t kPowerProSoftwareDate = 0x0080;    // 24 characters
constexpr std::uint32_t kPowerProFreeStart = 0x8000;       // default free range of the memory window
constexpr std::uint32_t kPowerProFreeEnd = 0xFFFF;
constexpr std::uint32_t kPowerProWatchLowest = 0x4000;

// Cab memory page offsets (both kinds; see the engines for the layouts)
constexpr std::uint8_t kPowerProCabStatus = 0x65;
constexpr std::uint8_t kSmallCabStatus = 0x46;

// Systems behind the NCE USB interface: PowerCab, SB5, DCC Twin (addresses below 0x1000)
constexpr std::uint32_t kUsbTop = 0x1000;                  // reads and writes stop below this address
constexpr std::uint32_t kUsbLast = 0x0FFF;
constexpr std::uint32_t kPowerCabSetup = 0x0040;           // 0x0040-0x005F
constexpr std::uint32_t kPowerCabSetupEnd = 0x005F;
constexpr std::uint32_t kSmallSetup = 0x0030;              // SB5 and DCC Twin: 0x0030-0x004F
constexpr std::uint32_t kSmallSetupEnd = 0x004F;
constexpr std::uint32_t kDccTwinBlock = 0x0070;            // block 0x0070-0x00DF of the combined backup
constexpr std::uint32_t kDccTwinCabs = 0x007C;             // cabs A and B: 100 bytes from 0x007C
constexpr int kDccTwinCabsBytes = 100;
constexpr int kDccTwinWritable = 92;                       // 0x007C-0x00D7
constexpr std::uint32_t kSmallCabPages = 0x0000;           // page of cab c: 256 * c
constexpr std::uint32_t kUsbIdentity = 0x0A00;             // 32-character identification text
constexpr std::uint32_t kUsbAiuInputs = 0x0B00;            // input word of AIU a at 0x0B00 + 2a, low byte first
constexpr std::uint32_t kUsbConsists = 0x0D00;             // consists 127..112, 8 bytes each, 0x0D00-0x0D7F
constexpr std::uint32_t kUsbConsistsEnd = 0x0D7F;
constexpr std::uint32_t kUsbMacros = 0x0E00;               // macros 0-15, 16 bytes each, 0x0E00-0x0EFF
constexpr std::uint32_t kUsbMacrosEnd = 0x0EFF;
constexpr int kUsbMacroSize = 16;
constexpr std::uint32_t kComboEnd = 0x0EFF;                // combined data end at the macros' end
} // namespace mem

} // namespace nce
