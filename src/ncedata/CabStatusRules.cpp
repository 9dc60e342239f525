/*
 * Turns cab records and the connected system into what the status window shows and sends, without
 * touching the window. Grid colours come from openingCell and shownCell, and selectedForm and
 * unselectedForm swap a light colour for its dark form and back. Recall entries and AIU inputs are
 * decoded from the hex text of a record's page. paramTransfer turns the six parameter boxes into
 * memory-write commands plus a copy of the record holding the written values, and takeWritten
 * copies those values into the live record one acknowledged command at a time.
 */
#include "ncedata/CabStatusRules.h"

#include "nce/CommandString.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"

#include <algorithm>

namespace cabstatus {

namespace {

// Byte k is read from characters 2k and 2k+1. A text too short for it, or a pair that is not hex,
// gives 0, so a missing byte reads as zero rather than failing.
int hexByte(const QString &hex, int k)
{
    bool ok = false;
    const int v = hex.mid(2 * k, 2).toInt(&ok, 16);
    return ok ? v : 0;
}

// Byte k of hex text replaced, where the text holds it.
void setHexByte(QString &hex, int k, int value)
{
    // A text shorter than byte k is left as it is. The value is cut to 8 bits and written as two
    // upper-case digits: 0x1A5 is written as "A5".
    if (hex.size() >= 2 * k + 2)
        hex.replace(2 * k, 2, QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
}

// Zero-padded decimal: digits(45, 3) gives "045".
QString digits(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Page offsets of the six recall entries and of the parameter block, and their sizes, by system kind.
std::uint32_t pageStart(int cab, const CabSystem &sys)
{
    // Serial stations keep each cab at serialCabPage. On a twin() system, cabs 0 and 1 both start
    // at offset 0, and every other USB cab uses usbCabPage.
    if (!sys.usbMemory)
        return nce::serialCabPage(cab);
    if (sys.twin() && cab <= 1)
        return 0;
    return nce::usbCabPage(cab);
}

} // namespace

CellLook openingCell(int address, const NceCabData &rec, const CabSystem &sys)
{
    // Addresses 0 and 1 are coloured by the system alone, whatever their records hold: light green
    // on a twin() system; elsewhere 0 is near-black with white text and 1 is light red.
    if (address <= 1) {
        if (sys.twin())
            return {colour::LightGreen, false};
        return address == 0 ? CellLook{colour::NearBlack, true} : CellLook{colour::LightRed, false};
    }
    // Order matters: an unscanned record stays white whatever else it holds, and not-detected is
    // tested before the cab type.
    if (!rec.Scanned)
        return {colour::White, false};
    if (!rec.Detected)
        return {colour::LightRed, false};
    if (rec.CabType == QLatin1String("c"))
        return {colour::Yellow, false};
    if (rec.CabType == QLatin1String("d"))
        return {colour::LightBlue, false};
    return {colour::LightGreen, false};
}

CellLook selectedForm(const CellLook &cell)
{
    // Only the three light colours have dark forms. White, yellow and near-black cells come back
    // unchanged, so selecting a USB interface or an unscanned address keeps its look.
    // unselectedForm undoes exactly these three.
    switch (cell.back) {
    case colour::LightRed:
        return {colour::DarkRed, true};
    case colour::LightGreen:
        return {colour::DarkGreen, true};
    case colour::LightBlue:
        return {colour::DarkBlue, true};
    default:
        return cell;
    }
}

CellLook unselectedForm(const CellLook &cell)
{
    switch (cell.back) {
    case colour::DarkRed:
        return {colour::LightRed, false};
    case colour::DarkGreen:
        return {colour::LightGreen, false};
    case colour::DarkBlue:
        return {colour::LightBlue, false};
    default:
        return cell;
    }
}

std::optional<CellLook> shownCell(const NceCabData &rec)
{
    // Unlike openingCell, this gives a scanned record its dark form directly and never looks at
    // the address, so addresses 0 and 1 follow their records here.
    if (!rec.Scanned)
        return std::nullopt;
    if (!rec.Detected)
        return CellLook{colour::DarkRed, true};
    if (rec.CabType == QLatin1String("c"))
        return CellLook{colour::Yellow, false};
    if (rec.CabType == QLatin1String("d"))
        return CellLook{colour::DarkBlue, true};
    return CellLook{colour::DarkGreen, true};
}

bool selectable(int address, const CabSystem &sys)
{
    // Only 0 to 63 are taken; USB-memory systems stop at 10, and 0 is taken only when systemType
    // is 3.
    if (address < 0 || address > 63)
        return false;
    if (sys.usbMemory && address > 10)
        return false;
    return !(address == 0 && sys.systemType != 3);
}

// An address that cannot be picked falls back to 2: address 12 on a USB-memory system gives 2.
int usableAddress(int address, const CabSystem &sys) { return selectable(address, sys) ? address : 2; }

QString typeText(const QString &cabType, int address, const CabSystem &sys)
{
    if (cabType == QLatin1String("a"))
        return address == 2 && sys.systemType == 1 ? QStringLiteral("PowerCab") : QStringLiteral("ProCab");
    if (cabType == QLatin1String("b"))
        return QStringLiteral("Cab 04/06");
    if (cabType == QLatin1String("c"))
        return QStringLiteral("USB Interface");
    if (cabType == QLatin1String("d"))
        return QStringLiteral("Aux I/P Unit");
    // The letter counts up from the address: 0 gives "DCC Twin A" and 1 gives "DCC Twin B". The
    // clamp keeps the letter between A and Z.
    if (cabType == QLatin1String("t"))
        return QStringLiteral("DCC Twin ") + QChar(u'A' + std::clamp(address, 0, 25));
    return QStringLiteral("Undefined");
}

bool isCabView(const QString &cabType) { return cabType != QLatin1String("c") && cabType != QLatin1String("d"); }

RecallRow recallRow(const QString &entry)
{
    // An entry holds six bytes in this order: speed, address high, address low, direction, then
    // two function bytes.
    const int speed = hexByte(entry, 0), high = hexByte(entry, 1), low = hexByte(entry, 2);
    const int direction = hexByte(entry, 3), fn1 = hexByte(entry, 4), fn2 = hexByte(entry, 5);
    RecallRow row;
    // Bit 0x04 of the direction byte means forward: direction 0x0C with speed 45 gives "F 045".
    row.speed = ((direction & 0x04) ? QStringLiteral("F ") : QStringLiteral("R ")) + digits(speed, 3);
    row.longAddress = high != 0;
    // Any nonzero high byte marks a long address, and its top two bits are dropped. High 0xC1 with
    // low 0x2C gives 1*256+44 = 300, shown as "0300" with key ">0300". High 0 with low 3 gives
    // "0003" with key ">003".
    const int address = row.longAddress ? (high & 0x3F) * 256 + low : low;
    row.address = digits(address, 4);
    // An empty entry (both address bytes 0) holds no locomotive: no list row may match it.
    if (high != 0 || low != 0)
        row.key = QLatin1Char('>') + digits(address, row.longAddress ? 4 : 3);
    // Nine marks, '_' when off. Position 0 is 'L' for bit 0x10 of the first function byte,
    // positions 1-4 show '1'-'4' for its bits 0-3, and positions 5-8 show '5'-'8' for bits 0-3 of
    // the second byte: bytes 0x19 and 0x02 give "L1__4_6__".
    QString f(9, QLatin1Char('_'));
    if (fn1 & 0x10)
        f[0] = QLatin1Char('L');
    for (int k = 0; k < 4; ++k) {
        if (fn1 & (1 << k))
            f[1 + k] = QChar(u'1' + k);
        if (fn2 & (1 << k))
            f[5 + k] = QChar(u'5' + k);
    }
    row.functions = f;
    return row;
}

AiuRow aiuRow(int allocation, bool stateBit)
{
    AiuRow row;
    // Bit 0x2000 marks a block input, numbered by the low 11 bits. Any other value is a turnout
    // numbered by the whole allocation.
    if (allocation & 0x2000) {
        row.type = QLatin1Char('B');
        row.block = allocation & 0x7FF;
        row.number = digits(row.block, 4);
        row.state = stateBit ? QLatin1Char('E') : QLatin1Char('O');
        row.stateColour = stateBit ? colour::LightBlue : colour::Yellow;
        return row;
    }
    row.type = QLatin1Char('T');
    row.number = digits(allocation, 4);
    row.state = stateBit ? QLatin1Char('N') : QLatin1Char('R');
    row.stateColour = stateBit ? colour::LightGreen : colour::LightRed;
    // Turnout numbers up to 3000 name an output. Above that, the number less 3000 picks a link, so
    // 3005 gives link 5.
    if (allocation <= 3000)
        row.output = allocation;
    else
        row.link = allocation - 3000;
    return row;
}

int aiuStateWord(const QString &entry1)
{
    bool ok = false;
    // Characters 20 to 23 (counting from 0) hold four hex digits. An entry that is too short or
    // not hex gives 0.
    const int v = entry1.mid(20, 4).toInt(&ok, 16);
    return ok ? v : 0;
}

// ---- cab parameters ----------------------------------------------------------------------------------------

int paramDigits(int box) { return box == 3 || box == 4 ? 3 : 2; }

int paramLimit(int box)
{
    // Box 0 goes up to 6, boxes 3 and 4 up to 255, and boxes 1, 2 and 5 up to 15.
    switch (box) {
    case 0:
        return 6;
    case 3:
    case 4:
        return 255;
    default:
        return 15;
    }
}

QString paramMessage(int box)
{
    QString first, second;
    switch (box) {
    case 0:
        first = QStringLiteral("Recall Depth must be   ");
        second = QStringLiteral("  between 00 and 06");
        break;
    case 1:
    case 2:
        first = QStringLiteral("Function Number must be   ");
        second = QStringLiteral("  between 01 and 15");
        break;
    case 3:
    case 4:
        first = QStringLiteral("Channel Number must be   ");
        second = QStringLiteral("  between 001 and 255");
        break;
    default:
        first = QStringLiteral("Analog Bias Value must be   ");
        second = QStringLiteral("  between 01 and 15");
        break;
    }
    return first + QStringLiteral("\r\n\r\n") + second;
}

QString paramText(int box, int value) { return digits(value, paramDigits(box)); }

int recordParam(int box, const NceCabData &rec)
{
    switch (box) {
    case 0:
        return rec.RecallDepth;
    case 1:
        // Boxes 1 and 2 share one byte: box 1 is the high nibble and box 2 the low, so 0x3A gives
        // 3 and 10.
        return rec.BellHornFunction >> 4;
    case 2:
        return rec.BellHornFunction & 0x0F;
    case 3:
        return rec.AnalogHorn;
    case 4:
        return rec.AnalogAux;
    default:
        return rec.AnalogBias;
    }
}

QString keepRightmost(int box, const QString &text)
{
    const int n = paramDigits(box);
    // Box 0 keeps two characters, so "123" becomes "23". A text no longer than the box is returned
    // as it is.
    return text.size() > n ? text.right(n) : text;
}

std::optional<int> paramValue(int box, const QString &text)
{
    // An empty box counts as 0. Any character but a digit, a sign included, rejects the text. Only
    // the upper limit is checked here.
    if (text.isEmpty())
        return 0;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int v = text.toInt();
    if (v > paramLimit(box))
        return std::nullopt;
    return v;
}

ParamTransfer paramTransfer(const CabSystem &sys, int cab, const NceCabData &rec, const std::array<int, kParams> &boxes,
                            const std::array<bool, kParams> &changed, bool anyChanged)
{
    ParamTransfer t;
    t.record = rec;
    // With nothing marked changed, the transfer holds no commands and the record as it was.
    if (!anyChanged)
        return t;
    auto cmd = [](std::initializer_list<std::uint8_t> bytes) { return nce::commandString(0x01, bytes); };
    // On USB systems every box but 2 is written whenever anything changed, whatever `changed`
    // holds. One command sets the pointer to offset 0x3C of the cab, then four writes follow at
    // the pointer.
    if (sys.usbMemory) {
        const auto b = [](int v) { return static_cast<std::uint8_t>(v); };
        // The cab byte keeps the depth minus 1 in three bits: a depth of 0 is written as the lowest, 1.
        const int depth = std::max(boxes[0], 1);
        // The byte at 0x3C (index 2 of the block kept from 0x3A) keeps its bit 0x80, takes depth-1
        // in bits 4-6 and box 1 in bits 0-3. An old byte of 0x80, depth 4 and box 1 = 5 give
        // 0x80|0x30|0x05 = 0xB5.
        const int v = (hexByte(rec.CabParams, 0x3C - 0x3A) & 0x80) | ((depth - 1) << 4) | (boxes[1] & 0x0F);
        t.commands << cmd({nce::byte(nce::Op::SetMemPointer), b(cab), 0x3C})
                   << cmd({nce::byte(nce::Op::WriteMemAtPointer), b(v)})
                   << cmd({nce::byte(nce::Op::WriteMemAtPointer), b(boxes[3])})
                   << cmd({nce::byte(nce::Op::WriteMemAtPointer), b(boxes[4])})
                   << cmd({nce::byte(nce::Op::WriteMemAtPointer), b(boxes[5])});
        // The record's block takes the four values at 0x3C to 0x3F, in the order the pointer
        // writes are sent.
        int offset = 0x3C;
        for (int value : {v, boxes[3], boxes[4], boxes[5]})
            setHexByte(t.record.CabParams, offset++ - 0x3A, value);
        t.record.RecallDepth = depth;
        t.record.BellHornFunction = static_cast<std::uint8_t>(boxes[1] << 4);
        t.record.AnalogHorn = b(boxes[3]);
        t.record.AnalogAux = b(boxes[4]);
        t.record.AnalogBias = b(boxes[5]);
        t.written = {true, true, false, true, true, true};
        // One entry per command: the pointer command writes no box, the first write carries boxes
        // 0 and 1, and the next three carry boxes 3, 4 and 5.
        t.commandBoxes = {{}, {0, 1}, {3}, {4}, {5}};
        return t;
    }
    // Serial writes name the page by its high byte and the offset inside it. Only boxes marked
    // changed are sent, each group as its own command.
    const std::uint8_t high = static_cast<std::uint8_t>(nce::serialCabPage(cab) >> 8);
    auto write = [&](std::uint8_t offset, int value) {
        t.commands << cmd({nce::byte(nce::Op::WriteMem1), high, offset, static_cast<std::uint8_t>(value)});
        // The record's copy of the block follows what the cab now holds, so that a later page write (a
        // deallocation) carries the new values rather than those read before.
        setHexByte(t.record.CabParams, offset - 0x50, value);
    };
    if (changed[0]) {
        // Only the low three bits at 0x5D hold the depth; the upper five bits are carried over
        // from the byte as last read.
        const int v = (hexByte(rec.CabParams, 0x5D - 0x50) & 0xF8) | (boxes[0] & 0x07);
        write(0x5D, v);
        t.record.RecallDepth = v & 7;
        t.written[0] = true;
        t.commandBoxes << QList<int>{0};
    }
    if (changed[1] || changed[2]) {
        // Boxes 1 and 2 go out together in one byte even if only one of them changed: 3 and 10
        // give 0x3A.
        const int v = boxes[1] * 16 + boxes[2];
        write(0x5C, v);
        t.record.BellHornFunction = static_cast<std::uint8_t>(v);
        t.written[1] = t.written[2] = true;
        t.commandBoxes << QList<int>{1, 2};
    }
    if (changed[3]) {
        write(0x57, boxes[3]);
        t.record.AnalogHorn = static_cast<std::uint8_t>(boxes[3]);
        t.written[3] = true;
        t.commandBoxes << QList<int>{3};
    }
    if (changed[4]) {
        write(0x56, boxes[4]);
        t.record.AnalogAux = static_cast<std::uint8_t>(boxes[4]);
        t.written[4] = true;
        t.commandBoxes << QList<int>{4};
    }
    if (changed[5]) {
        write(0x55, boxes[5]);
        t.record.AnalogBias = static_cast<std::uint8_t>(boxes[5]);
        t.written[5] = true;
        t.commandBoxes << QList<int>{5};
    }
    return t;
}

void takeWritten(const CabSystem &sys, const ParamTransfer &t, int command, NceCabData &rec)
{
    // A command number outside the list is ignored. The USB pointer command has an empty box list,
    // so it takes nothing.
    if (command < 0 || command >= t.commandBoxes.size())
        return;
    // The parameter block as the record keeps it: from 0x3A on the USB systems, from 0x50 on the PowerPro.
    const int base = sys.usbMemory ? 0x3A : 0x50;
    // Copies one block byte from the transfer's record into rec. rec's stored page then changes
    // only by values the station acknowledged.
    auto takeByte = [&](int offset) {
        setHexByte(rec.CabParams, offset - base, hexByte(t.record.CabParams, offset - base));
    };
    // On USB systems, boxes 0 and 1 both map to the byte at 0x3C, so a command carrying both
    // copies that byte twice.
    for (int k : t.commandBoxes.at(command)) {
        switch (k) {
        case 0:
            rec.RecallDepth = t.record.RecallDepth;
            takeByte(sys.usbMemory ? 0x3C : 0x5D);
            break;
        case 1:
        case 2:
            rec.BellHornFunction = t.record.BellHornFunction;
            takeByte(sys.usbMemory ? 0x3C : 0x5C);
            break;
        case 3:
            rec.AnalogHorn = t.record.AnalogHorn;
            takeByte(sys.usbMemory ? 0x3D : 0x57);
            break;
        case 4:
            rec.AnalogAux = t.record.AnalogAux;
            takeByte(sys.usbMemory ? 0x3E : 0x56);
            break;
        case 5:
            rec.AnalogBias = t.record.AnalogBias;
            takeByte(sys.usbMemory ? 0x3F : 0x55);
            break;
        default:
            break;
        }
    }
}

// ---- refresh and deallocation ------------------------------------------------------------------------------

PageRange refreshRange(int cab, const CabSystem &sys)
{
    // A refresh reads 256 bytes from the page start, with the end included.
    const std::uint32_t start = pageStart(cab, sys);
    return {start, start + 0xFF};
}

QString emptyRecallEntry(int cab, const CabSystem &sys)
{
    // 36 zeros, that is 18 bytes, with the direction byte set: "04" for cabs 0 and 1 of a twin()
    // system, "0C" elsewhere. Both values have bit 0x04, so recallRow shows an emptied row as "F
    // 000" with no key.
    QString e(36, QLatin1Char('0'));
    e.replace(6, 2, sys.twin() && cab <= 1 ? QStringLiteral("04") : QStringLiteral("0C"));
    return e;
}

PageRange deallocRange(int cab, const CabSystem &sys)
{
    const std::uint32_t start = pageStart(cab, sys);
    // USB systems write 113 bytes (start to start+112), and serial ones write the whole 256-byte
    // page.
    return {start, start + (sys.usbMemory ? 112u : 0xFFu)};
}

} // namespace cabstatus
