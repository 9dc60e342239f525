/*
 * Turns memory bytes into backup text and reads such text back into bytes. Writing goes through
 * line(), which lays out one line of a form, and buildLines(), which steps the address by the
 * form's bytes per line and takes two hex digits per byte from the data. Reading starts with
 * splitLines() and the position-by-position check of parseLine(). parseLines() adds the rule that
 * addresses follow on without gaps, and checkRestore(), checkCombo() and cabPage() build on these
 * for a restore range, a combined backup and one 256-byte cab page. Each reader refuses the whole
 * text at its first bad line and keeps no part of it.
 */
#include "transfer/BackupText.h"

#include "nce/MemoryMap.h"

namespace backup {

namespace {

// Four uppercase hex digits with leading zeros, so 0x220 gives "0220"; the width is only a
// minimum, so a larger value keeps all of its digits.
QString hex4(std::uint32_t a) { return QStringLiteral("%1").arg(a, 4, 16, QLatin1Char('0')).toUpper(); }

// Either case is accepted; an empty view gives false, so no caller can take an empty field for a
// number.
bool isHex(QStringView s)
{
    for (QChar c : s) {
        const char16_t l = c.unicode();
        if (!((l >= u'0' && l <= u'9') || (l >= u'A' && l <= u'F') || (l >= u'a' && l <= u'f')))
            return false;
    }
    return !s.isEmpty();
}

bool isUsb(nce::SystemKind systemType) { return nce::isUsbSystem(systemType); }

} // namespace

// Count is kept to 1..8 so the value always fits in 32 bits, and the view must hold exactly that
// many digits.
std::optional<std::uint32_t> hexNumber(QStringView digits, int count)
{
    if (count <= 0 || count > 8 || digits.size() != count || !isHex(digits))
        return std::nullopt;
    std::uint32_t v = 0;
    for (QChar c : digits) {
        const char16_t l = c.unicode();
        // Or-ing with 0x20 folds an uppercase letter to lowercase before its value is taken, so
        // "1A" with count 2 gives 1 × 16 + 10 = 26.
        v = v * 16 + std::uint32_t(l <= u'9' ? l - u'0' : (l | 0x20) - u'a' + 10);
    }
    return v;
}

// Plain lines also carry 16 bytes, as four groups of eight digits.
int bytesPerLine(BackupLineForm form) { return form == BackupLineForm::Line20 ? 20 : 16; }

// Each length is the layout plus two for CR LF: Line16 is 1 + 4 + 8 × 5 + 2 = 47, System 1 + 4 +
// 16 × 3 + 2 = 55, Line20 1 + 4 + 10 × 5 + 2 = 57, Plain 4 + 4 × 10 + 2 = 46. parseLine strips the
// two again to get the exact line size.
int lineLength(BackupLineForm form)
{
    switch (form) {
    case BackupLineForm::Line16:
        return 47;
    case BackupLineForm::System:
        return 55;
    case BackupLineForm::Line20:
        return 57;
    case BackupLineForm::Plain:
        return 46;
    }
    // A value outside the four forms gives 0.
    return 0;
}

QString line(BackupLineForm form, std::uint32_t address, const QString &hexDigits)
{
    QString out;
    out.reserve(lineLength(form));
    // Uppercasing makes the written text read the same whatever case the data arrive in.
    const QString d = hexDigits.toUpper();
    switch (form) {
    case BackupLineForm::Line16:
    case BackupLineForm::Line20:
        out = QLatin1Char(':') + hex4(address);
        // Only whole groups are written: leftover digits that do not fill a group are dropped, so
        // 30 digits in Line16 give seven groups.
        for (int k = 0; k + 4 <= d.size(); k += 4)
            out += QLatin1Char(' ') + d.mid(k, 4);
        break;
    case BackupLineForm::System:
        out = QLatin1Char(':') + hex4(address);
        for (int k = 0; k + 2 <= d.size(); k += 2)
            out += QLatin1Char(' ') + d.mid(k, 2);
        break;
    case BackupLineForm::Plain:
        out = hex4(address);
        for (int k = 0; k + 8 <= d.size(); k += 8)
            out += QStringLiteral("  ") + d.mid(k, 8);
        break;
    }
    out += QLatin1String(kCrLf);
    return out;
}

QString buildLines(BackupLineForm form, std::uint32_t start, std::uint32_t end, std::uint32_t top,
                   const QString &rawHex, QByteArray *raw)
{
    const int n = bytesPerLine(form);
    QString text;
    qsizetype pos = 0;
    // The address stops at the first value above end or at top. Line16 from 0x0D00 to 0x0D7F gives
    // eight lines, 0x0D00 to 0x0D70, and needs 256 digits; with only 250 digits the eighth line is
    // left out.
    for (std::uint32_t a = start; a <= end && a != top && a < top; a += static_cast<std::uint32_t>(n)) {
        if (pos + 2 * n > rawHex.size())
            break;
        const QString digits = rawHex.mid(pos, 2 * n);
        text += line(form, a, digits);
        // raw gets exactly the bytes of the lines written, so a short data run leaves raw and the
        // text equally short.
        if (raw)
            raw->append(QByteArray::fromHex(digits.toLatin1()));
        pos += 2 * n;
    }
    return text;
}

QList<std::uint32_t> comboAddresses(nce::SystemKind systemType)
{
    QList<std::uint32_t> a;
    const std::uint32_t status =
        systemType == nce::SystemKind::PowerCab ? nce::mem::kPowerCabSetup : nce::mem::kSmallSetup;
    a << status << status + 0x10;
    if (systemType == nce::SystemKind::DccTwin)
        for (std::uint32_t x = 0x70; x <= 0xD0; x += 0x10)
            a << x;
    for (std::uint32_t c = 2; c <= 7; ++c)
        for (std::uint32_t off : {0x20u, 0x30u, 0x78u, 0x88u, 0x98u, 0xA8u, 0xB8u})
            a << c * 256 + off;
    for (std::uint32_t x = 0x0D00; x <= 0x0D70; x += 0x10)
        a << x;
    for (std::uint32_t x = 0x0E00; x <= 0x0EF0; x += 0x10)
        a << x;
    return a;
}

// 47 characters for each Line16 line plus 2 for the blank line that ends the file, so 68 lines
// give 68 × 47 + 2 = 3198.
int comboLength(nce::SystemKind systemType) { return static_cast<int>(comboAddresses(systemType).size()) * 47 + 2; }

namespace {

// Splits the text into lines at CR LF; a final empty line (the file end) and nothing else may follow.
std::optional<QStringList> splitLines(const QString &text, QString *error)
{
    // Only CR LF splits: a text with bare LF line ends stays one long line, which parseLine
    // refuses as a layout fault. Every trailing empty line is dropped, but an empty line inside
    // the text stays and fails its own parse.
    QStringList lines = text.split(QLatin1String(kCrLf));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        *error = QStringLiteral("Backup File is Empty");
        return std::nullopt;
    }
    return lines;
}

// What is wrong with a line, and at which column (from 1).
struct LineFault {
    enum Kind { Layout, Hex } kind = Layout;
    int column = 0;
};

// Parses one line of the form strictly; the hex digits of its data on success, else where it goes wrong.
std::optional<QString> parseLine(const QString &l, BackupLineForm form, std::uint32_t *address,
                                 LineFault *fault = nullptr)
{
    const bool colon = form != BackupLineForm::Plain;
    const int length = lineLength(form) - 2;
    const int group = form == BackupLineForm::System ? 2 : form == BackupLineForm::Plain ? 8 : 4;
    const int sep = form == BackupLineForm::Plain ? 2 : 1;
    // Without a colon the address digits start at column 0 and the data at 4. Each group takes sep
    // + group characters: 5 for Line16 and Line20, 3 for System, 10 for Plain.
    const int dataFrom = colon ? 5 : 4;
    auto fail = [fault](LineFault::Kind kind, qsizetype at) -> std::optional<QString> {
        if (fault)
            *fault = LineFault{kind, int(at) + 1};
        return std::nullopt;
    };
    // Every character in its place: the colon, the address digits, then the blanks and digits of each group.
    for (qsizetype i = 0; i < std::min<qsizetype>(l.size(), length); ++i) {
        const QChar c = l.at(i);
        if (colon && i == 0) {
            if (c != QLatin1Char(':'))
                return fail(LineFault::Layout, i);
        } else if (i < dataFrom) {
            if (!isHex(QString(c)))
                return fail(LineFault::Hex, i);
        } else if ((i - dataFrom) % (sep + group) < sep) {
            if (c != QLatin1Char(' '))
                return fail(LineFault::Layout, i);
        } else if (!isHex(QString(c))) {
            return fail(LineFault::Hex, i);
        }
    }
    // Characters are checked before the length, so a bad character is reported ahead of a wrong
    // size. A short line is reported at the column just past its end (a 44-character Line16 line
    // at column 45), a long one at the column after the allowed length.
    if (l.size() != length)
        return fail(LineFault::Layout, std::min<qsizetype>(l.size(), length));
    *address = l.mid(colon ? 1 : 0, 4).toUInt(nullptr, 16);
    QString digits;
    // One group follows each separator, so a Line16 line yields eight groups of four, 32 digits.
    for (qsizetype k = dataFrom; k < l.size(); k += sep + group)
        digits += l.mid(k + sep, group);
    return digits.toUpper();
}

// The refusal of a text whose line `index` (from 0) is damaged or out of place.
QString lineError(const LineFault &fault, qsizetype index)
{
    const QString where = QStringLiteral(" - Line %1, Column %2").arg(index + 1).arg(fault.column);
    return (fault.kind == LineFault::Hex ? QStringLiteral("Bad Hex Digit in Backup File")
                                         : QStringLiteral("Incorrect Line Format in Backup File")) +
           where;
}

// Column 2 is the first address digit after the colon; Plain lines start with the address at
// column 1.
QString addressError(qsizetype index, BackupLineForm form)
{
    return QStringLiteral("Address Error in Backup File - Line %1, Column %2")
        .arg(index + 1)
        .arg(form == BackupLineForm::Plain ? 1 : 2);
}

} // namespace

