#include "link/CabMemImage.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Memory lines of the text by address; spaced or colon form, told apart by the first character.
QHash<int, QByteArray> readLines(const QString &text)
{
    static const QRegularExpression spaced(
        QStringLiteral("^([0-9A-Fa-f]{4})  ([0-9A-Fa-f]{8})  ([0-9A-Fa-f]{8})  ([0-9A-Fa-f]{8})  ([0-9A-Fa-f]{8})\\s*$"));
    static const QRegularExpression colon(QStringLiteral(
        "^:([0-9A-Fa-f]{4})((?: [0-9A-Fa-f]{4}){8})\\s*$"));
    const bool colonForm = text.startsWith(QLatin1Char(':'));
    QHash<int, QByteArray> lines;
    const QStringList rows = text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    for (const QString &row : rows) {
        const auto m = (colonForm ? colon : spaced).match(row);
        if (!m.hasMatch())
            continue;
        QString hex;
        if (colonForm)
            hex = m.captured(2).remove(QLatin1Char(' '));
        else
            hex = m.captured(2) + m.captured(3) + m.captured(4) + m.captured(5);
        const int address = m.captured(1).toInt(nullptr, 16);
        if (!lines.contains(address))
            lines.insert(address, QByteArray::fromHex(hex.toLatin1()));
    }
    return lines;
}

struct Span {
    int offset;
    int length;
};

// Image order: P+0x20..0x47, P+0x88..0xD7, P+0x50..0x5F, then (allocation) P+0x04..0x07.
constexpr Span kImage[] = {{0x20, 40}, {0x88, 80}, {0x50, 16}};
constexpr Span kAllocation{0x04, 4};

} // namespace

CabMemImage CabMemImage::build(const QString &text, std::uint16_t page, bool withAllocation)
{
    CabMemImage out;
    const QHash<int, QByteArray> lines = readLines(text);
    auto take = [&](Span s) -> bool {
        for (int i = 0; i < s.length; ++i) {
            const int address = page + s.offset + i;
            const int lineAddr = address & ~0xF;
            const auto it = lines.constFind(lineAddr);
            if (it == lines.constEnd() || it->size() != 16) {
                out.error = QStringLiteral("Memory line %1 missing from the restore text")
                                .arg(QStringLiteral("%1").arg(lineAddr, 4, 16, QLatin1Char('0')).toUpper());
                return false;
            }
            out.bytes.append(it->at(address & 0xF));
        }
        return true;
    };
    for (Span s : kImage)
        if (!take(s))
            return {QByteArray(), out.error};
    if (withAllocation && !take(kAllocation))
        return {QByteArray(), out.error};
    return out;
}

std::uint8_t CabMemImage::groupOffset(int group)
{
    if (group <= 4)
        return static_cast<std::uint8_t>(0x20 + 8 * group);
    if (group <= 6)
        return static_cast<std::uint8_t>(0x50 + 8 * (group - 5));
    return static_cast<std::uint8_t>(0x88 + 8 * (group - 7));
}

QByteArray CabMemImage::groupBytes(const QByteArray &image, int group)
{
    int start = 0;
    if (group <= 4)
        start = 8 * group;
    else if (group <= 6)
        start = 120 + 8 * (group - 5);
    else
        start = 40 + 8 * (group - 7);
    return image.mid(start, 8);
}
