// The command station's setup area: where each kind keeps its clock, packet counts, highest cab numbers,
// momentum, options and baud rate, and how those bytes encode the values the operator sees.
#pragma once

#include "nce/MemoryMap.h"

#include <array>
#include <cstdint>

namespace nce::setup {

// The four arrangements of the area. The SB5 and the DCC Twin share one, except that only the SB5 keeps the
// function refresh option.
enum class Layout { PowerPro, PowerCab, SB5, DccTwin };

// The serial PowerPro whenever the station is reached without the USB interface's memory access; otherwise the
// connected small system (any kind but the PowerCab and the DCC Twin reads as an SB5).
constexpr Layout layoutFor(bool usbMemAccess, SystemKind kind)
{
    if (!usbMemAccess)
        return Layout::PowerPro;
    if (kind == SystemKind::PowerCab)
        return Layout::PowerCab;
    return kind == SystemKind::DccTwin ? Layout::DccTwin : Layout::SB5;
}

constexpr bool isUsbLayout(Layout l) { return l != Layout::PowerPro; }

// The range a read asks for and the bytes it keeps: the PowerPro reads in steps of 16 and still reads the
// step that starts at its end address, so its 0xDC40 yields 80 bytes.
struct Range {
    std::uint16_t first;
    std::uint16_t end;
    int bytes;
};
constexpr Range range(Layout l)
{
    switch (l) {
    case Layout::PowerPro:
        return {0xDC00, 0xDC40, 80};
    case Layout::PowerCab:
        return {0x0040, 0x005F, 32};
    case Layout::SB5:
    case Layout::DccTwin:
        break;
    }
    return {0x0030, 0x004F, 32};
}

enum class Setting {
    ClockRatio,
    ClockMinute,
    ClockHour,
    AmPm,
    HourMode, // 0: 12-hour display
    ProgramPackets,
    TemporaryPackets,
    AccessoryPackets,
    StopPackets,
    HornOffPackets,
    ClockStopped,
    Misc0, // loco-in-use test (PowerPro), selected loco refresh (USB systems)
    Misc1, // function commands to consists
    Misc2, // emergency-stop layout shutdown (PowerPro), track power shown (PowerCab)
    Misc3, // radio fix
    Misc4, // AIU broadcast
    Misc5, // function refresh
    BaudRate,
    ConsistMomentum,
    MomentumMultiplier,
    MomentumDecel, // set: full rate
};

// Where a setting lies, or -1 where the layout has none.
constexpr int address(Layout l, Setting s)
{
    const bool pro = l == Layout::PowerPro;
    // The PowerCab keeps every setting it shares with the SB5 and DCC Twin 0x0F higher.
    const int shift = l == Layout::PowerCab ? 0x0F : 0;
    auto small = [&](int a) { return pro ? -1 : a + shift; };
    switch (s) {
    case Setting::ClockRatio:
        return pro ? 0xDC00 : small(0x3B);
    case Setting::ClockMinute:
        return pro ? 0xDC03 : small(0x35);
    case Setting::ClockHour:
        return pro ? 0xDC04 : small(0x36);
    case Setting::AmPm:
        return pro ? 0xDC05 : small(0x37);
    case Setting::HourMode:
        return pro ? 0xDC06 : small(0x3C);
    case Setting::ProgramPackets:
        return pro ? 0xDC07 : small(0x3D);
    case Setting::TemporaryPackets:
        return pro ? 0xDC08 : small(0x3E);
    case Setting::AccessoryPackets:
        return pro ? 0xDC09 : small(0x3F);
    case Setting::StopPackets:
        return pro ? 0xDC0A : small(0x40);
    case Setting::HornOffPackets:
        return pro ? 0xDC0B : small(0x45);
    case Setting::ClockStopped:
        return pro ? 0xDC0D : small(0x41);
    case Setting::Misc0:
        return pro ? 0xDC0F : small(0x44);
    case Setting::Misc1:
        return pro ? 0xDC10 : small(0x43);
    case Setting::Misc2:
        return pro ? 0xDC13 : l == Layout::PowerCab ? 0x005C : -1;
    case Setting::Misc3:
        return pro ? 0xDC14 : -1;
    case Setting::Misc4:
        return pro ? 0xDC15 : -1;
    case Setting::Misc5:
        return pro ? 0xDC16 : l == Layout::DccTwin ? -1 : small(0x4B);
    case Setting::BaudRate:
        return pro ? 0xDC21 : -1;
    case Setting::ConsistMomentum:
        return pro ? 0xDC22 : small(0x46);
    case Setting::MomentumMultiplier:
        return pro ? 0xDC23 : small(0x47);
    case Setting::MomentumDecel:
        return pro ? 0xDC24 : small(0x48);
    }
    return -1;
}

constexpr int kMiscOptions = 6;
constexpr Setting miscSetting(int index) { return static_cast<Setting>(static_cast<int>(Setting::Misc0) + index); }

// Packet counts in the order of the window's boxes: stop, temporary, accessory, horn off, program track.
constexpr std::array<Setting, 5> kPacketSettings = {Setting::StopPackets, Setting::TemporaryPackets,
                                                    Setting::AccessoryPackets, Setting::HornOffPackets,
                                                    Setting::ProgramPackets};

// Highest cab allowed per operation (PowerPro only), in the order of the window's boxes: use program track,
// assign loco, set clock, set command station, set cab itself, program on main, program accessories,
// program macros, program signals, program consists.
constexpr std::array<std::uint16_t, 10> kHighestCab = {0xDC1C, 0xDC1A, 0xDC1B, 0xDC19, 0xDC1E,
                                                       0xDC1D, 0xDC1F, 0xDC20, 0xDC11, 0xDC25};
// The eight-byte run 0xDC19-0xDC20 in box order.
constexpr std::array<int, 8> kHighestCabRun = {3, 1, 2, 0, 5, 4, 6, 7};

// Baud-rate codes of the PowerPro's serial port, in the order of the window's options (9600, 19200, 38400).
constexpr std::array<std::uint8_t, 3> kBaudCodes = {20, 10, 5};
// The option of a code, or -1 for none.
constexpr int baudOption(int code)
{
    for (int k = 0; k < 3; ++k)
        if (kBaudCodes[k] == code)
            return k;
    return -1;
}

constexpr std::uint8_t kAm = 0x41; // 'A'
constexpr std::uint8_t kPm = 0x50; // 'P'

// The clock-ratio table: entry n (1-15) is the byte stored for the ratio n : 1.
constexpr std::array<std::uint8_t, 15> kRatiosUsb = {0x78, 0x3C, 0x28, 0x1E, 0x18, 0x14, 0x11, 0x0F,
                                                     0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08, 0x08};
constexpr std::array<std::uint8_t, 15> kRatiosPowerPro = {0xFA, 0x7D, 0x53, 0x3E, 0x32, 0x29, 0x23, 0x1F,
                                                          0x1B, 0x19, 0x16, 0x14, 0x13, 0x11, 0x10};
constexpr const std::array<std::uint8_t, 15> &ratioTable(Layout l)
{
    return l == Layout::PowerPro ? kRatiosPowerPro : kRatiosUsb;
}
// The ratio a byte stands for: the first entry equal to it, 1 when none is.
constexpr int ratioOf(Layout l, std::uint8_t byte)
{
    const auto &t = ratioTable(l);
    for (int k = 0; k < 15; ++k)
        if (t[k] == byte)
            return k + 1;
    return 1;
}
constexpr std::uint8_t ratioByte(Layout l, int ratio)
{
    return ratioTable(l)[(ratio < 1 ? 1 : ratio > 15 ? 15 : ratio) - 1];
}

// The hour the clock shows: in 12-hour mode an hour below 12 with "P" is an afternoon hour and 12 with "A" is
// midnight; anything else is shown as stored.
constexpr int shownHour(std::uint8_t hour, std::uint8_t amPm, bool hour24)
{
    if (hour24)
        return hour;
    if (amPm == kPm && hour < 12)
        return hour + 12;
    if (amPm == kAm && hour == 12)
        return 0;
    return hour;
}

struct StoredHour {
    std::uint8_t hour;
    std::uint8_t amPm;
};
// The bytes an hour (0-23) is written as: "A" before noon, "P" from noon, in either mode; in 12-hour mode the
// afternoon hours 13-23 become 1-11 (0 and 12 are written as they are).
constexpr StoredHour storedHour(int hour, bool hour24)
{
    const std::uint8_t amPm = hour < 12 ? kAm : kPm;
    if (!hour24 && hour > 12)
        hour -= 12;
    return {static_cast<std::uint8_t>(hour), amPm};
}

} // namespace nce::setup