RestoreCheck parseLines(const QString &text, BackupLineForm form, std::uint32_t start)
{
    RestoreCheck r;
    const auto lines = splitLines(text, &r.error);
    if (!lines)
        return r;
    std::uint32_t expect = start;
    for (qsizetype n = 0; n < lines->size(); ++n) {
        std::uint32_t address = 0;
        LineFault fault;
        const auto digits = parseLine(lines->at(n), form, &address, &fault);
        if (!digits) {
            r.error = lineError(fault, n);
            r.bytes.clear();
            return r;
        }
        if (address != expect) {
            r.error = addressError(n, form);
            r.bytes.clear();
            return r;
        }
        r.bytes.append(QByteArray::fromHex(digits->toLatin1()));
        expect += static_cast<std::uint32_t>(bytesPerLine(form));
    }
    return r;
}

// The first character decides: text without a leading colon is read as Plain in every area. Colon
// text is System for the system area, Line20 for macros on a serial station, and Line16 otherwise.
BackupLineForm restoreForm(const QString &text, nce::MemArea area, nce::SystemKind systemType)
{
    if (!text.startsWith(QLatin1Char(':')))
        return BackupLineForm::Plain;
    if (area == nce::MemArea::System)
        return BackupLineForm::System;
    if (area == nce::MemArea::Macros && !isUsb(systemType))
        return BackupLineForm::Line20;
    return BackupLineForm::Line16;
}

