// The NCE binary command set as this system speaks it: opcodes, reply lengths and the memory map of each
// system kind. Header-only, so that the command server, the operator's program and the simulator share one
// source of protocol knowledge without linking to each other.
#pragma once

#include <cstdint>

namespace nce {

// ---- Command opcodes -------------------------------------------------------------------------------------

enum class Op : std::uint8_t {
    Nop = 0x80,               // answers '!'; used to prove the line and match the baud rate
    AssignLoco = 0x81,        // loco hi, loco lo, cab
    ReadClock = 0x82,
    StopClock = 0x83,
    StartClock = 0x84,
    SetClock = 0x85,          // hours, minutes
    SetClock1224 = 0x86,
    SetClockRatio = 0x87,
    DequeuePacket = 0x88,     // loco hi, loco lo
    MainTrackOn = 0x89,
    AiuStatusLong = 0x8A,     // AIU address
    MainTrackOff = 0x8B,
    DummyCrLf = 0x8C,
    SetSpeedMode = 0x8D,      // loco hi, loco lo, mode
    WriteMem16 = 0x8E,        // addr hi, addr lo, count (16), 16 data bytes (serial PowerPro)
    ReadMem16 = 0x8F,         // addr hi, addr lo (serial PowerPro)
    CabTextLine3 = 0x90,      // cab, 16 characters
    CabTextLine4 = 0x91,      // cab, 16 characters
    CabText8 = 0x92,          // cab, 8 characters
    QueuePacket3 = 0x93,      // repeat, 3 packet bytes
    QueuePacket4 = 0x94,
    QueuePacket5 = 0x95,
    QueuePacket6 = 0x96,
    WriteMem1 = 0x97,         // addr hi, addr lo, 1 data byte
    WriteMem2 = 0x98,
    WriteMem4 = 0x99,
    WriteMem8 = 0x9A,         // addr hi, addr lo, 8 data bytes (cab memory on the serial PowerPro)
    AiuStatus = 0x9B,         // AIU address; two bytes, high byte first
    ExecuteMacro = 0x9C,
    ReadMem1 = 0x9D,          // addr hi, addr lo
    EnterProgTrack = 0x9E,
    ExitProgTrack = 0x9F,
    PagedWrite = 0xA0,        // cv hi, cv lo, value
    PagedRead = 0xA1,         // cv hi, cv lo; value then '!'
    LocoControl = 0xA2,       // loco hi, loco lo, op, data
    RegisterWrite = 0xA6,     // register, value
    RegisterRead = 0xA7,      // register; value then '!'
    DirectWrite = 0xA8,       // cv hi, cv lo, value
    DirectRead = 0xA9,        // cv hi, cv lo; value then '!'
    Version = 0xAA,           // three version bytes
    SoftReset = 0xAB,
    HardReset = 0xAC,
    AccessoryControl = 0xAD,  // addr hi, addr lo, op, data
    OpsLocoCv = 0xAE,         // loco hi, loco lo, cv hi, cv lo, value
    OpsAccessoryCv = 0xAF,    // addr hi, addr lo, cv hi, cv lo, value
    SetCabBusAddress = 0xB1,  // address (NCE USB interface)
    SetMemPointer = 0xB3,     // addr hi, addr lo (NCE USB interface)
    WriteMemAtPointer = 0xB4, // data byte; the pointer moves on by one
    ReadMemAtPointer = 0xB5,  // count (1, 2 or 4); the pointer moves on by the count
};

constexpr std::uint8_t byte(Op op) { return static_cast<std::uint8_t>(op); }

// Reply bytes of a station.
constexpr std::uint8_t kAck = 0x21;          // '!'
constexpr std::uint8_t kProgNoTrack = 0x33;  // '3': programming track mode entered, nothing on it
constexpr std::uint8_t kUnsupported = 0x30;  // '0': the station does not know the command

// The emergency-stop broadcast packet: all decoders, speed instruction 0x41 (emergency stop), check byte.
constexpr std::uint8_t kEmStopPacket[] = {0x93, 0x60, 0x00, 0x41, 0x41};
// Eight characters shown on the cabs while an emergency stop is in force.
constexpr char kEmStopCabText[] = "MV-E'STP";

// ---- Reply lengths and the reply descriptor --------------------------------------------------------------

// A command string as the server's ring takes it: count of NCE bytes, reply descriptor, the NCE bytes.
constexpr int kMaxCommandBytes = 22;
constexpr int kMaxCommandString = kMaxCommandBytes + 2;
constexpr int kReplyRecordSize = 32;
constexpr int kReplyDataMax = kReplyRecordSize - 4;  // 28 data bytes fit in the reply record

constexpr std::uint8_t descriptorTag(std::uint8_t descriptor) { return descriptor & 0xE0; }
constexpr int descriptorReplyLength(std::uint8_t descriptor) { return descriptor & 0x1F; }

// Status byte of a reply record (low nibble in program/verify or memory mode; the tag sits in bits 7-5).
constexpr std::uint8_t kStatusComplete = 0xCC;
constexpr std::uint8_t kStatusTimedOut = 0xFF;
constexpr std::uint8_t kStatusTaggedComplete = 0x0D;
constexpr std::uint8_t kStatusTaggedShort = 0x0E;
constexpr int kReplyDataOffset = 4;  // data bytes start at byte 4 of the reply record

// Sequence base of the first command of a memory transfer; the engines step it by 32 (128 wraps to 32).
constexpr std::uint8_t kFirstSeqBase = 0x20;
// Reply descriptor of a transfer command: the sequence base's tag plus the expected reply length.
constexpr std::uint8_t replyDescriptor(std::uint8_t seqBase, std::uint8_t replyLength)
{
    return static_cast<std::uint8_t>((seqBase + replyLength) & 0x7F);
}

// Length on the wire of a command that starts with `op` (opcode included), as a station frames it;
// 0 for an opcode this system never sends.
constexpr int commandLength(std::uint8_t op)
{
    switch (op) {
    case 0x80: case 0x82: case 0x83: case 0x84: case 0x89: case 0x8B: case 0x8C: case 0x9E: case 0x9F:
    case 0xAA: case 0xAB: case 0xAC:
        return 1;
    case 0x86: case 0x87: case 0x8A: case 0x9B: case 0x9C: case 0xA7: case 0xB1: case 0xB4: case 0xB5:
        return 2;
    case 0x85: case 0x88: case 0x8F: case 0x9D: case 0xA1: case 0xA6: case 0xA9: case 0xB3:
        return 3;
    case 0x81: case 0x8D: case 0x97: case 0xA0: case 0xA8:
        return 4;
    case 0x93: case 0x98: case 0xA2: case 0xAD:
        return 5;
    case 0x94: case 0xAE: case 0xAF:
        return 6;
    case 0x95: case 0x99:
        return 7;
    case 0x96:
        return 8;
    case 0x92:
        return 10;
    case 0x9A:
        return 11;
    case 0x90: case 0x91:
        return 18;
    case 0x8E:
        return 20;
    default:
        return 0;
    }
}

// Reply bytes a station sends for a command; `operand` is the byte after the opcode (the count of 0xB5).
constexpr int replyLength(std::uint8_t op, std::uint8_t operand = 0)
{
    switch (op) {
    case 0xAB: case 0xAC:
        return 0;
    case 0x82: case 0x9B: case 0xA1: case 0xA7: case 0xA9:
        return 2;
    case 0x8C: case 0xAA:
        return 3;
    case 0x8A:
        return 4;
    case 0x8F:
        return 16;
    case 0xB5:
        return operand;
    default:
        return 1;  // an acknowledgement, or '0' for a command the station does not know
    }
}

// ---- Locomotive, accessory and packet commands -----------------------------------------------------------

// Locomotive control 0xA2: address high, address low, operation, data; answered by one byte.
namespace loco {
inline constexpr std::uint8_t Control = 0xA2;
inline constexpr std::uint8_t EmergencyStopForward = 0x06;
} // namespace loco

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

// Reply descriptor of the operate commands: sequence tag 0, one reply byte.
inline constexpr std::uint8_t kOneByteReplyTag0 = 0x01;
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

// Serial PowerPro: one 256-byte page per cab at 0x8800 + 256 x cab.
constexpr std::uint16_t kSerialCabPageBase = 0x8800;
constexpr std::uint16_t serialCabPage(int cab) { return static_cast<std::uint16_t>(kSerialCabPageBase + 256 * cab); }

// NCE USB systems (PowerCab, SB5, DCC Twin): one 256-byte page per cab at 256 x cab.
constexpr std::uint16_t usbCabPage(int cab) { return static_cast<std::uint16_t>(256 * cab); }
constexpr std::uint8_t kCabParamOffset = 0x20;       // cab parameter block within its page
constexpr std::uint8_t kCabStatusOffset = 0x46;      // status byte of a cab address (USB systems)
constexpr std::uint16_t kUsbIdentText = 0x0A00;      // 32-byte identification text (cab address 10)
constexpr int kUsbIdentTextLength = 32;
constexpr std::uint16_t kUsbIdentName = 0x0A04;      // where the server reads the system's name from
constexpr std::uint16_t kUsbAiuBase = 0x0B00;        // AIU a's input word at 0x0B00 + 2a, low byte first
constexpr std::uint16_t usbAiuWord(int aiu) { return static_cast<std::uint16_t>(kUsbAiuBase + 2 * aiu); }
constexpr std::uint16_t kTwinCabBlock = 0x007C;      // DCC Twin: its cabs A and B share 0x007C-0x00DF
constexpr std::uint16_t kUsbConsistArea = 0x0D00;
constexpr std::uint16_t kUsbMacroArea = 0x0E00;

// Cab-bus addresses the USB interface takes for itself.
constexpr std::uint8_t kUsbBusAddressLow = 3;
constexpr std::uint8_t kUsbBusAddressHigh = 10;

// Cab pages as the operator's program's scans count them: page 0x88 + cab; cab 1 first on the serial link,
// cab 2 first on the USB interface.
constexpr std::uint8_t kCabPageBase = 0x88;
constexpr std::uint8_t kFirstScanPage = 0x89;
constexpr std::uint8_t kFirstUsbScanPage = 0x8A;
constexpr std::uint8_t kCabStatusOffsetSerial = 0x65;  // status byte of a cab page (serial PowerPro)
constexpr std::uint8_t kTwinExtraOffset = 0x7C;
// Turnout states and consists of the serial PowerPro; the end of the USB consist area.
constexpr std::uint16_t kTurnoutStateStart = 0xEC00;
constexpr std::uint16_t kTurnoutStateEnd = 0xECF0;
constexpr std::uint16_t kConsistStartSerial = 0xF500;
constexpr std::uint16_t kConsistEndSerial = 0xFAF0;
constexpr std::uint16_t kConsistEndUsb = 0x0D7C;

// System kinds as the program numbers them (iSystemType).
enum class SystemKind : int { None = 0, PowerCab = 1, SB5 = 2, DccTwin = 3, PowerPro = 8 };

namespace mem {
// Serial PowerPro (16-bit address space)
constexpr std::uint32_t kPowerProTop = 0x10000;            // reads and writes never reach this address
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

// Systems behind the NCE USB interface: PowerCab, SB5, DCC Twin (addresses below 0x1000)
constexpr std::uint32_t kUsbTop = 0x1000;                  // reads and writes stop below this address
constexpr std::uint32_t kUsbLast = 0x0FFF;
constexpr std::uint32_t kPowerCabSetup = 0x0040;           // 0x0040-0x005F
constexpr std::uint32_t kPowerCabSetupEnd = 0x005F;
constexpr std::uint32_t kSmallSetup = 0x0030;              // SB5 and DCC Twin: 0x0030-0x004F
constexpr std::uint32_t kSmallSetupEnd = 0x004F;
constexpr std::uint32_t kDccTwinBlock = 0x0070;            // block 0x0070-0x00DF of the combined backup
constexpr int kDccTwinCabsBytes = 100;
constexpr int kDccTwinWritable = 92;                       // 0x007C-0x00D7
constexpr std::uint32_t kUsbConsistsEnd = 0x0D7F;
constexpr std::uint32_t kUsbMacrosEnd = 0x0EFF;
constexpr int kUsbMacroSize = 16;
constexpr std::uint32_t kComboEnd = 0x0EFF;                // combined data end at the macros' end
} // namespace mem

} // namespace nce
