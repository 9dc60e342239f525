/*
 * Checks and formats the station setup fields, and draws and checks four-character codes. Each
 * numeric field takes its width, range and message from one table. When a field is left, its text
 * is trimmed, cut to its width from the right, range-checked and returned zero-padded. Codes are
 * drawn from a caller-given source of values in [0, 1).
 */
#include "ncedata/SetupEntry.h"

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace stationsetup {

namespace {

QString lines(const QString &first, const QString &last) { return first + QStringLiteral("\r\n\r\n") + last; }

// Empty counts as 0; anything that is not a plain run of digits is not a number.
bool toNumber(const QString &text, int &value)
{
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Keeps the rightmost characters: "0123" at width 2 gives "23".
QString lastChars(const QString &text, int width) { return text.size() > width ? text.right(width) : text; }

} // namespace

const FieldRule &fieldRule(Field field)
{
    // Indexed by the Field value, so the rows follow its order.
    static const std::array<FieldRule, 6> rules = {{
        {2, 1, 15, lines(QStringLiteral("System Clock Ratio must  "), QStringLiteral("  be between 01 and 15"))},
        {2, 0, 23, lines(QStringLiteral("System Clock Hour must  "), QStringLiteral(" be between 00 and 23"))},
        {2, 0, 59, lines(QStringLiteral("System Clock Minute must  "), QStringLiteral("  be between 00 and 59"))},
        {3, 0, 255, lines(QStringLiteral("Number of Packets must be   "), QStringLiteral("  between 000 and 255"))},
        {2, 0, 63, lines(QStringLiteral("Cab Address must be   "), QStringLiteral("  between 00 and 63"))},
        {2, 1, 9, lines(QStringLiteral("Momentum Multiplier must  "), QStringLiteral(" be between 01 and 09"))},
    }};
    return rules[std::size_t(field)];
}

// Characters below 32, such as backspace, pass so that editing keys still work.
bool numberKeyPasses(QChar c) { return c.unicode() < 32 || (c >= u'0' && c <= u'9'); }

LeaveResult numberLeave(Field field, const QString &text)
{
    const FieldRule &rule = fieldRule(field);
    int value = 0;
    // Example: the hour field with " 123" keeps "23" and returns "23", and "7" returns "07". Empty
    // reads as 0, which fails the clock ratio's minimum of 1.
    if (!toNumber(lastChars(text.trimmed(), rule.width), value) || value < rule.min || value > rule.max)
        return {false, {}};
    return {true, formatValue(field, value)};
}

QString formatValue(Field field, int value)
{
    return QStringLiteral("%1").arg(value, fieldRule(field).width, 10, QLatin1Char('0'));
}

bool codeCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Zero, I, O and l are never drawn.
    if (u == u'I' || u == u'O' || u == u'l')
        return false;
    return (u >= u'1' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

QString drawCode(const std::function<double()> &next)
{
    QString code;
    while (code.size() < 4) {
        // Values in [0, 1) map to codes 49 to 122, so 0.5 gives 86, 'V'. Any code that
        // codeCharacter rejects is drawn again until four characters are kept.
        const int c = static_cast<int>(std::floor(next() * 74 + 49));
        if (c >= 0 && c < 0x10000 && codeCharacter(QChar(c)))
            code += QChar(c);
    }
    return code;
}

std::function<double()> clockSeededGenerator()
{
    // The engine is shared, so every copy of the returned function advances one engine.
    auto engine = std::make_shared<std::mt19937_64>(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

bool codeKeyPasses(QChar c)
{
    const char16_t u = c.unicode();
    // Unlike codeCharacter, typing accepts 0, I, O and l.
    return u < 32 || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

QString codeBoxText(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("0000");
    // "ABCDE" shows as "BCDE"; text of up to four characters stays as typed.
    return text.size() >= 5 ? text.right(4) : text;
}

} // namespace stationsetup
