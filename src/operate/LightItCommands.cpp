/*
 * Builds the NCE command strings for a Light-It decoder from its two address bytes, and maps its
 * display values: function numbers to loco sub-commands and state CVs, aspect buttons to aspect
 * numbers and lamp pictures, and LED states to the item list's state column. Loco function
 * commands and USB brightness writes are framed here. Accessory and signal commands come from
 * AccessoryCommands. DCC brightness packets get a check byte and go out through ThrottleCommands.
 */
#include "operate/LightItCommands.h"

#include "operate/AccessoryCommands.h"
#include "operate/ThrottleCommands.h"
#include "nce/CommandString.h"
#include "nce/Protocol.h"

#include <array>

namespace {


// lamps holds the G, Y and R positions in that order: a capital letter is lit, lower case is
// flashing, '_' is off.
struct AspectPicture {
    int number;
    const char *lamps;
    const char *name;
};

// The picture numbers run 0..15, then 30 and 31, matching what aspectNumber sends for buttons 16
// and 17.
constexpr std::array<AspectPicture, 18> kAspects{{
    {0, "__R", "Red"},
    {1, "_Y_", "Yellow"},
    {2, "G__", "Green"},
    {3, "__r", "Flash-Red"},
    {4, "_y_", "Flash-Yellow"},
    {5, "g__", "Flash-Green"},
    {6, "_YR", "Red + Yellow"},
    {7, "_Yr", "Flash-Red + Yellow"},
    {8, "_yR", "Red + Flash-Yellow"},
    {9, "G_R", "Red + Green"},
    {10, "G_r", "Flash-Red + Green"},
    {11, "g_R", "Red + Flash-Green"},
    {12, "GY_", "Yellow + Green"},
    {13, "Gy_", "Flash-Yellow + Green"},
    {14, "gY_", "Yellow + Flash-Green"},
    {15, "GYR", "All On"},
    {30, "gyr", "All Flash"},
    {31, "___", "All Off"},
}};

// The sub-command and the four bytes following the op form one five-byte packet behind the
// one-byte reply tag.
QByteArray fiveByteCommand(nce::Op op, std::uint8_t hi, std::uint8_t lo, std::uint8_t sub, std::uint8_t data)
{
    return nce::commandString(nce::kOneByteReplyTag0, {std::uint8_t(op), hi, lo, sub, data});
}

} // namespace

LightItCommands::Mode LightItCommands::modeFromCV(std::uint8_t value)
{
    // 0 and 1 give Loco, 2 gives Accessory, and 3 to 255 give Signal.
    if (value < 2)
        return Mode::Loco;
    return value == 2 ? Mode::Accessory : Mode::Signal;
}

std::optional<LightItCommands::FunctionTarget> LightItCommands::functionTarget(int n)
{
    using nce::LocoOp;
    // F0 takes bit 0x10 of group 1 while F1 to F4 take bits 0x01 to 0x08. For example, F7 lands in
    // group 2 with state CV 250 and bit 0x04, and F21 lands on CV 253 with bit 0x01.
    if (n == 0)
        return FunctionTarget{std::uint8_t(LocoOp::FunctionGroup1), 249, 0x10};
    if (n >= 1 && n <= 4)
        return FunctionTarget{std::uint8_t(LocoOp::FunctionGroup1), 249, std::uint8_t(1u << (n - 1))};
    if (n >= 5 && n <= 8)
        return FunctionTarget{std::uint8_t(LocoOp::FunctionGroup2), 250, std::uint8_t(1u << (n - 5))};
    if (n >= 9 && n <= 12)
        return FunctionTarget{std::uint8_t(LocoOp::FunctionGroup3), 251, std::uint8_t(1u << (n - 9))};
    if (n >= 13 && n <= 20)
        return FunctionTarget{std::uint8_t(LocoOp::Functions13to20), 252, std::uint8_t(1u << (n - 13))};
    if (n >= 21 && n <= 28)
        return FunctionTarget{std::uint8_t(LocoOp::Functions21to28), 253, std::uint8_t(1u << (n - 21))};
    return std::nullopt;
}

void LightItCommands::locoAddress(std::uint8_t cv143, std::uint8_t cv144, std::uint8_t &hi, std::uint8_t &lo)
{
    // For example, cv143 = 44 and cv144 = 1 give 300, which is long form: hi = 1 with the long
    // flag, lo = 44. cv143 = 3 and cv144 = 0 give hi 0 and lo 3. lo is cv143 in both forms.
    const int a = cv144 * 256 + cv143;
    lo = cv143;
    hi = a >= 128 ? std::uint8_t(cv144 | nce::kDccLongAddressFlag) : std::uint8_t(0);
}

std::optional<QByteArray> LightItCommands::function(std::uint8_t cv143, std::uint8_t cv144, std::uint8_t op,
                                                    std::uint8_t data)
{
    if (cv143 == 0 && cv144 == 0)
        return std::nullopt;
    std::uint8_t hi = 0, lo = 0;
    locoAddress(cv143, cv144, hi, lo);
    return fiveByteCommand(nce::Op::LocoControl, hi, lo, op, data);
}

