// The rules of the cab range asked for before a PowerPro hand-held backup: what each box's text becomes as keys
// are released and when it is left, and the check of Back Up with its message and the box it corrects.
#pragma once

#include <QString>

#include <optional>

namespace cabrange {

// A key released in either box.
QString afterKeyRelease(const QString &text);
// Leaving a box; an empty text or "00" becomes 02 in the first box and 63 in the last.
QString afterLeaving(const QString &text, bool firstBox);

// What Back Up refuses: the message, which box is corrected and its new text.
struct Refusal {
    QString message;
    bool firstBox = false;
    QString correction;
};
std::optional<Refusal> check(const QString &first, const QString &last);

} // namespace cabrange
