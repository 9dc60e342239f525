#include "link/CabReport.h"

#include "link/CabItemRows.h"
#include "core/MorvaneState.h"

namespace {

constexpr int kControllerColumn = 5;
constexpr int kFlagsColumn = 2;

bool hexByte(const QString &text, int index, int &out)
{
    bool ok = false;
    out = text.mid(index * 2, 2).toInt(&ok, 16);
    return ok;
}

std::optional<CabRecord> decodeRecord(int cab, const QString &hex, bool twin)
{
    int b[16] = {};
    const int count = twin ? 16 : 6;
    for (int i = 0; i < count; ++i)
        if (!hexByte(hex, i, b[i]))
            return std::nullopt;
    CabRecord r;
    r.cab = cab;
    if (twin) {
        // The Twin always runs 128 steps; its direction is bit 7 of byte 15.
        b[3] = (b[15] & 0x80) ? (b[3] | 0x06) : ((b[3] & ~0x04) | 0x02);
        r.hex = hex.left(6) + QStringLiteral("%1").arg(b[3], 2, 16, QLatin1Char('0')).toUpper() + hex.mid(8);
    } else {
        r.hex = hex;
    }
    r.speed = b[0];
    r.longAddress = b[1] != 0;
    r.address = r.longAddress ? (b[1] & 0x3F) * 256 + b[2] : b[2];
    r.steps128 = b[3] & 0x02;
    r.forward = b[3] & 0x04;
    r.headlight = b[4] & 0x10;
    r.functionsLow = static_cast<quint8>((b[4] & 0x0F) | ((b[5] & 0x0F) << 4));
    return r;
}

QString cabTag(const char *prefix, int cab)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(cab, 2, 10, QLatin1Char('0'));
}

QString flagsColumn(const QString &flags) { return flags.left(3) + flags.mid(8, 1); }

QString withFirst(QString flags, QChar c)
{
    if (flags.isEmpty())
        flags = QStringLiteral("_");
    flags[0] = c;
    return flags;
}

int findRow(const CabRecord &r, const CabItemRows &rows)
{
    const QString key = r.addressKey();
    for (int row = 1; row <= rows.rowCount(); ++row)
        if (rows.rowText(row, r.addressColumn()) == key)
            return row;
    return 0;
}

void markRunning(const CabRecord &r, int row, CabItemRows &rows, bool twin)
{
    const int item = rows.rowItem(row);
    if (item < 0)
        return;
    rows.setRowText(row, kControllerColumn, cabTag("NC ", r.cab));
    rows.setItemController(item, r.cab + 32);
    const QString flags = withFirst(rows.itemFlags(item), QLatin1Char('A'));
    rows.setItemFlags(item, flags);
    if (!twin)
        rows.setRowText(row, kFlagsColumn, flagsColumn(flags));
    const int steps = twin ? 0 : (r.steps128 ? 128 : 28);
    rows.setItemRunState(item, r.speed, r.forward, steps, r.headlight, r.functionsLow);
    rows.setRowText(row, 6, (twin || r.steps128) ? QStringLiteral("128") : QStringLiteral(" 28"));
    rows.setRowText(row, 7, formatDirSpeed(r.forward, r.speed));
    rows.setRowText(row, 8, r.headlight ? QStringLiteral("L") : QStringLiteral("_"));
    rows.setRowText(row, 9, formatBitDigits(r.functionsLow));
}

} // namespace

QString CabRecord::addressKey() const
{
    return longAddress ? QStringLiteral(">%1").arg(address, 4, 10, QLatin1Char('0'))
                       : QStringLiteral(">%1").arg(address, 3, 10, QLatin1Char('0'));
}

std::optional<CabReport> CabReport::parse(const QString &text)
{
    bool ok = false;
    const int cab = text.left(2).toInt(&ok, 16);
    if (text.size() < 2 || !ok || cab < 0 || cab > 63)
        return std::nullopt;
    CabReport rep;
    rep.cab = cab;
    const QString data = text.mid(2);
    if (cab == 1 && data.size() == 64) {
        rep.twin = true;
        for (int c = 0; c < 2; ++c) {
            auto r = decodeRecord(c, data.mid(32 * c, 32), true);
            if (!r)
                return std::nullopt;
            rep.records.append(*r);
        }
        return rep;
    }
    if (data.size() != 12)
        return std::nullopt;
    auto r = decodeRecord(cab, data, false);
    if (!r)
        return std::nullopt;
    rep.records.append(*r);
    return rep;
}

QString formatDirSpeed(bool forward, int speed)
{
    const int shown = speed == 1 ? 0 : speed;
    return (forward ? QStringLiteral("F ") : QStringLiteral("R ")) +
           QStringLiteral("%1 ").arg(shown, 3, 10, QLatin1Char('0'));
}

QString formatBitDigits(quint8 bits)
{
    QString out;
    for (int n = 1; n <= 8; ++n)
        out += (bits & (1u << (n - 1))) ? QChar(QLatin1Char('0').unicode() + n) : QLatin1Char('_');
    return out;
}

void applyCabReport(const CabReport &report, CabItemRows &rows)
{
    for (const CabRecord &r : report.records) {
        rows.setCabRecord(r.cab, r.hex, r.active());
        if (!rows.listOpen())
            continue;
        if (report.twin) {
            if (const int row = r.empty() ? 0 : findRow(r, rows))
                markRunning(r, row, rows, true);
            continue;
        }
        // The row this cab ran before is marked as left; the first row with the cab's new loco is marked as run.
        const QString running = cabTag("NC ", r.cab);
        const QString key = r.addressKey();
        bool matched = false;
        for (int row = 1; row <= rows.rowCount(); ++row) {
            const int item = rows.rowItem(row);
            if (item < 0)
                continue;
            if (rows.rowText(row, kControllerColumn) == running) {
                rows.setRowText(row, kControllerColumn, cabTag("nc ", r.cab));
                const QString flags = withFirst(rows.itemFlags(item), QLatin1Char('C'));
                rows.setItemFlags(item, flags);
                rows.setRowText(row, kFlagsColumn, flagsColumn(flags));
            }
            if (!matched && !r.empty() && rows.rowText(row, r.addressColumn()) == key) {
                matched = true;
                markRunning(r, row, rows, false);
            }
        }
    }
}

void storeCabRecord(MorvaneState &state, int cab, const QString &loco0, bool active)
{
    if (cab < 0 || cab >= int(state.cabs().CabList.size()))
        return;
    clsNCECab &rec = state.cabsOwned().CabList[size_t(cab)];
    rec.setLoco(0, loco0);
    rec.setActive(active);
}