std::optional<QByteArray> LightItCommands::accessory(std::uint8_t cv143, std::uint8_t cv144, bool switchOn)
{
    // Normal lights the three LEDs, Reverse puts them out.
    return AccessoryCommands::output(cv144, cv143, switchOn);
}

std::optional<QByteArray> LightItCommands::aspect(std::uint8_t cv143, std::uint8_t cv144, std::uint8_t aspectNumber)
{
    return AccessoryCommands::signalAspect(cv144, cv143, aspectNumber);
}

std::optional<QByteArray> LightItCommands::brightness(Mode mode, std::uint8_t cv143, std::uint8_t cv144, int led,
                                                      std::uint8_t value, bool nceUsb)
{
    if (led < 0 || led > 2)
        return std::nullopt;
    if (nceUsb) {
        // The ops-mode write names the real CV number, 140 + led.
        return nce::commandString(nce::kOneByteReplyTag0, {std::uint8_t(nce::Op::OpsLocoCv), 0x00, 0x03, 0x00,
                                                           std::uint8_t(BrightnessCV + led), value});
    }
    // The DCC write packet carries the CV number less one, so LED 2 (CV 142) is sent as 141.
    const std::uint8_t cvField = std::uint8_t(BrightnessCV - 1 + led);
    QByteArray packet;
    if (mode == Mode::Loco) {
        const int a = cv144 * 256 + cv143;
        // Address 0 would write the CV of every decoder on the track.
        if (a == 0)
            return std::nullopt;
        if (a < 128) {
            packet.append(char(cv143));
        } else {
            packet.append(char(std::uint8_t(cv144 | nce::kDccLongAddressFlag)));
            packet.append(char(cv143));
        }
    } else {
        // Only the low three bits of cv144 count here, so a ranges from 0 to 2047 before the
        // validity check.
        const int a = (cv144 & 7) * 256 + cv143;
        if (!AccessoryCommands::isValidAddress(a))
            return std::nullopt;
        // Worked example, a = 5: d = 2, p = 0, high = (0 ^ 7) * 16 = 0x70. The first byte is 0x82
        // and the second is 0xF9 in Accessory mode or 0x71 in Signal mode. From d = 64 up, the XOR
        // changes high.
        const int d = (a - 1) / 4 + 1;
        const int p = (a - 1) % 4;
        const int high = ((d / 64) ^ 7) * 16;
        packet.append(char(std::uint8_t(0x80 | (d & 0x3F))));
        if (mode == Mode::Accessory)
            packet.append(char(std::uint8_t(high | 0x89 | p * 2)));
        else
            packet.append(char(std::uint8_t(high | 0x01 | p * 2)));
    }
    packet.append(char(nce::kDccWriteCvByte));
    packet.append(char(cvField));
    packet.append(char(value));
    // The check byte is computed over every byte already in the packet and appended last, so it
    // must follow the value byte.
    packet.append(char(ThrottleCommands::checkByte(packet)));
    return ThrottleCommands::packetCommand(packet, nce::kOpsWritePacketRepeat);
}

// Buttons 0..15 send their own number; 16 sends 30 and 17 sends 31.
std::uint8_t LightItCommands::aspectNumber(int button) { return std::uint8_t(button <= 15 ? button : button + 14); }

QString LightItCommands::lampCode(int picture)
{
    // This is a linear search of the table; a number with no row gives "___", and aspectName gives
    // an empty string instead.
    for (const auto &a : kAspects)
        if (a.number == picture)
            return QString::fromLatin1(a.lamps);
    return QStringLiteral("___");
}

QString LightItCommands::aspectName(int picture)
{
    for (const auto &a : kAspects)
        if (a.number == picture)
            return QString::fromLatin1(a.name);
    return QString();
}

QString LightItCommands::locoColumn(std::uint8_t stateBits)
{
    // Bits 0..2 light positions 0..2 as G, Y and R; for example, stateBits 5 gives "G_R____L".
    // Bits above 2 are ignored.
    QString s = QStringLiteral("_______L");
    const char *leds = "GYR";
    for (int k = 0; k < 3; ++k)
        if (stateBits & (1u << k))
            s[k] = QLatin1Char(leds[k]);
    return s;
}

QString LightItCommands::accessoryColumn(bool on)
{
    return on ? QStringLiteral("GYR____A") : QStringLiteral("_______A");
}

QString LightItCommands::signalColumn(int picture, std::uint8_t aspectNumber)
{
    // For example, picture 9 with aspect number 9 gives "G_R_09_S"; the aspect is padded with
    // zeros to two digits.
    return lampCode(picture) + QStringLiteral("_%1_S").arg(int(aspectNumber), 2, 10, QLatin1Char('0'));
}
