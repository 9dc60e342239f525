/*
 * Turns hex text from memory reads into program data: cab pages and scan blocks, recall entries,
 * consist tables, macros, turnout states, the system identity and the setup area. Every byte goes
 * through hexByte, which yields 0 when out of range or not hex, and every field through digits,
 * which pads short text with '0'. Short or damaged replies therefore decode to zeros instead of
 * failing. PowerPro pages and the smaller USB-system pages use different offsets, and the scan
 * decoders map page offsets into the compacted scan bytes.
 */
#include "transfer/MemoryDecoders.h"

#include "core/state/TurnoutWrites.h"

#include <array>

namespace decode {

int hexByte(const QString &hex, int k)
{
    // Byte k is hex characters 2k and 2k+1. For example, k = 3 in "0A1B2C3D" reads "3D", which is
    // 61.
    if (k < 0 || 2 * k + 2 > hex.size())
        return 0;
    bool ok = false;
    const int v = hex.mid(2 * k, 2).toInt(&ok, 16);
    return ok ? v : 0;
}

namespace {

QString digits(const QString &hex, int firstByte, int count)
{
    return hex.mid(2 * firstByte, 2 * count).leftJustified(2 * count, QLatin1Char('0'));
}

int depthFromPowerPro(int b)
{
    const int d = b & 7;
    // Low three bits, with 0 and 1 raised to 2, so the depth runs 2 to 7.
    return d < 2 ? 2 : d;
}

int depthFromSmall(int b)
{
    // Bits 4 to 6 plus one, with 1 raised to 2, so the depth runs 2 to 8.
    const int d = ((b >> 4) & 7) + 1;
    return d < 2 ? 2 : d;
}

void activeAllocated(NceCabData &cab, const QString &entry0)
{
    // Active when the entry's first byte is nonzero; allocated when its next two bytes are not
    // both zero.
    cab.Active = entry0.mid(0, 2) != QLatin1String("00");
    cab.Allocated = entry0.mid(2, 4) != QLatin1String("0000");
}

} // namespace

void applyStatusFlags(NceCabData &cab, std::uint8_t flags)
{
    // Bit 4 clears detection and bit 1 sets it; bit 1 is applied second, so it wins when both are
    // set.
    if (flags & 0x10)
        cab.Detected = false;
    if (flags & 0x02)
        cab.Detected = true;
    const bool b7 = flags & 0x80;
    const bool b0 = flags & 0x01;
    // Bits 7 and 0 pick a to d; for example, 0x81 on a detected cab gives "d". An undetected cab
    // is always "u".
    cab.CabType =
        !b7 ? (b0 ? QStringLiteral("b") : QStringLiteral("a")) : (b0 ? QStringLiteral("d") : QStringLiteral("c"));
    if (!cab.Detected)
        cab.CabType = QStringLiteral("u");
    cab.Active = flags & 0x04;
}

void applyPowerProPage(NceCabData &cab, const QString &p)
{
    // The 16 bytes from 0x50 take in the fields from 0x55 to 0x5D that are also read singly below.
    cab.CabParams = digits(p, 0x50, 16);
    cab.AnalogBias = static_cast<std::uint8_t>(hexByte(p, 0x55));
    cab.AnalogAux = static_cast<std::uint8_t>(hexByte(p, 0x56));
    cab.AnalogHorn = static_cast<std::uint8_t>(hexByte(p, 0x57));
    cab.BellHornFunction = static_cast<std::uint8_t>(hexByte(p, 0x5C));
    cab.RecallDepth = depthFromPowerPro(hexByte(p, 0x5D));
    const int offs[6] = {0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4};
    for (int i = 0; i < 6; ++i)
        cab.Loco[i] = digits(p, offs[i], 18);
    activeAllocated(cab, cab.Loco[0]);
}

void applySmallPage(NceCabData &cab, const QString &p)
{
    cab.CabParams = digits(p, 0x3A, 6);
    const int b = hexByte(p, 0x3C);
    cab.RecallDepth = depthFromSmall(b);
    // Byte 0x3C packs depth in bits 4 to 6 and the bell/horn function in the low nibble. For
    // example, 0x35 gives depth 4 and function 0x50.
    cab.BellHornFunction = static_cast<std::uint8_t>((b & 0x0F) * 16);
    cab.AnalogHorn = static_cast<std::uint8_t>(hexByte(p, 0x3D));
    cab.AnalogAux = static_cast<std::uint8_t>(hexByte(p, 0x3E));
    cab.AnalogBias = static_cast<std::uint8_t>(hexByte(p, 0x3F));
    const int offs[6] = {0x20, 0x2D, 0x88, 0x98, 0xA8, 0xB8};
    for (int i = 0; i < 6; ++i)
        cab.Loco[i] = digits(p, offs[i], 13) + QString(10, QLatin1Char('0'));
    activeAllocated(cab, cab.Loco[0]);
}

void applyPowerProScan(NceCabData &cab, const QString &s)
{
    // Scan byte k holds page byte 0x20 + k for k < 64, and 0x88 + (k - 64) after.
    auto page = [&](int offset) { return offset < 0x60 ? offset - 0x20 : offset - 0x88 + 64; };
    const int offs[6] = {0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4};
    for (int i = 0; i < 6; ++i)
        cab.Loco[i] = digits(s, page(offs[i]), 18);
    cab.CabParams = digits(s, page(0x50), 16);
    cab.AnalogBias = static_cast<std::uint8_t>(hexByte(s, page(0x55)));
    cab.AnalogAux = static_cast<std::uint8_t>(hexByte(s, page(0x56)));
    cab.AnalogHorn = static_cast<std::uint8_t>(hexByte(s, page(0x57)));
    cab.BellHornFunction = static_cast<std::uint8_t>(hexByte(s, page(0x5C)));
    cab.RecallDepth = depthFromPowerPro(hexByte(s, page(0x5D)));
    activeAllocated(cab, cab.Loco[0]);
}

void applyUsbScan(NceCabData &cab, const QString &s)
{
    // Scan byte k holds page byte 0x20 + k for k < 32, and 0x7C + (k - 32) after.
    auto page = [&](int offset) { return offset < 0x40 ? offset - 0x20 : offset - 0x7C + 32; };
    const int offs[6] = {0x20, 0x2D, 0x88, 0x98, 0xA8, 0xB8};
    for (int i = 0; i < 6; ++i)
        cab.Loco[i] = digits(s, page(offs[i]), 13) + QString(10, QLatin1Char('0'));
    cab.CabParams = digits(s, page(0x3A), 6);
    const int b = hexByte(s, page(0x3C));
    cab.RecallDepth = depthFromSmall(b);
    cab.BellHornFunction = static_cast<std::uint8_t>((b & 0x0F) * 16);
    cab.AnalogHorn = static_cast<std::uint8_t>(hexByte(s, page(0x3D)));
    cab.AnalogAux = static_cast<std::uint8_t>(hexByte(s, page(0x3E)));
    cab.AnalogBias = static_cast<std::uint8_t>(hexByte(s, page(0x3F)));
    activeAllocated(cab, cab.Loco[0]);
}

QString RecallEntry::searchText() const
{
    // With a high byte, the address is its low six bits times 256 plus the low byte, in four
    // digits; for example, high 0xC4 and low 0xD2 give ">1234". Otherwise it is three digits, so
    // low 3 gives ">003".
    if (high != 0)
        return QStringLiteral(">%1").arg((high & 0x3F) * 256 + low, 4, 10, QLatin1Char('0'));
    return QStringLiteral(">%1").arg(low, 3, 10, QLatin1Char('0'));
}

RecallEntry recallEntry(const QString &e)
{
    RecallEntry r;
    r.high = hexByte(e, 1);
    r.low = hexByte(e, 2);
    const int b3 = hexByte(e, 3), b4 = hexByte(e, 4), b5 = hexByte(e, 5);
    r.state.speed = hexByte(e, 0);
    r.state.forward = b3 & 0x04;
    r.state.steps128 = b3 & 0x02;
    r.state.headlight = b4 & 0x10;
    // The low nibble of byte 5 becomes the high nibble of the result, and the low nibble of byte 4
    // becomes the low nibble.
    r.state.functionsLow = static_cast<std::uint8_t>((b5 & 0x0F) * 16 + (b4 & 0x0F));
    return r;
}

namespace {

void setStatus(MorvaneState &t, int c, bool present)
{
    // A present consist turns N into C and A into B; an absent one turns C into N and B into A.
    // Any other letter is kept.
    const QChar old = t.consists().sCnstStatus.at(c);
    QChar now = old;
    if (present) {
        if (old == QLatin1Char('N'))
            now = QLatin1Char('C');
        else if (old == QLatin1Char('A'))
            now = QLatin1Char('B');
    } else {
        if (old == QLatin1Char('C'))
            now = QLatin1Char('N');
        else if (old == QLatin1Char('B'))
            now = QLatin1Char('A');
    }
    t.consistsOwned().sCnstStatus[c] = now;
}

void smallConsist(MorvaneState &t, int c, const int b[8])
{
    // Each stored pair is swapped: the first byte goes to index 1 and the second to index 0, and
    // likewise for the middle pairs 6 and 7 into indexes 3 and 2.
    t.consistsOwned().CnstLead[1][c] = static_cast<std::uint8_t>(b[0]);
    t.consistsOwned().CnstLead[0][c] = static_cast<std::uint8_t>(b[1]);
    t.consistsOwned().CnstRear[1][c] = static_cast<std::uint8_t>(b[2]);
    t.consistsOwned().CnstRear[0][c] = static_cast<std::uint8_t>(b[3]);
    t.consistsOwned().CnstMids[1][c] = static_cast<std::uint8_t>(b[4]);
    t.consistsOwned().CnstMids[0][c] = static_cast<std::uint8_t>(b[5]);
    t.consistsOwned().CnstMids[3][c] = static_cast<std::uint8_t>(b[6]);
    t.consistsOwned().CnstMids[2][c] = static_cast<std::uint8_t>(b[7]);
}

} // namespace

void consistsPowerPro(MorvaneState &t, const QString &raw)
{
    // Lead pairs sit at bytes 2c, rear pairs at 0x100 + 2c, and eight middle bytes at 0x200 + 8c.
    // For example, consist 5 uses 10-11, 0x10A-0x10B and 0x228-0x22F. Any nonzero byte makes it
    // present.
    for (int c = 0; c < 128; ++c) {
        bool present = false;
        auto take = [&](int offset) {
            const int v = hexByte(raw, offset);
            present = present || v != 0;
            return static_cast<std::uint8_t>(v);
        };
        t.consistsOwned().CnstLead[0][c] = take(2 * c);
        t.consistsOwned().CnstLead[1][c] = take(2 * c + 1);
        t.consistsOwned().CnstRear[0][c] = take(0x100 + 2 * c);
        t.consistsOwned().CnstRear[1][c] = take(0x100 + 2 * c + 1);
        for (int k = 0; k < 8; ++k)
            t.consistsOwned().CnstMids[k][c] = take(0x200 + 8 * c + k);
        setStatus(t, c, present);
    }
}

void consistsUsb(MorvaneState &t, const QString &raw)
{
    // Only consists 112 to 127 are read, in reverse order: 127 from bytes 0 to 7, and 112 from
    // bytes 120 to 127.
    for (int c = 112; c < 128; ++c) {
        const int base = 8 * (127 - c);
        int b[8];
        bool present = false;
        for (int k = 0; k < 8; ++k) {
            b[k] = hexByte(raw, base + k);
            present = present || b[k] != 0;
        }
        smallConsist(t, c, b);
        setStatus(t, c, present);
    }
}

void consistsAfterComboRestore(MorvaneState &t, const QByteArray &bytes)
{
    for (int c = 112; c < 128; ++c) {
        const int base = 8 * (127 - c);
        int b[8];
        bool empty = true;
        for (int k = 0; k < 8; ++k) {
            // Bytes past the end read as 0. Unlike consistsUsb, a consist here can only be marked
            // absent (when all its bytes are zero), never present.
            b[k] = base + k < bytes.size() ? static_cast<std::uint8_t>(bytes.at(base + k)) : 0;
            empty = empty && b[k] == 0;
        }
        smallConsist(t, c, b);
        if (empty)
            setStatus(t, c, false);
    }
}

void fillMacros(MacroRecords &table, int first, int count, int size, const QString &raw)
{
    // Record i reads bytes size*i to size*i + size - 1; rows stop at 255 whatever count is given.
    for (int i = 0; i < count && first + i < 256; ++i)
        for (int j = 0; j < size; ++j)
            table[size_t(first + i)][size_t(j)] = static_cast<std::uint8_t>(hexByte(raw, size * i + j));
}

void fillTurnouts(MorvaneState &t, const QString &raw)
{
    std::array<std::uint8_t, 256> states;
    for (int k = 0; k < 256; ++k)
        states[size_t(k)] = static_cast<std::uint8_t>(hexByte(raw, k));
    TurnoutWrites(t).setStationStates(raw, states);
}

SystemIdentity identify(const QByteArray &bytes)
{
    SystemIdentity id;
    QString text;
    // Each byte becomes the character of the same code, so the markers are searched as plain text.
    for (char c : bytes)
        text += QChar(static_cast<std::uint8_t>(c));
    // The markers are tried in order and the first match wins; with no match the identity keeps
    // its defaults.
    if (text.contains(QLatin1String("POWERCAB"))) {
        id.systemType = nce::SystemKind::PowerCab;
        id.systemName = QStringLiteral("Power Cab");
        id.comboBackupCaption = QStringLiteral("PowerCab Combo &Backup");
        id.comboRestoreCaption = QStringLiteral("PowerCab Combo &Restore");
    } else if (text.contains(QLatin1String("SB5"))) {
        id.systemType = nce::SystemKind::SB5;
        id.systemName = QStringLiteral("Smart Booster SB5");
        id.comboBackupCaption = QStringLiteral("SmartBooster Combo &Backup");
        id.comboRestoreCaption = QStringLiteral("SmartBooster Combo &Restore");
    } else if (text.contains(QLatin1String("DCC TWIN"))) {
        id.systemType = nce::SystemKind::DccTwin;
        id.systemName = QStringLiteral("DCC Twin");
        id.comboBackupCaption = QStringLiteral("DCC Twin Combo &Backup");
        id.comboRestoreCaption = QStringLiteral("DCC Twin Combo &Restore");
    }
    const qsizetype v = text.indexOf(QLatin1String("1."));
    // The version runs from the first "1." to the end, or from character 27 when no "1." is found.
    id.version = v >= 0 ? text.mid(v) : text.mid(27);
    return id;
}

QString versionText(int a, int b, int c) { return QStringLiteral(" %1.%2.%3").arg(a).arg(b).arg(c); }

NceSetupData setupArea(const QString &hex, nce::SystemKind systemType, const QString &linkRate)
{
    NceSetupData d;
    d.statusHex = hex;
    const bool pro = systemType == nce::SystemKind::PowerPro;
    const bool cab = systemType == nce::SystemKind::PowerCab;
    // Byte index of each field: PowerPro, PowerCab, SB5/DCC Twin; -1 where the kind has none.
    auto at = [&](int p, int c, int s) { return pro ? p : cab ? c : s; };
    auto val = [&](int idx) { return idx < 0 ? 0 : hexByte(hex, idx); };
    auto num = [](int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };

    const QString &ratios = pro ? kClockRatiosPowerPro : kClockRatiosUsb;
    const QString ratioDigits = hex.mid(2 * at(0, 10, 11), 2);
    // The two ratio digits are looked up in the kind's table string. Found at index 4, p = 5 and
    // the ratio is 5/2 + 1 = 3, giving "03". Not found, p = 0 and the ratio is "01".
    const qsizetype p = ratioDigits.size() == 2 ? ratios.indexOf(ratioDigits) + 1 : 0;
    d.clockRatio = num(static_cast<int>(p / 2 + 1), 2);
    d.clockMinute = num(val(at(3, 4, 5)), 2);
    const int mode = val(at(6, 11, 12));
    const QString marker = hex.mid(2 * at(5, 6, 7), 2);
    int h = val(at(4, 5, 6));
    // PowerPro adds 12 for marker "50" in mode 0 and maps 24 to 0, so 11 becomes 23 and 12 becomes
    // 0. The other kinds add 12 only below 12, and map 12 to 0 under marker "41".
    if (pro) {
        if (marker == QLatin1String("50") && mode == 0)
            h += 12;
        if (h == 24)
            h = 0;
    } else {
        if (marker == QLatin1String("50") && mode == 0 && h < 12)
            h += 12;
        if (marker == QLatin1String("41") && mode == 0 && h == 12)
            h = 0;
    }
    d.clockHour = num(h, 2);
    d.hourMode = mode == 0 ? 0 : 1;
    // The stored flag is inverted: a nonzero byte gives clockRun 0.
    d.clockRun = val(at(13, 16, 17)) != 0 ? 0 : 1;
    const int pk[5] = {at(10, 15, 16), at(8, 13, 14), at(9, 14, 15), at(11, 20, 21), at(7, 12, 13)};
    for (int i = 0; i < 5; ++i)
        d.packets[i] = num(val(pk[i]), 3);
    // Cab enables exist only on PowerPro and are read from these fixed byte indexes.
    const int ce[10] = {28, 26, 27, 25, 30, 29, 31, 32, 17, 37};
    if (pro)
        for (int i = 0; i < 10; ++i)
            d.cabEnable[i] = num(val(ce[i]), 2);
    d.consistMomentum = val(at(34, 21, 22)) != 0;
    d.momentumMultiplier = num(val(at(35, 22, 23)), 2);
    d.momentumDecel = val(at(36, 23, 24)) != 0 ? 0 : 1;
    const int misc[6] = {at(15, 19, 20), at(16, 18, 19), at(19, 28, -1),
                         at(20, -1, -1), at(21, -1, -1), at(22, 26, systemType == nce::SystemKind::SB5 ? 27 : -1)};
    // A field index of -1 leaves the option false.
    for (int i = 0; i < 6; ++i)
        d.miscOption[i] = misc[i] >= 0 && val(misc[i]) != 0;
    if (pro) {
        const int baud = val(33);
        // 20 gives 0, 10 gives 1, 5 gives 2, and anything else gives -1. PowerPro returns here
        // with its captions and enabled flags untouched.
        d.baudRate = baud == 20 ? 0 : baud == 10 ? 1 : baud == 5 ? 2 : -1;
        return d;
    }
    d.cabEnableEnabled = false;
    d.baudRateEnabled = false;
    // The other kinds have no stored baud byte, so the rate comes from the link's rate text.
    d.baudRate = linkRate == QLatin1String("9600")    ? 0
                 : linkRate == QLatin1String("19200") ? 1
                 : linkRate == QLatin1String("38400") ? 2
                                                      : -1;
    d.miscCaption[0] = QStringLiteral("Selected Loco Refresh Enable");
    if (cab)
        d.miscCaption[2] = QStringLiteral("Show Track Power on Power Cab");
    d.miscEnabled[3] = d.miscEnabled[4] = false;
    d.miscOption[3] = d.miscOption[4] = false;
    if (!cab) {
        d.miscEnabled[2] = false;
        d.miscOption[2] = false;
    }
    // Option 5 stays only on PowerCab and SB5.
    if (systemType != nce::SystemKind::PowerCab && systemType != nce::SystemKind::SB5) {
        d.miscEnabled[5] = false;
        d.miscOption[5] = false;
    }
    return d;
}

} // namespace decode
