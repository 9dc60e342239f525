#include "backup/RestoreFile.h"

#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/BackupText.h"

#include <QStringList>
#include <optional>

namespace {

std::optional<std::uint32_t> hexAddress(const QString &digits)
{
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    for (QChar c : digits) {
        const char l = c.toUpper().toLatin1();
        if (!((l >= '0' && l <= '9') || (l >= 'A' && l <= 'F')))
            return std::nullopt;
    }
    return digits.toUInt(nullptr, 16);
}

// The address a line starts with: four digits after the colon, or the digits before the first blank.
std::optional<std::uint32_t> lineAddress(const QString &line, bool colon)
{
    if (colon)
        return line.startsWith(QLatin1Char(':')) ? hexAddress(line.mid(1, 4)) : std::nullopt;
    return hexAddress(line.section(QLatin1Char(' '), 0, 0));
}


struct Area {
    std::uint32_t first = 0, last = 0; // last byte
};

QString refusal(RestoreKind kind)
{
    switch (kind) {
    case RestoreKind::System:
        return QStringLiteral("Not a System Backup File   \r\nfor this NCE System ");
    case RestoreKind::Consist:
        return QStringLiteral("Not a Consist Backup File   \r\nfor this NCE System ");
    case RestoreKind::Handheld:
        return QStringLiteral("Not a Handheld Backup File   \r\nfor this NCE System ");
    case RestoreKind::Macro:
        return QStringLiteral("Not a Macro Backup File   \r\nfor this NCE System ");
    case RestoreKind::Combo:
        break;
    }
    return QStringLiteral("Not a Combo Backup File   \r\nfor this NCE System ");
}

// The longest colon file of a kind: the whole area of the connected system in lines and the closing CR LF. A
// longer colon file is read as the area's lines and what follows them is never written. Colon-less files are
// never cut.
qsizetype cutLength(RestoreKind kind, nce::SystemKind systemType)
{
    const bool small = nce::isUsbSystem(systemType);
    switch (kind) {
    case RestoreKind::System:
        return small ? 2 * 55 + 2 : 5 * 55 + 2;
    case RestoreKind::Consist:
        return small ? 8 * 47 + 2 : 96 * 47 + 2;
    case RestoreKind::Macro:
        return small ? 16 * 47 + 2 : 256 * 57 + 2;
    case RestoreKind::Handheld:
        return systemType == nce::SystemKind::PowerCab ? 64 * 47 + 2
               : systemType == nce::SystemKind::SB5    ? 96 * 47 + 2
                                                       : 128 * 47 + 2;
    case RestoreKind::Combo:
        break;
    }
    return -1;
}

// Whether the text after a file's 64th macro line goes on with the 65th, whole or cut inside its address: the line
// of the macro after the last one kept. Such a file is a longer backup cut short, not a 64-macro backup with
// something after it.
bool macrosGoOn(const QString &text, qsizetype kept)
{
    const auto first = lineAddress(text.left(5), true);
    const QString tail = text.mid(kept, 5);
    if (!first || tail.isEmpty())
        return false;
    const QString next = QStringLiteral(":%1").arg(*first + 64 * 20, 4, 16, QLatin1Char('0'));
    return next.startsWith(tail, Qt::CaseInsensitive);
}

// The text a colon file is read as: an over-long file keeps the area's whole lines and gets its closing CR LF; a
// PowerPro macro file a little longer than 64 macros (up to 5570 characters) is a 64-macro backup with something
// after it, unless what follows is its next macro line. The kept part must still be whole lines, which the caller
// checks.
QString cutToArea(RestoreKind kind, const QString &text, nce::SystemKind systemType)
{
    constexpr qsizetype kMacroSet = 64 * 57 + 2;
    constexpr qsizetype kMacroSetWithTail = 5570;
    if (kind == RestoreKind::Macro && !nce::isUsbSystem(systemType) && text.size() > kMacroSet &&
        text.size() <= kMacroSetWithTail && !macrosGoOn(text, kMacroSet - 2))
        return text.left(kMacroSet - 2) + QStringLiteral("\r\n");
    const qsizetype limit = cutLength(kind, systemType);
    if (limit > 0 && text.size() > limit)
        return text.left(limit - 2) + QStringLiteral("\r\n");
    return text;
}

} // namespace