namespace {

struct Range {
    std::uint32_t lo, hi;
};

// The addresses a restore of the area may touch on the system kind.
Range allowedRange(nce::MemArea area, nce::SystemKind systemType)
{
    const bool usb = isUsb(systemType);
    switch (area) {
    case nce::MemArea::System:
        if (!usb)
            return {nce::mem::kPowerProSetup, nce::mem::kPowerProSetup + 0x4F};
        return systemType == nce::SystemKind::PowerCab ? Range{nce::mem::kPowerCabSetup, nce::mem::kPowerCabSetupEnd}
                                                       : Range{nce::mem::kSmallSetup, nce::mem::kSmallSetupEnd};
    case nce::MemArea::Macros:
        return usb ? Range{nce::kUsbMacroArea, nce::mem::kUsbMacrosEnd}
                   : Range{nce::mem::kPowerProMacros, nce::mem::kPowerProMacros +
                                                          nce::mem::kPowerProMacroSize * nce::mem::kPowerProMacroCount -
                                                          1};
    case nce::MemArea::Consists:
        return usb ? Range{nce::kUsbConsistArea, nce::mem::kUsbConsistsEnd}
                   : Range{nce::mem::kPowerProConsistLead, 0xFAFF};
    default:
        return usb ? Range{0, nce::mem::kUsbLast} : Range{0, 0xFFFF};
    }
}

} // namespace

