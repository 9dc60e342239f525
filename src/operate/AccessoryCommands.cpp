#include "operate/AccessoryCommands.h"

#include "server/NceProtocol.h"

namespace {

// Hidden CV 113: outputs are addressed one by one; hidden CV 114: how many there are.
constexpr int kHiddenPerOutput = 112;
constexpr int kHiddenOutputCount = 113;

QByteArray accessoryString(int address, std::uint8_t op, std::uint8_t data)
{
    QByteArray s;
    s.append(char(5));
    s.append(char(nce::kOneByteReplyTag0));
    s.append(char(std::uint8_t(nce::Op::AccessoryControl)));
    s.append(char(std::uint8_t(address >> 8)));
    s.append(char(std::uint8_t(address & 0xFF)));
    s.append(char(op));
    s.append(char(data));
    return s;
}

} // namespace

bool AccessoryCommands::isValidAddress(int address)
{
    return address >= nce::kFirstAccessoryAddress && address <= nce::kLastAccessoryAddress;
}

std::optional<QByteArray> AccessoryCommands::output(int address, bool normal)
{
    if (!isValidAddress(address))
        return std::nullopt;
    const auto op = normal ? nce::AccessoryOp::Normal : nce::AccessoryOp::Reverse;
    return accessoryString(address, std::uint8_t(op), 0);
}

std::optional<QByteArray> AccessoryCommands::output(std::uint8_t hi, std::uint8_t lo, bool normal)
{
    return output(hi * 256 + lo, normal);
}

std::optional<QByteArray> AccessoryCommands::signalAspect(std::uint8_t hi, std::uint8_t lo, std::uint8_t aspect)
{
    const int address = hi * 256 + lo;
    if (!isValidAddress(address))
        return std::nullopt;
    return accessoryString(address, std::uint8_t(nce::AccessoryOp::SignalAspect), aspect);
}

int AccessoryCommands::outputCount(const std::array<std::uint8_t, 128> &hidden)
{
    return hidden[kHiddenPerOutput] == 0 ? 4 : hidden[kHiddenOutputCount];
}

int AccessoryCommands::outputAddress(std::uint8_t cv1, std::uint8_t cv9, const std::array<std::uint8_t, 128> &hidden,
                                     int k)
{
    if (k < 0 || k > 7)
        return 0;
    if (hidden[kHiddenPerOutput] == 0)
        return (cv1 & 0x3F) * 4 + (cv9 & 7) * 256 + k - 3;
    return (hidden[8 + k] & 7) * 256 + hidden[k];
}

QString AccessoryCommands::outputColumn(std::uint8_t states, int count)
{
    QString s;
    for (int p = 1; p <= 8; ++p) {
        if (p > count)
            s += QLatin1Char('_');
        else
            s += (states & (1u << (p - 1))) ? QChar(u'0') : QChar(u'0' + p);
    }
    return s;
}
