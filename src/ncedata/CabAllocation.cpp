#include "ncedata/CabAllocation.h"

#include <algorithm>

namespace caballoc {

namespace {

int hexByte(const QString &text, int byteIndex)
{
    bool ok = false;
    const int v = text.mid(2 * byteIndex, 2).toInt(&ok, 16);
    return ok ? v : 0;
}

QString hex(int value, int digits) { return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper(); }

// Recall entries and the parameter block within a cab page, and how many bytes of each the page text carries.
constexpr int kSerialEntries[6] = {0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4};
constexpr int kUsbEntries[6] = {0x20, 0x2D, 0x88, 0x98, 0xA8, 0xB8};
constexpr int kSerialEntryBytes = 18, kUsbEntryBytes = 13;
constexpr int kSerialParams = 0x50, kUsbParams = 0x3A;
constexpr int kSerialParamBytes = 16, kUsbParamBytes = 6;

void writeBytes(QString &text, int firstByte, const QString &digits, int bytes)
{
    for (int k = 0; k < bytes && 2 * k + 1 < digits.size(); ++k)
        text.replace(pageTextIndex(firstByte + k), 2, digits.mid(2 * k, 2).toUpper());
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
    const int high = hexByte(entry, 1), low = hexByte(entry, 2);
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
        } else {
            const auto found = lookup ? lookup(a.searchKey(), a.isLong) : std::nullopt;
            row.description = found.value_or(QStringLiteral("Item not found in Loaded Item List"));
        }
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
    QString e = QStringLiteral("00") + hex(address, 4) + hex(mode, 2) + hex(f1, 2) + hex(f2, 2) + hex(consist, 2);
    return e.leftJustified(36, QLatin1Char('0'));
}

QString emptyEntry() { return QString(6, QLatin1Char('0')) + QStringLiteral("0C") + QString(28, QLatin1Char('0')); }

QString blankPageText()
{
    QString text;
    text.reserve(kPageTextLength);
    for (int k = 0; k < 16; ++k) {
        text += QStringLiteral("0x") + hex(k, 1) + QStringLiteral("0");
        for (int g = 0; g < 4; ++g)
            text += QStringLiteral("  00000000");
        text += QStringLiteral("\r\n");
    }
    text += QStringLiteral("\r\n");
    return text;
}

int pageTextIndex(int b) { return 46 * (b / 16) + 6 + 10 * ((b % 16) / 4) + 2 * (b % 4); }

QString cabPageText(int cab, const System &sys, const std::array<QString, 6> &locos, const QString &cabParams)
{
    QString text = blankPageText();
    const QString high = sys.usbMemory ? hex(sys.twinOwnCab(cab) ? 0 : cab, 2) : hex(0x88 + cab, 2);
    for (int k = 0; k < 16; ++k)
        text.replace(46 * k, 2, high);
    for (int n = 0; n < 6; ++n) {
        if (sys.usbMemory)
            writeBytes(text, kUsbEntries[n], locos[size_t(n)], kUsbEntryBytes);
        else
            writeBytes(text, kSerialEntries[n], locos[size_t(n)], kSerialEntryBytes);
    }
    if (sys.usbMemory)
        writeBytes(text, kUsbParams, cabParams, kUsbParamBytes);
    else
        writeBytes(text, kSerialParams, cabParams, kSerialParamBytes);
    return text;
}

Range writeRange(const QString &pageText, const System &sys)
{
    const std::uint32_t start = pageText.left(4).toUInt(nullptr, 16);
    return {start, start + (sys.usbMemory ? 112u : 0xFFu)};
}

} // namespace caballoc