RestoreCheck checkRestore(const QString &text, nce::MemArea area, nce::SystemKind systemType, std::uint32_t start,
                          std::uint32_t end)
{
    RestoreCheck r;
    if (area == nce::MemArea::Combined)
        return checkCombo(text, systemType);
    const bool usb = isUsb(systemType);
    const Range allowed = allowedRange(area, systemType);
    // A start outside the allowed range, or above end, is refused before the text is parsed.
    if (start > end || start < allowed.lo || start > allowed.hi) {
        r.error = QStringLiteral("Backup File does not fit the Connected Command Station");
        return r;
    }
    r = parseLines(text, restoreForm(text, area, systemType), start);
    if (!r.ok())
        return r;
    // Bytes the engine will write: whole 16-byte blocks on the serial station, single bytes on USB.
    std::uint64_t need = 0;
    // On USB the span is cut at kUsbLast. On serial it is rounded up to whole blocks: start 0x0D00
    // with end 0x0D75 still needs eight blocks, 128 bytes. The 64-bit counters keep these sums
    // from wrapping.
    if (usb) {
        const std::uint32_t last = std::min<std::uint32_t>(end, nce::mem::kUsbLast);
        need = last - start + 1;
    } else {
        for (std::uint64_t a = start; a <= end && a < nce::mem::kPowerProTop; a += 16)
            need += 16;
    }
    // The span the station will write and the span the text holds must both end at or below the
    // range top. A text longer than need is still accepted when it fits.
    if (start + need - 1 > allowed.hi || start + static_cast<std::uint64_t>(r.bytes.size()) - 1 > allowed.hi) {
        r.error = QStringLiteral("Backup File does not fit the Connected Command Station");
        r.bytes.clear();
        return r;
    }
    // With start 0x0D00 and end 0x0D7F, eight Line16 lines (128 bytes) pass, while seven are
    // refused as incomplete.
    if (static_cast<std::uint64_t>(r.bytes.size()) < need) {
        r.error = QStringLiteral("Backup File is Incomplete");
        r.bytes.clear();
    }
    return r;
}

RestoreCheck checkCombo(const QString &text, nce::SystemKind systemType)
{
    RestoreCheck r;
    if (!isUsb(systemType)) {
        r.error = QStringLiteral("Combined Backup needs a PowerCab, SB5 or DCC Twin");
        return r;
    }
    // Length is checked before any parse: exactly comboLength characters, ending in the last
    // line's CR LF followed by a blank line.
    if (text.size() != comboLength(systemType) || !text.endsWith(QStringLiteral("\r\n\r\n"))) {
        r.error = QStringLiteral("Backup File does not fit the Connected Command Station");
        return r;
    }
    const auto expected = comboAddresses(systemType);
    QString err;
    const auto lines = splitLines(text, &err);
    if (!lines || lines->size() != expected.size()) {
        r.error = QStringLiteral("Backup File does not fit the Connected Command Station");
        return r;
    }
    for (qsizetype i = 0; i < lines->size(); ++i) {
        std::uint32_t address = 0;
        LineFault fault;
        const auto digits = parseLine(lines->at(i), BackupLineForm::Line16, &address, &fault);
        // A well-formed line at the wrong address gets the address message; a damaged line gets
        // its line fault.
        if (!digits || address != expected.at(i)) {
            r.error = digits ? addressError(i, BackupLineForm::Line16) : lineError(fault, i);
            r.bytes.clear();
            return r;
        }
        r.bytes.append(QByteArray::fromHex(digits->toLatin1()));
    }
    return r;
}

// The page is compared with the address with its low byte cleared, so only a multiple of 256 can
// match. Bytes past offset 255 are dropped: a line at 0x02F8 fills offsets 0xF8..0xFF of page
// 0x0200. A later line overwrites an earlier one at the same offset. A damaged line anywhere
// refuses the text, even outside the page, and an empty text gives nothing and leaves error unset.
std::optional<QList<int>> cabPage(const QString &text, std::uint32_t page, QString *error)
{
    QList<int> bytes(256, -1);
    const bool colon = text.startsWith(QLatin1Char(':'));
    const BackupLineForm form = colon ? BackupLineForm::Line16 : BackupLineForm::Plain;
    QString err;
    const auto lines = splitLines(text, &err);
    if (!lines)
        return std::nullopt;
    bool any = false;
    for (qsizetype n = 0; n < lines->size(); ++n) {
        const QString &l = lines->at(n);
        std::uint32_t address = 0;
        LineFault fault;
        const auto digits = parseLine(l, form, &address, &fault);
        if (!digits) {
            if (error)
                *error = lineError(fault, n);
            return std::nullopt;
        }
        if ((address & 0xFFFFFF00u) != page)
            continue;
        const QByteArray b = QByteArray::fromHex(digits->toLatin1());
        for (int k = 0; k < b.size() && (address & 0xFF) + k < 256; ++k)
            bytes[static_cast<int>((address & 0xFF) + k)] = static_cast<std::uint8_t>(b.at(k));
        any = true;
    }
    if (!any)
        return std::nullopt;
    return bytes;
}

} // namespace backup