namespace backup {

RestoreFile checkRestoreFile(RestoreKind kind, const QString &fileText, nce::SystemKind systemType)
{
    RestoreFile r;
    r.text = fileText;
    const bool small = nce::isUsbSystem(systemType);
    if (kind == RestoreKind::Combo && !small) {
        // Nothing says what a combined backup of an unknown system holds: nothing is sent.
        r.error = refusal(kind);
        return r;
    }
    const bool colon = fileText.startsWith(QLatin1Char(':'));
    if (colon && kind != RestoreKind::Combo)
        r.text = cutToArea(kind, fileText, systemType);
    const QString &text = r.text;
    const BackupLineForm form = !colon                                 ? BackupLineForm::Plain
                                : kind == RestoreKind::System          ? BackupLineForm::System
                                : kind == RestoreKind::Macro && !small ? BackupLineForm::Line20
                                                                       : BackupLineForm::Line16;
    // Whole lines and the closing CR LF, nothing after it: the last line is found by counting back from the end,
    // so a file one byte short or long, or cut inside a line, would be read at the wrong place.
    const qsizetype lineLength = backup::lineLength(form);
    const qsizetype size = text.size();
    const bool whole =
        size >= lineLength + 2 && (size - 2) % lineLength == 0 && text.endsWith(QStringLiteral("\r\n\r\n"));
    if (!whole) {
        r.error = kind == RestoreKind::Combo ? refusal(kind) : dataError(size < lineLength + 2 ? 5 : 13);
        return r;
    }
    const qsizetype lineCount = (size - 2) / lineLength;
    const auto first = lineAddress(text.left(lineLength), colon);
    const auto lastLine = lineAddress(text.mid(size - 2 - lineLength, lineLength), colon);
    if (!first || !lastLine) {
        r.error = kind == RestoreKind::Combo ? refusal(kind) : dataError(13);
        return r;
    }

    Area area;
    switch (kind) {
    case RestoreKind::System:
        area = !small ? Area{nce::mem::kPowerProSetup, nce::mem::kPowerProSetup + 0x4F}
               : systemType == nce::SystemKind::PowerCab ? Area{nce::mem::kPowerCabSetup, nce::mem::kPowerCabSetupEnd}
                                                         : Area{nce::mem::kSmallSetup, nce::mem::kSmallSetupEnd};
        break;
    case RestoreKind::Consist:
        area = small ? Area{nce::kUsbConsistArea, nce::mem::kUsbConsistsEnd}
                     : Area{nce::mem::kPowerProConsistLead, nce::mem::kPowerProConsistEnd | 0xF};
        break;
    case RestoreKind::Handheld:
        area = !small                                    ? Area{0x8A00, 0x91FF}
               : systemType == nce::SystemKind::PowerCab ? Area{0x0200, 0x05FF}
               : systemType == nce::SystemKind::SB5      ? Area{0x0200, 0x07FF}
                                                         : Area{0x0000, 0x07FF};
        break;
    case RestoreKind::Combo:
        area = Area{systemType == nce::SystemKind::PowerCab ? nce::mem::kPowerCabSetup : nce::mem::kSmallSetup,
                    nce::mem::kComboEnd};
        break;
    case RestoreKind::Macro:
        area = small ? Area{nce::kUsbMacroArea, nce::mem::kUsbMacrosEnd}
                     : Area{nce::mem::kPowerProMacros, nce::mem::kPowerProMacros + 256 * 20 - 1};
        break;
    }
    r.start = *first;
    r.end = *lastLine + static_cast<std::uint32_t>(backup::bytesPerLine(form)) - 1;

    bool fits = false;
    if (kind == RestoreKind::Handheld && !small) {
        // Up to eight whole cab pages from cab 02 on, below the macros.
        const std::uint32_t span = r.end >= r.start ? r.end - r.start + 1 : 0;
        fits = span > 0 && span <= 2048 && r.start >= 0x8A00 && span % 256 == 0 && r.start % 256 == 0 &&
               r.end < nce::mem::kPowerProMacros;
    } else if (kind == RestoreKind::Combo) {
        // The file must be what the engine will take, to the character: a file the engine would refuse is never
        // accepted here, so it never becomes the restore file of the next connection.
        fits = r.start == area.first && r.end == area.last && lineCount == backup::comboAddresses(systemType).size() &&
               backup::checkCombo(fileText, systemType).ok();
    } else if (kind == RestoreKind::Macro && !small) {
        // 64 macros from macro 0 to 192, or all 256; each from its first byte.
        const std::uint32_t span = r.end >= r.start ? r.end - r.start : 0;
        fits = (span == 64 * 20 - 1 || span == 256 * 20 - 1) && r.start >= area.first &&
               r.start <= area.first + 192 * 20 && (r.start - area.first) % 20 == 0 && r.end <= area.last;
    } else {
        fits = r.start == area.first && r.end == area.last;
    }
    if (!fits) {
        r.error = refusal(kind);
        r.start = r.end = 0;
    }
    return r;
}

RestoreFile rawRestoreRange(const QString &fileText)
{
    RestoreFile r;
    r.text = fileText;
    QStringList lines = fileText.split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const bool colon = fileText.startsWith(QLatin1Char(':'));
    const auto first = lines.isEmpty() ? std::nullopt : lineAddress(lines.first(), colon);
    const auto last = lines.isEmpty() ? std::nullopt : lineAddress(lines.last(), colon);
    if (!first || !last || *last < *first) {
        r.error = dataError(lines.isEmpty() ? 5 : 13);
        return r;
    }
    r.start = *first;
    r.end = *last + 15;
    return r;
}

QString rawRestoreFrom(const QString &fileText, std::uint32_t start)
{
    const bool colon = fileText.startsWith(QLatin1Char(':'));
    const QStringList lines = fileText.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto a = lineAddress(lines.at(i), colon);
        if (a && *a == start)
            return lines.mid(i).join(QStringLiteral("\r\n"));
    }
    return fileText;
}

