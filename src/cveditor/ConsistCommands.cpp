#include "cveditor/ConsistCommands.h"

namespace {

QByteArray commandBytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(quint8(v)));
    return out;
}

} // namespace

QByteArray ConsistCommands::kill(int consist) { return commandBytes({0x05, 0x01, 0xA2, 0x00, consist, 0x11, 0x00}); }

QByteArray ConsistCommands::serialMember(quint8 hi, quint8 lo, quint8 op, int consist)
{
    return commandBytes({0x05, 0x01, 0xA2, hi, lo, op, consist});
}

QByteArray ConsistCommands::usbMember(quint8 hi, quint8 lo, quint8 cv19)
{
    return commandBytes({0x06, 0x01, 0xAE, hi, lo, 0x00, 0x13, cv19});
}

QByteArray ConsistCommands::release(quint8 hi, quint8 lo) { return usbMember(hi, lo, 0); }

QByteArray ConsistCommands::memoryAddress(int consist) { return commandBytes({0x03, 0x01, 0xB3, 0x0D, 8 * (127 - consist)}); }

QByteArray ConsistCommands::memoryByte(quint8 b) { return commandBytes({0x02, 0x01, 0xB4, b}); }

ConsistCommands::Slot ConsistCommands::slot(const clsItem &item, int k)
{
    Slot s;
    s.hi = item.MainCV(49 + 2 * k);
    s.lo = item.MainCV(50 + 2 * k);
    s.reversed = (item.MainCV(61) >> k) & 1;
    return s;
}

ConsistCommands::Transfer ConsistCommands::activate(const clsItem &consist, bool stationHolds, Connection connection,
                                                    int serialRepeats)
{
    Transfer t;
    const int cc = consist.MainCV(18) & 0x7F;
    if (stationHolds) {
        t.commands.push_back(kill(cc));
        t.commands.push_back(kill(cc));
    }
    // Lead, Rear, then Mid 1 to Mid 4.
    static constexpr int order[] = {0, 5, 1, 2, 3, 4};
    static constexpr quint8 opReversed[] = {0x0A, 0x0E, 0x0E, 0x0E, 0x0E, 0x0C};
    for (int k : order) {
        const Slot s = slot(consist, k);
        if (k == 0)
            t.lead = {s.hi, s.lo};
        else if (k == 5)
            t.rear = {s.hi, s.lo};
        else {
            t.mids[size_t(2 * (k - 1))] = s.hi;
            t.mids[size_t(2 * (k - 1) + 1)] = s.lo;
        }
        if (!s.occupied())
            continue;
        const QByteArray cmd = connection == Connection::Serial
                                   ? serialMember(s.hi, s.lo, quint8(opReversed[k] + (s.reversed ? 0 : 1)), cc)
                                   : usbMember(s.hi, s.lo, quint8(cc | (s.reversed ? 0x80 : 0)));
        const int repeats = connection == Connection::Serial ? serialRepeats : 2;
        for (int r = 0; r < repeats; ++r)
            t.commands.push_back(cmd);
    }
    if (connection == Connection::UsbWithMemory && cc >= 112) {
        t.commands.push_back(memoryAddress(cc));
        std::array<quint8, 8> entry{t.lead[1], t.lead[0], t.rear[1], t.rear[0], 0, 0, 0, 0};
        int used = 0;
        for (int m = 1; m <= 4 && used < 2; ++m) {
            const Slot s = slot(consist, m);
            if (!s.occupied())
                continue;
            entry[size_t(4 + 2 * used)] = s.lo;
            entry[size_t(5 + 2 * used)] = s.hi;
            ++used;
        }
        for (quint8 b : entry)
            t.commands.push_back(memoryByte(b));
    }
    return t;
}

std::vector<QByteArray> ConsistCommands::releaseMember(const clsItem &loco)
{
    const bool longAddr = loco.MainCV(28) & 0x20;
    const quint8 hi = longAddr ? loco.MainCV(16) : 0;
    const quint8 lo = longAddr ? loco.MainCV(17) : loco.MainCV(0);
    return {release(hi, lo), release(hi, lo)};
}

std::vector<QByteArray> ConsistCommands::releaseConsist(const std::array<Slot, 6> &members, int consist, bool clearRecord)
{
    std::vector<QByteArray> out;
    for (int k : {0, 5, 1, 2, 3, 4}) {
        const Slot &s = members[size_t(k)];
        if (!s.occupied())
            continue;
        out.push_back(release(s.hi, s.lo));
        out.push_back(release(s.hi, s.lo));
    }
    if (clearRecord) {
        out.push_back(memoryAddress(consist));
        for (int b = 0; b < 8; ++b)
            out.push_back(memoryByte(0));
    }
    return out;
}
