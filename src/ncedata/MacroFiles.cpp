#include "ncedata/MacroFiles.h"
#include "core/TextFormat.h"

#include <QLocale>

#include <algorithm>
#include <cctype>

namespace macrofile {

namespace {

const QString kFormatTitle = QStringLiteral("Incorrect File Format");
const QString kNotBackup = QStringLiteral("Not a Macro Backup File");
const QString kAddressError = QStringLiteral("Address Error in Backup File");
const QString kSequenceError = QStringLiteral("Sequence Error in Route List File");
// A character that is not a hex digit, a number out of range or a missing line: the data error.
const QString kDataError = QStringLiteral("Address / Data Error in Backup File - Error 13");

constexpr int kEntryLine = 55; // a ":R" or colon line without its CR LF
constexpr int kPlainLine = 44; // a plain line without its CR LF
constexpr int kDescriptionMin = 3651;
constexpr int kDescriptionMax = 5570;
constexpr int kEntryPart = 64 * 57;
constexpr int kMaxColonText = 256 * 57 + 2;

QString hex2(int b) { return QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

QString hex4(std::uint32_t a) { return QStringLiteral("%1").arg(a, 4, 16, QLatin1Char('0')).toUpper(); }

QString entryGroups(const MacroState::Record &r, int entries)
{
    QString s;
    for (int k = 0; k < entries; ++k)
        s += u' ' + hex2(r[size_t(2 * k)]) + hex2(r[size_t(2 * k + 1)]);
    return s;
}

ReadResult fail(const QString &error)
{
    ReadResult r;
    r.error = error;
    r.title = kFormatTitle;
    return r;
}

bool hexBytes(QStringView digits, QByteArray &out)
{
    if (digits.size() % 2 != 0)
        return false;
    for (QChar c : digits)
        if (c.unicode() > 127 || !std::isxdigit(c.unicode()))
            return false;
    out.append(QByteArray::fromHex(digits.toLatin1()));
    return true;
}

// Lines of the text, each ended by CR LF; the empty lines at the end are dropped. nullopt: a line without its
// CR LF (a file cut short or written by something else).
std::optional<QStringList> splitLines(const QString &text)
{
    QStringList lines = text.split(TextFormat::CrLf);
    if (lines.isEmpty() || !lines.last().isEmpty())
        return std::nullopt;
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool groupsOf20(const QString &line, QByteArray &out)
{
    // ten groups of a blank and four hex digits from character 6 on
    for (int k = 0; k < 10; ++k) {
        const int at = 5 + 5 * k;
        if (line.at(at) != u' ' || !hexBytes(QStringView(line).mid(at + 1, 4), out))
            return false;
    }
    return true;
}

// The description section: one line per macro, the colour code the two characters after the last "::".
bool readDescriptions(const QStringList &lines, int count, Content &c)
{
    if (lines.size() != count)
        return false;
    for (const QString &l : lines) {
        const qsizetype cut = l.lastIndexOf(QStringLiteral("::"));
        if (cut >= 0 && cut == l.size() - 4) {
            const QString code = l.mid(cut + 2, 2);
            if (macro::effectiveColour(code) != code)
                return false;
            c.descriptions << l.left(cut);
            c.colours << code;
        } else if (cut < 0) {
            c.descriptions << l;
            c.colours << QStringLiteral("C1");
        } else {
            return false;
        }
    }
    c.hasDescriptions = true;
    return true;
}

ReadResult readRouteList(const QString &text, const QStringList &lines)
{
    Content c;
    c.routeList = true;
    // Three decimal digits and nothing else: a sign or a blank would let a number below the table through.
    const QString number = lines.first().mid(2, 3);
    if (number.size() != 3 || !std::all_of(number.begin(), number.end(), [](QChar ch) { return ch.isDigit(); }))
        return fail(kDataError);
    c.first = number.toInt();
    const bool described = text.size() >= kDescriptionMin && text.size() <= kDescriptionMax;
    const int entryLines = described ? 64 : int(lines.size());
    if (lines.size() < entryLines || c.first < 0 || c.first + entryLines - 1 > macro::kMaxMacro)
        return fail(kDataError);
    for (int n = 0; n < entryLines; ++n) {
        const QString &l = lines.at(n);
        if (l.mid(2, 4).toUpper() != macro::threeDigits(c.first + n) + u' ')
            return fail(kSequenceError);
        if (l.size() != kEntryLine || !groupsOf20(l, c.bytes))
            return fail(kDataError);
    }
    c.last = c.first + entryLines - 1;
    if (described && !readDescriptions(lines.mid(64), 64, c))
        return fail(kDataError);
    ReadResult r;
    r.content = c;
    return r;
}

bool rangeInMacroArea(std::uint32_t start, std::uint32_t end)
{
    const std::uint32_t span = end - start;
    return start >= kPowerProArea && start <= 0xD700 && end <= kPowerProAreaEnd && (span == 1279 || span == 5119) &&
           (start - kPowerProArea) % kPowerProMacroBytes == 0;
}

ReadResult readColonBackup(QString text)
{
    if (text.size() > kMaxColonText)
        text.truncate(kMaxColonText);
    const auto lines = splitLines(text);
    if (!lines || lines->isEmpty())
        return fail(kDataError);
    bool ok1 = false, ok2 = false;
    const std::uint32_t start = lines->first().mid(1, 4).toUInt(&ok1, 16);
    const bool described = text.size() >= kDescriptionMin && text.size() <= kDescriptionMax;
    const int entryLines = described ? 64 : int(lines->size());
    if (lines->size() < entryLines)
        return fail(kDataError);
    const std::uint32_t end = lines->at(entryLines - 1).mid(1, 4).toUInt(&ok2, 16) + 19;
    if (!ok1 || !ok2)
        return fail(kDataError);
    if (!rangeInMacroArea(start, end))
        return fail(kNotBackup);
    Content c;
    c.startAddr = start;
    c.endAddr = end;
    for (int n = 0; n < entryLines; ++n) {
        const QString &l = lines->at(n);
        if (l.mid(1, 5).toUpper() != hex4(start + 20 * std::uint32_t(n)) + u' ')
            return fail(kAddressError);
        if (l.size() != kEntryLine || !groupsOf20(l, c.bytes))
            return fail(kDataError);
    }
    c.first = int((start - kPowerProArea) / 20);
    c.last = int((end - 0xC7FF) / 20) - 1;
    if (described && !readDescriptions(lines->mid(64), 64, c))
        return fail(kDataError);
    ReadResult r;
    r.content = c;
    return r;
}

ReadResult readPlainBackup(const QString &text)
{
    const auto lines = splitLines(text);
    if (!lines || lines->isEmpty())
        return fail(kDataError);
    bool ok1 = false, ok2 = false;
    const std::uint32_t start = lines->first().left(4).toUInt(&ok1, 16);
    const std::uint32_t end = lines->last().left(4).toUInt(&ok2, 16) + 15;
    if (!ok1 || !ok2)
        return fail(kDataError);
    if (!rangeInMacroArea(start, end))
        return fail(kNotBackup);
    Content c;
    c.startAddr = start;
    c.endAddr = end;
    for (int n = 0; n < lines->size(); ++n) {
        const QString &l = lines->at(n);
        if (l.left(6) != hex4(start + 16 * std::uint32_t(n)) + QStringLiteral("  "))
            return fail(kAddressError);
        if (l.size() != kPlainLine)
            return fail(kDataError);
        for (int k = 0; k < 4; ++k) {
            const int at = 6 + 10 * k;
            if ((k > 0 && l.mid(at - 2, 2) != QStringLiteral("  ")) || !hexBytes(QStringView(l).mid(at, 8), c.bytes))
                return fail(kDataError);
        }
    }
    c.first = int((start - kPowerProArea) / 20);
    c.last = int((end - 0xC7FF) / 20) - 1;
    ReadResult r;
    r.content = c;
    return r;
}

QString smallStationPrefix(nce::SystemKind systemType)
{
    return systemType == nce::SystemKind::SB5       ? QStringLiteral("NCE-SmBst5-Macro-")
           : systemType == nce::SystemKind::DccTwin ? QStringLiteral("NCE-DCCTwn-Macro-")
                                                    : QStringLiteral("NCE-PwrCab-Macro-");
}

QString backupDate(const QDate &date) { return QLocale::c().toString(date, QStringLiteral("dd-MMM-yy")); }

} // namespace

QString routeListFile(MacroState &macros, int first)
{
    QString entries, descriptions;
    for (int m = first; m < first + 64; ++m) {
        const auto &r = macros.MacroTable[size_t(m)];
        entries += QStringLiteral(":R") + macro::threeDigits(m) + entryGroups(r, 10) + TextFormat::CrLf;
        QString &colour = macros.MacroColour[size_t(m)];
        if (colour.isEmpty())
            colour = QStringLiteral("C1");
        descriptions += macros.MacroDescription[size_t(m)] + QStringLiteral("::") + colour + TextFormat::CrLf;
    }
    return entries + descriptions + TextFormat::CrLf;
}

QString powerProLines(const MacroState &macros, int first)
{
    QString text;
    for (int n = 0; n < 64; ++n)
        text += u':' + hex4(kPowerProArea + std::uint32_t(20 * (first + n))) +
                entryGroups(macros.MacroTable[size_t(first + n)], 10) + TextFormat::CrLf;
    return text;
}

QString smallLines(const MacroState &macros, int first)
{
    QString text;
    for (int n = 0; n < 16; ++n) {
        MacroState::Record r = macros.MacroTable[size_t(first + n)];
        for (size_t k = 0; k < 8; ++k) {
            if (r[2 * k] != macro::kLinkByte)
                continue;
            const int offset = int(r[2 * k + 1]) - first;
            if (offset >= 0 && offset <= 15) {
                r[2 * k + 1] = std::uint8_t(offset);
            } else {
                r[2 * k] = 0;
                r[2 * k + 1] = 0;
            }
        }
        text += u':' + hex4(kSmallArea + std::uint32_t(16 * n)) + entryGroups(r, 8) + TextFormat::CrLf;
    }
    return text;
}

QString fileText(MacroState &macros, MacroFileKind kind, int first)
{
    switch (kind) {
    case MacroFileKind::RouteList:
        return routeListFile(macros, first);
    case MacroFileKind::PowerProBackup:
        return powerProLines(macros, first) + TextFormat::CrLf;
    case MacroFileKind::SmallBackup:
        return smallLines(macros, first) + TextFormat::CrLf;
    }
    return {};
}

std::uint32_t startAddress(MacroFileKind kind, int first)
{
    return kind == MacroFileKind::SmallBackup ? kSmallArea : kPowerProArea + std::uint32_t(20 * first);
}

std::uint32_t endAddress(MacroFileKind kind, int first)
{
    return kind == MacroFileKind::SmallBackup ? kSmallAreaEnd : kPowerProArea + std::uint32_t(20 * (first + 63) + 19);
}

QString defaultName(MacroFileKind kind, int first, nce::SystemKind systemType, const QDate &date)
{
    const int last = first + (kind == MacroFileKind::SmallBackup ? 15 : 63);
    QString prefix;
    switch (kind) {
    case MacroFileKind::RouteList:
        prefix = QStringLiteral("RouteList-");
        break;
    case MacroFileKind::PowerProBackup:
        prefix = QStringLiteral("NCE-PwrPro-Macro-");
        break;
    case MacroFileKind::SmallBackup:
        prefix = smallStationPrefix(systemType);
        break;
    }
    return prefix + macro::threeDigits(first) + u'-' + macro::threeDigits(last) + QStringLiteral("-Backup-") +
           backupDate(date) + (kind == MacroFileKind::RouteList ? QStringLiteral(".rbk") : QStringLiteral(".mbk"));
}

QString stationBackupName(nce::SystemKind systemType, const QDate &date)
{
    return smallStationPrefix(systemType) + QStringLiteral("00-15-Backup-") + backupDate(date) + QStringLiteral(".mbk");
}

ReadResult read(const QString &text)
{
    if (text.startsWith(QStringLiteral(":R"))) {
        const auto lines = splitLines(text);
        if (!lines || lines->isEmpty())
            return fail(kDataError);
        return readRouteList(text, *lines);
    }
    if (text.startsWith(u':'))
        return readColonBackup(text);
    return readPlainBackup(text);
}

bool apply(MacroState &macros, const Content &c)
{
    // Only a range inside the table with all its bytes is taken; the reader never hands back anything else.
    if (c.first < 0 || c.last > macro::kMaxMacro || c.last < c.first || c.bytes.size() != 20 * (c.last - c.first + 1) ||
        (c.hasDescriptions &&
         (c.descriptions.size() != c.last - c.first + 1 || c.colours.size() != c.descriptions.size())))
        return false;
    for (int m = c.first; m <= c.last; ++m) {
        auto &r = macros.MacroTable[size_t(m)];
        for (int j = 0; j < 20; ++j)
            r[size_t(j)] = static_cast<std::uint8_t>(c.bytes.at(20 * (m - c.first) + j));
        if (c.hasDescriptions) {
            macros.MacroDescription[size_t(m)] = c.descriptions.at(m - c.first);
            macros.MacroColour[size_t(m)] = c.colours.at(m - c.first);
        }
    }
    macros.iStartMacro = c.first;
    macros.iEndMacro = c.last;
    const std::uint8_t touched = std::uint8_t(macro::setsTouched(c.first, c.last));
    macros.MacroSetRead &= std::uint8_t(~touched);
    macros.MacroSetUpdated &= std::uint8_t(~touched);
    macros.demoSets &= std::uint8_t(~touched);
    macros.clearEdited(c.first, c.last);
    macros.loaded(c.first, c.last);
    macros.rebuildLinkCache();
    return true;
}

} // namespace macrofile
