#include "link/AiuReport.h"
#include "core/MorvaneState.h"
#include "core/state/CabTables.h"
#include "core/state/TransferFlags.h"

#include "link/AiuLayout.h"

namespace {

constexpr int kAius = 64;
constexpr int kInputs = 14;
constexpr int kBlocks = 2048;
constexpr int kTurnouts = 2048;
constexpr int kLinkBase = 3000;
constexpr quint16 kBlockFlag = 0x2000;
constexpr quint16 kOccupied = 0x800;

bool parseHex(const QString &s, quint16 &out)
{
    bool ok = false;
    const uint v = s.toUInt(&ok, 16);
    out = static_cast<quint16>(v);
    return ok && v <= 0xFFFF;
}

// Sets the two position bits (normal, taken-over), the disagreement bit and consumes the take-over bit, for
// either word 0 of a turnout (bits 9, 8, 10, 11) or its link word (bits 12, 11, 13, 14).
quint16 applyPosition(quint16 w, bool normal, quint16 posBit, quint16 setBit, quint16 diffBit, quint16 takeBit)
{
    if (normal) {
        if (w & takeBit)
            w = static_cast<quint16>((w & ~takeBit) | setBit | posBit);
        else
            w |= posBit;
    } else {
        if (w & takeBit)
            w = static_cast<quint16>(w & ~(setBit | posBit | diffBit | takeBit));
        else
            w = static_cast<quint16>(w & ~posBit);
    }
    if (bool(w & setBit) != bool(w & posBit))
        w |= diffBit;
    else
        w = static_cast<quint16>(w & ~diffBit);
    return w;
}

} // namespace

std::optional<AiuReport> AiuReport::parse(const QString &text)
{
    if (text.size() != 10)
        return std::nullopt;
    quint16 aiu = 0;
    AiuReport r;
    if (!parseHex(text.left(2), aiu) || !parseHex(text.mid(2, 4), r.word) || !parseHex(text.mid(6, 4), r.changed))
        return std::nullopt;
    r.aiu = aiu;
    return r;
}

AiuReportEffects applyAiuReport(const AiuReport &report, AiuLayout &layout)
{
    AiuReportEffects fx;
    const int a = report.aiu;
    if (a <= 0 || a >= kAius)
        return fx;

    // The AIU's record keeps its last input word; its first report after the record was made applies every input.
    QString rec = layout.aiuRecord(a);
    if (rec.size() < 28)
        rec = rec.leftJustified(28, QLatin1Char('0'));
    rec.replace(20, 4, QStringLiteral("%1").arg(report.word, 4, 16, QLatin1Char('0')).toUpper());
    quint16 changed = report.changed;
    if (rec.mid(26, 2) != QLatin1String("FF")) {
        rec.replace(26, 2, QStringLiteral("FF"));
        changed = 0x3FFF;
    }
    layout.setAiuRecord(a, rec);

    for (int e = 0; e < kInputs; ++e) {
        const quint16 f = static_cast<quint16>(1u << e);
        if (!(changed & f))
            continue;
        const quint16 w = layout.allocation(a, e);
        if (w == 0)
            continue;
        const bool set = report.word & f;
        if (w & kBlockFlag) {
            const int b = w & 0x7FF;
            if (b == 0 || b >= kBlocks)
                continue;
            const quint16 bw = layout.blockWord(b);
            layout.setInputState(a, e, set ? QLatin1Char('E') : QLatin1Char('O'));
            layout.setBlockWord(b, set ? static_cast<quint16>(bw & ~kOccupied) : static_cast<quint16>(bw | kOccupied));
            fx.blocks.append(b);
            continue;
        }
        int n = w & 0x1FFF;
        const bool linked = n > kLinkBase;
        if (linked)
            n -= kLinkBase;
        if (n <= 0 || n >= kTurnouts)
            continue;
        layout.setInputState(a, e, set ? QLatin1Char('N') : QLatin1Char('R'));
        fx.turnouts.append(n);
        if (linked) {
            layout.setTurnoutWord(n, 4, applyPosition(layout.turnoutWord(n, 4), set, 0x1000, 0x800, 0x2000, 0x4000));
            continue;
        }
        layout.setTurnoutWord(n, 0, applyPosition(layout.turnoutWord(n, 0), set, 0x200, 0x100, 0x400, 0x800));
        layout.setTurnoutNormal(n, set);
        const int owner = layout.turnoutWord(n, 1);
        if (owner > 0 && layout.itemExists(owner - 1)) {
            const int i = owner - 1;
            const int o = layout.turnoutWord(n, 0) & 7;
            const quint8 m = static_cast<quint8>(1u << o);
            QString outputs = layout.itemOutputsText(i);
            const QString old = outputs;
            if (outputs.size() < 8)
                outputs = outputs.leftJustified(8, QLatin1Char('_'));
            quint8 bits = layout.itemFunctionsLow(i);
            if (set) {
                bits |= m;
                outputs[o] = QLatin1Char('0');
            } else {
                bits = static_cast<quint8>(bits & ~m);
                outputs[o] = QChar(QLatin1Char('1').unicode() + o);
            }
            layout.setItemFunctionsLow(i, bits);
            layout.setItemOutputsText(i, outputs);
            if (outputs != old)
                layout.markAccessoryStatusChanged();
        }
        fx.sensed.append({n, set ? QLatin1Char('N') : QLatin1Char('R')});
    }
    return fx;
}

void clearAiuReportMarks(MorvaneState &state)
{
    CabTables &cabs = state.cabsOwned();
    const TransferFlags &found = state.transfers();
    for (int i = 0; i < found.iNumDetAIUs && i < int(found.DetAIUList.size()); ++i) {
        clsNCECab &record = cabs.CabList[size_t(found.DetAIUList[size_t(i)] & 63)];
        QString text = record.Loco(1);
        if (text.size() >= 28) {
            text.replace(26, 2, QStringLiteral("00"));
            record.setLoco(1, text);
        }
    }
}
