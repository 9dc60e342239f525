/*
 * Turns the text of the two cab number boxes into values and decides what Back Up refuses. check()
 * tests the first box, then the last, then their order, then the span, and reports only the first
 * rule broken.
 */
#include "ncedata/CabRangeRules.h"
#include "core/TextFormat.h"

namespace cabrange {

namespace {


// Text that is not a number counts as 0, so it fails the range checks like "00".
int value(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

const QString kGap = QStringLiteral("\r\n\r\n");

} // namespace

QString afterKeyRelease(const QString &text)
{
    QString t = text;
    // "" becomes "01", "123" keeps its last two digits "23", and "70" is capped to "63".
    if (t.isEmpty() || t == QLatin1String("00"))
        t = QStringLiteral("01");
    if (t.size() > 2)
        t = t.right(2);
    if (value(t) >= 64)
        t = QStringLiteral("63");
    return t;
}

QString afterLeaving(const QString &text, bool firstBox)
{
    if (text.isEmpty() || text == QLatin1String("00"))
        return firstBox ? QStringLiteral("02") : QStringLiteral("63");
    // Padded to two digits, so "5" becomes "05"; text that is not a number becomes "00".
    return TextFormat::Zeros(value(text), 2);
}

std::optional<Refusal> check(const QString &first, const QString &last)
{
    const int f = value(first);
    if (f < 1 || f > 63)
        return Refusal{QStringLiteral("First NCE Cab Number must  ") + kGap + QStringLiteral("  be between 01 and 63"),
                       true, QStringLiteral("02")};
    const int l = value(last);
    if (l < 1 || l > 63)
        return Refusal{QStringLiteral("Last NCE Cab Number must  ") + kGap + QStringLiteral("  be between 01 and 63"),
                       false, TextFormat::Zeros(f, 2)};
    if (l < f)
        return Refusal{QStringLiteral("Last NCE Cab Number must be  ") + kGap +
                           QStringLiteral("  >= First NCE Cab Number "),
                       false, first};
    // At most eight cabs: a first box of 10 allows 17 at most, and a last box of 20 is corrected
    // to "17".
    if (l > f + 7)
        return Refusal{QStringLiteral("Cannot select more than Eight  ") + kGap +
                           QStringLiteral(" (8) NCE Cabs in backup set   "),
                       false, TextFormat::Zeros(f + 7, 2)};
    return std::nullopt;
}

} // namespace cabrange
