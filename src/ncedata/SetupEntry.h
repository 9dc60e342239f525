// How the setup window's number boxes and the factory reset's code box take what is typed: digits roll in from
// the right, a value out of range is refused with the box's message, leaving a box writes it back in its
// format; and the confirmation code that guards the factory reset.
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

// A key released in a number box: the text cut to its last `width` characters, and whether it stands (a
// number in range; empty counts as 0). A text that does not stand gets the message and the stored value back.
struct KeyUpResult {
    QString text;
    bool accepted;
};
KeyUpResult numberKeyUp(Field field, const QString &text);

// Leaving a number box: the text trimmed and written in the box's format, or nothing when it is not a number
// (the box then gets the message and its stored value). The range is not checked here.
struct LeaveResult {
    bool isNumber;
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
