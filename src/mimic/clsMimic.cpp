#include "mimic/clsMimic.h"

clsMimic::clsMimic() = default;

clsMimic clsMimic::blank()
{
    clsMimic m;
    m.Title = QStringLiteral("New Layout Mimic");
    return m;
}

bool clsMimic::validElement(std::uint8_t e)
{
    const int hi = e >> 4, lo = e & 15;
    if (e <= 0x04)
        return true;
    if (hi >= 1 && hi <= 7)
        return lo <= 2;
    if (e == Terminal)
        return true;
    if (hi >= 0xA && hi <= 0xD)
        return lo == 0 || lo == 4 || lo == 8;
    if (hi >= 0xE)
        return lo <= 2;
    return false;
}

std::uint8_t clsMimic::shapePath(std::uint8_t e)
{
    static constexpr std::uint8_t tracks[8] = {0x00, 0x22, 0x23, 0x32, 0x21, 0x12, 0x31, 0x13};
    const int hi = e >> 4, lo = e & 15;
    if (hi >= 1 && hi <= 7)
        return tracks[hi];
    if (hi == 0xA || hi == 0xB)
        return lo == 4 ? 0x23 : lo == 8 ? 0x32 : 0x00;
    if (hi == 0xC || hi == 0xD)
        return lo == 4 ? 0x21 : lo == 8 ? 0x12 : 0x00;
    if (hi == 0xE)
        return 0x02;
    if (hi == 0xF)
        return 0x20;
    return 0x00;
}

int clsMimic::displayClass(std::uint8_t e)
{
    if (e == 0)
        return 1;
    if (e <= 0x0F)
        return e + 15;
    if (e <= 0x7F)
        return (e >> 4) + 1;
    if (e <= 0x9F)
        return 15;
    return (e >> 4) - 1;
}

void clsMimic::place(int c, int r, std::uint8_t element, int turnout)
{
    setCellElement(c, r, element);
    setCellPath(c, r, shapePath(element));
    setCellTurnout(c, r, std::int16_t(turnout));
}
