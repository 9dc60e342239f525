#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// Commands of the Light-It decoder: the LED functions in Loco mode, the accessory and signal commands, and
// the brightness writes; plus the state column the panel shows in the item list.
class LightItCommands
{
public:
    // The CV of LED 1's brightness; LED n's is the next n - 1 along.
    static constexpr int BrightnessCV = 140;

    enum class Mode { Loco, Accessory, Signal };
    // The stored mode byte (hidden CV 121): below 2 Loco, 2 Accessory, above 2 Signal.
    static Mode modeFromCV(std::uint8_t value);

    // Where function n lives: the NCE loco sub-command, the CV of its state byte (249..253) and its bit.
    struct FunctionTarget {
        std::uint8_t op;
        int stateCV;
        std::uint8_t bit;
    };
    // Functions 0..28; nothing above.
    static std::optional<FunctionTarget> functionTarget(int n);

    // Loco-form address bytes: long form (hi Or 0xC0) from 128 up, else the short address.
    static void locoAddress(std::uint8_t cv143, std::uint8_t cv144, std::uint8_t &hi, std::uint8_t &lo);

    // 05 01 A2 aH aL op data; nothing for address 0 (the DCC broadcast address).
    static std::optional<QByteArray> function(std::uint8_t cv143, std::uint8_t cv144, std::uint8_t op,
                                              std::uint8_t data);
    // 05 01 AD aH aL 03/04 00, and 05 01 AD aH aL 05 aspect.
    static std::optional<QByteArray> accessory(std::uint8_t cv143, std::uint8_t cv144, bool switchOn);
    static std::optional<QByteArray> aspect(std::uint8_t cv143, std::uint8_t cv144, std::uint8_t aspectNumber);

    // The brightness of LED i (0..2) written to CV 140 + i. Through the NCE USB interface an ops-mode write
    // (which a Light-It in programming mode takes at any address); otherwise a DCC packet by mode.
    // Nothing when the decoder address is not one the packet can carry.
    static std::optional<QByteArray> brightness(Mode mode, std::uint8_t cv143, std::uint8_t cv144, int led,
                                                std::uint8_t value, bool nceUsb);

    // The aspect number sent for aspect button k (0..17): 0..15, then 30 and 31.
    static std::uint8_t aspectNumber(int button);
    // The lamp code of an aspect picture ("__R", "gyr", ...); "___" for a number with no picture.
    static QString lampCode(int picture);
    static QString aspectName(int picture);

    // State columns: "GYR____L" for LED bits, "_______A"/"GYR____A" for the accessory, "G_R_09_S" for a signal.
    static QString locoColumn(std::uint8_t stateBits);
    static QString accessoryColumn(bool on);
    static QString signalColumn(int picture, std::uint8_t aspectNumber);
};
