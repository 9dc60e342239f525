#pragma once

#include "operate/LocoAddress.h"
#include "operate/SpeedScale.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// Builders of the throttle's command strings (count, reply descriptor, NCE bytes) and of the item-list
// columns that each command rewrites. Pure functions: the panel decides when to send.
class ThrottleCommands
{
public:
    static constexpr int kEmergencyStop = 255;

    // Speed and direction. speed: 0 stop, 1..top step, negative on the reverse half of a centre-zero dial,
    // kEmergencyStop for the locomotive's emergency stop. cv19 bit 7 reverses the direction (a loco that runs
    // backwards in its consist).
    static QByteArray speed(const LocoAddress &addr, const SpeedScale &scale, bool forward, int speed,
                            std::uint8_t cv19);

    // Function group 1 (bit 4 F0, bits 0-3 F1-F4) or 2 (F5-F8 in bits 0-3). Through the NCE USB interface the
    // loco command carries it; otherwise a DCC packet with its check byte goes out through the packet command.
    static QByteArray functionGroup(const LocoAddress &addr, int group, std::uint8_t bits, bool nceUsb);

    // The DCC packet of a function group, check byte included.
    static QByteArray functionPacket(const LocoAddress &addr, int group, std::uint8_t bits);

    // The packet command around a DCC packet of 3 to 6 bytes: count, descriptor, 0x90 + length, repeat, bytes.
    static QByteArray packetCommand(const QByteArray &packet, std::uint8_t repeat);

    // Exclusive-or of all bytes: the DCC error-detection byte.
    static std::uint8_t checkByte(const QByteArray &bytes);

    // Item-list columns: "Speed" (six characters), "SpSts", "FL" and "Funct 1-8".
    static QString speedColumn(bool forward, int speed, bool asPercent, int maxStep);
    static QString speedStepsColumn(int speedSteps);
    static QString headlightColumn(bool on);
    static QString functionsColumn(std::uint8_t f1to8);
};
