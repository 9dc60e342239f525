// How the setup window's number boxes and the factory reset's code box take what is typed: on leaving a box,
// digits roll in from the right, a value out of range is refused with the box's message, and the value is written
// back in its format; and the confirmation code that guards the factory reset.
#pragma once

#include <QChar>
#include <QString>

#include <functional>

namespace stationsetup {

enum class Field { ClockRatio, ClockHour, ClockMinute, Packets, HighestCab, MomentumMultiplier };

struct FieldRule {
    int width;
    int min;
    int max;
    QString message; // shown titled "Entry Value Error"
};
const FieldRule &fieldRule(Field field);
inline const QString kEntryErrorTitle = QStringLiteral("Entry Value Error");

// A typed character the number boxes keep: digits and control characters (backspace, the clipboard keys).
bool numberKeyPasses(QChar c);

// Leaving a number box (or Enter in it): the text is checked only then, so that the user may edit freely in
// between. Digits roll in from the right (the last `width` characters count); empty counts as 0. `accepted` is
// false for a text that is no number or a value out of range: the box then shows its message and gets its stored
// value back. An accepted value comes back in the box's format.
struct LeaveResult {
    bool accepted;
    QString text;
};
LeaveResult numberLeave(Field field, const QString &text);
// A value in a box's display format ("05", "008").
QString formatValue(Field field, int value);

// ---- Factory reset confirmation code -------------------------------------------------------------------------

// A character a code may hold: 1-9, A-Z without I and O, a-z without l.
bool codeCharacter(QChar c);
// Four characters drawn by rejection from a uniform generator of values in [0, 1).
QString drawCode(const std::function<double()> &next);
// A generator of values in [0, 1), seeded from the clock.
std::function<double()> clockSeededGenerator();
// A typed character the code box keeps: control characters, digits and letters.
bool codeKeyPasses(QChar c);
// The code box after a key or on leaving it: empty becomes "0000", five or more keep the last four.
QString codeBoxText(const QString &text);

} // namespace stationsetup
