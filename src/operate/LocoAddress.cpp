#include "operate/LocoAddress.h"

QByteArray LocoAddress::packetBytes() const
{
    QByteArray b;
    if (isLong)
        b.append(char(hi));
    b.append(char(lo));
    return b;
}

LocoAddress LocoAddress::fromCVs(std::uint8_t cv1, std::uint8_t cv17, std::uint8_t cv18, std::uint8_t cv19,
                                 std::uint8_t cv29)
{
    LocoAddress a;
    if (cv19 != 0) {
        // Bit 7 of CV19 is the consist direction, not part of the address.
        a.lo = cv19 & 0x7F;
    } else if (cv29 & 0x20) {
        // CV17 goes out as the decoder holds it, with its top two bits set.
        a.hi = cv17;
        a.lo = cv18;
        a.isLong = true;
    } else {
        a.lo = cv1;
    }
    return a;
}