QString cabRangeError(const QString &first, const QString &last)
{
    bool okFirst = false, okLast = false;
    const int f = first.trimmed().toInt(&okFirst);
    const int l = last.trimmed().toInt(&okLast);
    const QString gap = QStringLiteral("\r\n\r\n");
    if (!okFirst || f < 1 || f > 63)
        return QStringLiteral("First NCE Cab Number must  ") + gap + QStringLiteral("  be between 01 and 63");
    if (!okLast || l < 1 || l > 63)
        return QStringLiteral("Last NCE Cab Number must  ") + gap + QStringLiteral("  be between 01 and 63");
    if (l < f)
        return QStringLiteral("Last NCE Cab Number must be  ") + gap + QStringLiteral("  >= First NCE Cab Number ");
    if (l - f + 1 > 8)
        return QStringLiteral("Cannot select more than Eight  ") + gap +
               QStringLiteral(" (8) NCE Cabs in backup set   ");
    return {};
}

QString dataError(int number) { return QStringLiteral("Address / Data Error in Backup File - Error %1").arg(number); }

int comboReadError(const QString &fileText)
{
    constexpr qsizetype kLongest = 32767;
    constexpr qsizetype kLastLine = 47;
    if (fileText.size() > kLongest)
        return 6;
    if (!backup::hexNumber(QStringView(fileText).mid(1, 4), 4))
        return 13;
    if (fileText.size() < kLastLine + 1)
        return 5;
    if (!backup::hexNumber(QStringView(fileText).mid(fileText.size() - kLastLine - 1, 3), 3))
        return 13;
    return 0;
}

} // namespace backup
