/*
 * Converts between allocation file bytes and per-address input words, and checks a working set for
 * duplicates. parseAllocation walks from one :A mark to the next, checking each record's fixed
 * layout and numbers; the first bad field ends the parse with no records returned.
 * encodeAllocation writes the same layout back, and findDuplicate scans the same tables
 * encodeAllocation takes.
 */
#include "aiu/AllocationFile.h"

#include <QLocale>

namespace aiu {

namespace {

const QByteArray kHeader = QByteArrayLiteral(">Morvane-AIU");
// With 14 inputs this is 158 bytes: the 6-byte AIU line, thirteen 11-byte input lines and the 9
// bytes of the last line before its CR LF.
constexpr int kRecordSpan = 11 + 11 * (kInputs - 1) + 4; // from ":A" to the last value's last digit

// A fixed-width decimal field; nullopt when it holds anything but digits.
std::optional<int> number(const QByteArray &text, qsizetype at, int width)
{
    // Only unsigned digits pass; at width 4 the largest value is 9999. There is no bounds check
    // here: parseAllocation's length check before each record covers every read.
    int v = 0;
    for (int k = 0; k < width; ++k) {
        const char c = text.at(at + k);
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Pads on the left with zeros: 7 at width 2 gives 07; a wider value is kept whole.
QByteArray digits(int v, int width) { return QByteArray::number(v).rightJustified(width, '0'); }

} // namespace

ParseResult parseAllocation(const QByteArray &text)
{
    ParseResult r;
    // Returns a copy of r with the kind set and no value, so ok() is false.
    auto fail = [&r](AllocationError::Kind k) {
        r.error.kind = k;
        return r;
    };
    if (!text.startsWith(kHeader))
        return fail(AllocationError::Kind::Refused);
    ParsedAllocation out;
    // Input lines start with :T or :B, so the next :A found is the next record. Each record needs
    // p + 160 bytes: the 158-byte span plus the last line's CR LF.
    for (qsizetype p = text.indexOf(":A", 9); p >= 0; p = text.indexOf(":A", p + 2)) {
        // The AIU line and its fourteen input lines, each ended by CR LF: a bare CR or LF, or a line of another
        // length, would shift every field after it.
        if (p + kRecordSpan + 2 > text.size() || text.mid(p + 4, 2) != "\r\n")
            return fail(AllocationError::Kind::Refused);
        AllocationRecord rec;
        const auto addr = number(text, p + 2, 2);
        if (!addr)
            return fail(AllocationError::Kind::NotANumber);
        if (*addr >= kAddresses)
            return fail(AllocationError::Kind::OutOfRange);
        rec.address = *addr;
        // Each line names its input: the value goes to that input, whatever order the lines are in.
        std::array<bool, kInputs> seen{};
        for (int line = 0; line < kInputs; ++line) {
            // Input line k starts 11 bytes after the one before, the first at p + 6: colon, type
            // letter, two input digits, a space, four value digits, CR LF.
            const qsizetype at = p + 6 + 11 * line;
            const char type = text.at(at + 1);
            if (text.at(at) != ':' || (type != 'T' && type != 'B') || text.at(at + 4) != ' ' ||
                text.mid(at + 9, 2) != "\r\n")
                return fail(AllocationError::Kind::Refused);
            const auto input = number(text, at + 2, 2);
            if (!input)
                return fail(AllocationError::Kind::NotANumber);
            if (*input < 1 || *input > kInputs)
                return fail(AllocationError::Kind::OutOfRange);
            if (seen[size_t(*input - 1)])
                return fail(AllocationError::Kind::Refused);
            seen[size_t(*input - 1)] = true;
            const auto v = number(text, at + 5, 4);
            if (!v)
                return fail(AllocationError::Kind::NotANumber);
            qint16 &word = rec.words[size_t(*input - 1)];
            // Turnout values 0-2047 are plain and 3000-5047 linked; 2048-2999 and anything above
            // 5047 are refused.
            if (type == 'T') {
                if (!(*v <= 2047 || (*v >= 3000 && *v <= 5047)))
                    return fail(AllocationError::Kind::OutOfRange);
                word = qint16(*v);
            } else {
                if (*v > 2047)
                    return fail(AllocationError::Kind::OutOfRange);
                // A block keeps its number in the low bits with kind bit 0x2000 set, except 0,
                // which stays 0; an unused block input therefore reads back as an unused turnout
                // input.
                word = *v == 0 ? qint16(0) : qint16(*v | kBlockKind);
            }
        }
        // A repeated address gives a second record; how repeats combine is left to the reader of
        // the records.
        out.records.append(rec);
    }
    r.value = std::move(out);
    return r;
}

QByteArray encodeAllocation(const std::array<qint16, kAddresses> &allocated, const AllInputs &inputs)
{
    // Only addresses whose allocated entry is non-zero get a record, in ascending order. A block
    // word is written without its kind bit, so 0x2000 | 12 on input 3 becomes :B03 0012. The text
    // ends with an empty line.
    QByteArray out = kHeader + "\r\n";
    for (int a = 0; a < kAddresses; ++a) {
        if (allocated[size_t(a)] == 0)
            continue;
        out += ":A" + digits(a, 2) + "\r\n";
        for (int i = 0; i < kInputs; ++i) {
            const qint16 w = inputs[size_t(a)][size_t(i)];
            const bool block = isBlockWord(w);
            out += (block ? ":B" : ":T") + digits(i + 1, 2) + ' ' + digits(block ? (w & ~kBlockKind) : w, 4) + "\r\n";
        }
    }
    out += "\r\n";
    return out;
}

std::optional<Duplicate> findDuplicate(const std::array<qint16, kAddresses> &allocated, const AllInputs &inputs)
{
    // First user of each number: address * 16 + input + 1, 0 = none.
    std::array<int, 2048> plain{}, linked{}, blocks{};
    // Each table holds the first input that used a number, packed as address * 16 + input index +
    // 1 so 0 means unused: address 5, index 2 gives 83, decoded back as address 5, input 3.
    for (int a = 0; a < kAddresses; ++a) {
        if (allocated[size_t(a)] == 0)
            continue;
        for (int i = 0; i < kInputs; ++i) {
            const qint16 w = inputs[size_t(a)][size_t(i)];
            const int n = wordNumber(w);
            if (n == 0)
                continue;
            std::array<int, 2048> *table = nullptr;
            int index = n;
            // Plain turnouts, linked turnouts and blocks are counted apart, so turnout 12 and
            // block 12 never clash; a linked number is kept at n - 3000.
            if (isBlockWord(w)) {
                table = &blocks;
            } else if (n >= 3000) {
                table = &linked;
                index = n - 3000;
            } else {
                table = &plain;
            }
            if (index < 0 || index >= 2048)
                continue; // only a damaged file brings such a number; it cannot collide with a real one
            int &first = (*table)[size_t(index)];
            if (first == 0) {
                first = a * 16 + i + 1;
                continue;
            }
            // Only the first clash in address and input order is returned.
            Duplicate d;
            d.block = isBlockWord(w);
            d.number = n;
            d.firstAddress = (first - 1) / 16;
            d.firstInput = (first - 1) % 16 + 1;
            d.secondAddress = a;
            d.secondInput = i + 1;
            return d;
        }
    }
    return std::nullopt;
}

QString defaultFileName(const QDate &date)
{
    // The C locale keeps the month abbreviation in English whatever the system language.
    return QStringLiteral("AIU-Allocation-") + QLocale::c().toString(date, QStringLiteral("dd-MMM-yy")) +
           QStringLiteral(".abk");
}

} // namespace aiu
