#include "ncedata/CabAllocation.h"

#include "transfer/MemoryDecoders.h"

#include <algorithm>

namespace caballoc {

namespace {

QString entryHex(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

Range readRange(int cab, const System &sys)
{
    if (!sys.usbMemory)
        return {nce::serialCabPage(cab), nce::serialCabPage(cab) + 0xFFu};
    if (sys.twinOwnCab(cab))
        return {0x0000, 0x00FF};
    return {nce::usbCabPage(cab), nce::usbCabPage(cab) + 255u};
}

int firstCab(int lastCabAlloc, const System &sys)
{
    const int cab = std::clamp(lastCabAlloc, 0, 63);
    if (sys.kind != nce::SystemKind::DccTwin && cab < 2)
        return 2;
    return cab;
}

bool canTakeAllocation(const CabCell &cab)
{
    return cab.detected &&
           (cab.type == QLatin1String("a") || cab.type == QLatin1String("b") || cab.type == QLatin1String("t"));
}

Grid gridColours(const std::array<CabCell, 64> &cabs, const System &sys)
{
    Grid g;
    for (int k = 0; k < 64; ++k)
        g.back[size_t(k)] = canTakeAllocation(cabs[size_t(k)]) ? colour::Selectable : colour::Normal;
    if (sys.twin()) {
        g.back[0] = g.back[1] = colour::Selectable;
    } else {
        g.back[0] = g.back[1] = colour::Reserved;
        g.whiteText[0] = g.whiteText[1] = true;
        if (sys.usbMemory && sys.kind == nce::SystemKind::PowerCab)
            g.back[6] = g.back[7] = colour::Absent;
    }
    if (sys.usbMemory && (nce::toInt(sys.kind) & 7) != 0)
        for (int k = 8; k < 64; ++k)
            g.back[size_t(k)] = colour::Absent;
    return g;
}

std::uint32_t selectedColour(std::uint32_t present)
{
    return present == colour::Selectable ? colour::Selected : colour::Normal;
}

std::uint32_t unselectedColour(std::uint32_t present)
{
    return present == colour::Selected ? colour::Selectable : colour::Normal;
}

bool clickTaken(int cab, std::uint32_t cellColour, const System &sys, bool deallocating, bool itemPlaced)
{
    if (deallocating || itemPlaced)
        return false;
    if ((cab == 0 || cab == 1) && !sys.twin())
        return false;
    return cellColour != colour::Reserved && cellColour != colour::Normal && cellColour != colour::Absent;
}

QString cellTip(int cab, std::uint32_t cellColour, const System &sys)
{
    if (cellColour != colour::Absent && (cab % 8 >= 2 || cab / 8 != 0 || sys.twin()))
        return QStringLiteral("Click to Retrieve/Refresh Allocated Items");
    return QStringLiteral("Not Available");
}

QString EntryAddress::searchKey() const
{
    return QStringLiteral(">%1").arg(address, isLong ? 4 : 3, 10, QLatin1Char('0'));
}

QString EntryAddress::digits() const { return QStringLiteral("%1").arg(address, 4, 10, QLatin1Char('0')); }

EntryAddress entryAddress(const QString &entry)
{
    const int high = decode::hexByte(entry, 1), low = decode::hexByte(entry, 2);
    if (high == 0)
        return {low, false};
    return {(high & 0x3F) * 256 + low, true};
}

std::array<StackRow, 6> listStack(const std::array<QString, 6> &locos, int depth, bool listOpen,
                                  const RowLookup &lookup)
{
    std::array<StackRow, 6> rows;
    for (int n = 0; n < 6; ++n) {
        StackRow &row = rows[size_t(n)];
        if (n >= depth) {
            row.description = QStringLiteral(" - - - - - - - - - - - -");
            row.address = QStringLiteral(" - - - -");
            continue;
        }
        const EntryAddress a = entryAddress(locos[size_t(n)]);
        row.used = true;
        row.address = a.digits();
        if (!listOpen) {
            row.description = QStringLiteral("No Item List Loaded");
            continue;
        }
        // An empty entry (both address bytes 0) holds no locomotive: no list row answers to it, not even a
        // blank item at address 0.
        const bool empty = !a.isLong && a.address == 0;
        const auto found = lookup && !empty ? lookup(a.searchKey(), a.isLong) : std::nullopt;
        row.description = found.value_or(QStringLiteral("Item not found in Loaded Item List"));
    }
    return rows;
}

int rotate(std::array<QString, 6> &locos, int depth, int position, bool up)
{
    const int d = std::clamp(depth, 0, 6);
    if (position < 0 || position >= d || d < 2)
        return position;
    const auto first = locos.begin(), last = locos.begin() + d;
    if (up) {
        std::rotate(first, first + 1, last);
        return position == 0 ? d - 1 : position - 1;
    }
    std::rotate(first, last - 1, last);
    return position == d - 1 ? 0 : position + 1;
}

QString activeAddressText(const QString &prAddr, const QString &exAddr)
{
    if (!usesLongAddress(prAddr))
        return QStringLiteral("0") + prAddr.mid(1);
    return exAddr.mid(1);
}

bool usesLongAddress(const QString &prAddr) { return !prAddr.startsWith(u'>'); }

QString allocationEntry(const EntryItem &item, bool longAddress, bool twinOwnCab)
{
    int address = 0;
    if (longAddress) {
        // A long address always carries its two marker bits, so that the cab reads it as long.
        address = (item.cv17 | 0xC0) * 256 + item.cv18;
    } else {
        address = item.type == QLatin1String("Consist") ? (item.cv19 & 0x7F) : item.cv1;
    }
    const int mode = (twinOwnCab ? 0 : 8) + (item.forward ? 4 : 0) + (item.speedSteps == 128 ? 2 : 0);
    const int f1 = (item.functionsLow & 0x0F) + (item.headlight ? 0x10 : 0);
    const int f2 = item.functionsLow >> 4;
    const int consist = item.type == QLatin1String("Multiple") ? (item.cv19 & 0x7F) : 0;
    QString e = QStringLiteral("00") + entryHex(address, 4) + entryHex(mode, 2) + entryHex(f1, 2) + entryHex(f2, 2) +
                entryHex(consist, 2);
    return e.leftJustified(36, QLatin1Char('0'));
}

QString emptyEntry() { return QString(6, QLatin1Char('0')) + QStringLiteral("0C") + QString(28, QLatin1Char('0')); }

CabPagePatch::Result stackPageText(int cab, const System &sys, const QByteArray &pageRead,
                                   const std::array<QString, 6> &locos, const QString &cabParams)
{
    NceCabData rec;
    rec.MemoryPage = pageRead;
    rec.Loco = locos;
    rec.CabParams = cabParams;
    return CabPagePatch::pageText(readRange(cab, sys).start, sys.usbMemory, rec);
}

Range writeRange(int cab, const System &sys)
{
    const std::uint32_t start = readRange(cab, sys).start;
    return {start, start + (sys.usbMemory ? 112u : 0xFFu)};
}

Controls controlsFor(const WindowState &st)
{
    Controls c;
    switch (st.stage) {
    case Stage::Waiting:
    case Stage::Reading:
    case Stage::Writing:
        break;
    case Stage::Choosing:
        c.grid = !st.deallocating;
        c.stack = true;
        c.cancel = true;
        c.ok = st.listed && (!st.deallocating || st.itemInStack);
        for (int n = 0; n < 6; ++n)
            c.positions[size_t(n)] = st.listed && !st.deallocating && n < st.depth;
        c.moves = st.listed && !st.deallocating && st.movable;
        break;
    case Stage::Placed:
        c.stack = true;
        c.ok = true;
        c.cancel = true;
        break;
    case Stage::Written:
    case Stage::Failed:
        c.stack = true;
        c.cancel = true;
        break;
    }
    return c;
}

bool leavesStack(const QString &oldEntry, const std::array<QString, 6> &locos, int depth, int position)
{
    const EntryAddress gone = entryAddress(oldEntry);
    if (!gone.isLong && gone.address == 0)
        return false;
    const int d = std::clamp(depth, 0, 6);
    for (int n = 0; n < d; ++n) {
        if (n == position)
            continue;
        const EntryAddress other = entryAddress(locos[size_t(n)]);
        if (other.isLong == gone.isLong && other.address == gone.address)
            return false;
    }
    return true;
}

} // namespace caballoc
