/*
 * Checks and applies the values typed into the identity fields of the item being edited: primary,
 * extended and consist addresses, and user identities. typing vets each keystroke against the
 * field's digit width and live limit without writing anything. The other functions run when a
 * value is committed and write CVs through the session. Every function returns an Entry: the text
 * the box should show, an optional title and message, and whether anything changed. A refused
 * entry carries the text to restore and the range message.
 */
#include "cveditor/IdentityEntry.h"

#include "cveditor/AccessoryPages.h"

#include <algorithm>

namespace identity {

namespace {

const QString kEntryError = QStringLiteral("Entry Value Error");

// Zero-padded to width, so d3(7) gives "007" and d4(42) gives "0042".
QString d3(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }
QString d4(int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); }

bool isAccessory(const CvEditSession &s) { return s.isAccessory(); }
// Output addressing is bit 0x40 of CV 28.
bool outputAddressing(const clsItem &e) { return e.MainCV(28) & 0x40; }

int width(const CvEditSession &s, Field f)
{
    // Four digits for the extended address and an accessory's primary address; three digits for
    // every other field.
    return f == Field::Extended || (f == Field::Primary && isAccessory(s)) ? 4 : 3;
}

int liveLimit(const CvEditSession &s, Field f)
{
    switch (f) {
    case Field::Primary:
        // A loco allows up to 127, an accessory in output addressing up to acsy::kMaxAddress, and
        // one in decoder addressing up to 511.
        return !isAccessory(s) ? 127 : outputAddressing(s.EditItem) ? acsy::kMaxAddress : 511;
    case Field::Extended:
        return 9999;
    case Field::Consist:
        return 127;
    case Field::UserId:
        return 255;
    }
    return 0;
}

// The number in the field's rightmost digits; -1 for a text that is no number (pasted).
int numberOf(const QString &text, int digits)
{
    // Only the rightmost digits are read, so "0127" in a three-digit field reads as 127. An empty
    // text reads as 0, and "-12" or letters read as -1.
    const QString t = text.right(digits);
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok && v >= 0 ? v : -1;
}

Entry refusal(const CvEditSession &s, Field f)
{
    const clsItem &e = s.EditItem;
    switch (f) {
    case Field::Primary:
        if (!isAccessory(s))
            return {QStringLiteral("000"), kEntryError,
                    QStringLiteral("Primary Address must be between 001 and 127\r\n\r\n"
                                   "   (Setting Primary Address = 000 forces\r\n"
                                   "  Decoder to operate in Analog (DC) mode)")};
        if (outputAddressing(e))
            return {QStringLiteral("0001"), kEntryError,
                    QStringLiteral("Accessory Address in Output Addressing  \r\nMode must be between 001 and 2044")};
        return {QStringLiteral("0001"), kEntryError,
                QStringLiteral("Accessory Address in Decoder Addressing  \r\nMode must be between 001 and 511")};
    case Field::Extended:
        return {QStringLiteral("0000"), kEntryError, QStringLiteral("Extended Address must be between 0 and 9999")};
    case Field::Consist:
        // A refused consist address restores the present CV 18 value, masked to 7 bits.
        return {d3(e.MainCV(18) & 127), kEntryError,
                QStringLiteral("Consist Address must be \r\n between 001 and 127 ")};
    case Field::UserId:
        return {QStringLiteral("000"), kEntryError, QStringLiteral("User Identity values must be between 000 and 255")};
    }
    return {};
}

} // namespace

Entry typing(const CvEditSession &s, Field field, const QString &text)
{
    // An empty box passes, so the user can clear a field and then retype it.
    if (text.isEmpty())
        return {text, {}, {}};
    const int digits = width(s, field);
    const int v = numberOf(text, digits);
    // For example, an accessory in decoder addressing that receives "0600" is refused (600 > 511)
    // and reset to "0001".
    if (v < 0 || v > liveLimit(s, field))
        return refusal(s, field);
    return {text.right(digits), {}, {}};
}

Entry primaryAddress(CvEditSession &s, const QString &text)
{
    clsItem &e = s.EditItem;
    if (!isAccessory(s)) {
        const int v = numberOf(text, 3);
        if (v <= 0 || v > 127)
            return refusal(s, Field::Primary);
        const bool changed = s.setMainCV(1, quint8(v));
        return {d3(v), {}, {}, changed};
    }
    const bool output = outputAddressing(e);
    int v = numberOf(text, 4);
    if (v <= 0 || v > (output ? acsy::kMaxAddress : 511))
        return refusal(s, Field::Primary);
    const int d0 = acsy::decoderAddress(e);
    // In output addressing, d is the group of four the address falls in: v = 9 gives d = 3, the
    // group holding outputs 9 to 12.
    int d = output ? (v + 3) / 4 : v;
    // An output address within the decoder's present group of four changes nothing.
    if (d == d0)
        return {text.right(4), {}, {}};
    Entry result;
    int sel = 0;
    if (output && e.HiddenCV(acsy::ProgMain) == 1) {
        const int n = e.HiddenCV(acsy::Outputs);
        sel = e.HiddenCV(acsy::SelOutput) & 7;
        if (e.HiddenCV(acsy::Sequential) == 1) {
            // Every output of the run keeps an address from 1 to 2044.
            if (v + (n - 1) - sel > acsy::kMaxAddress || v - sel < 1) {
                result.title = kEntryError;
                result.message = QStringLiteral("  All Output Addresses must be between 0001 and 2044\r\n\r\n"
                                                "  Address values will be adjusted to be within range");
                v = v - sel < 1 ? sel + 1 : acsy::kMaxAddress - (n - 1) + sel;
            }
            for (int k = 0; k < n && k < 8; ++k)
                acsy::storeOutputAddress(e, k, v - sel + k);
        } else {
            acsy::storeOutputAddress(e, sel, v);
        }
        // d is recomputed from v after any clamping.
        d = (v + 3) / 4;
    }
    result.text = d4(v);
    result.changed = true;
    // Profile 'L' copies the selected output's stored address bytes into CVs 143 and 144. Any
    // other profile splits d: CV 1 gets d % 64 and CV 9 gets the next three bits, so d = 300 gives
    // 44 and 4.
    if (e.profile() == u'L') {
        acsy::writeCV(s, 143, quint8(e.HiddenCV(acsy::AddrLo + sel)));
        acsy::writeCV(s, 144, quint8(e.HiddenCV(acsy::AddrHi + sel)));
    } else {
        acsy::writeCV(s, 1, quint8(d % 64));
        acsy::writeCV(s, 9, quint8((d / 64) & 7));
    }
    return result;
}

Entry extendedAddress(CvEditSession &s, const QString &text)
{
    const int v = numberOf(text, 4);
    if (v < 0)
        return refusal(s, Field::Extended);
    if (s.extendedAddress() == v)
        return {d4(v), {}, {}};
    // The top two bits of CV 17 are set above the high byte. For example, 1234 gives 0xC4 and 210.
    // Only four digits are read, so 9999 is the largest value.
    s.setMainCV(17, quint8(0xC0 | (v / 256)));
    s.setMainCV(18, quint8(v % 256));
    return {d4(v), {}, {}, true};
}

Entry consistAddress(CvEditSession &s, const QString &text, const QString &cnstStatus)
{
    const int v = numberOf(text, 3);
    if (v <= 0 || v > 127)
        return refusal(s, Field::Consist);
    if (s.EditItem.MainCV(18) == v)
        return {d3(v), {}, {}};
    // The status character at index v must be N, in either case. An index beyond the string counts
    // as in use, and the box goes back to the present value.
    if (v >= cnstStatus.size() || cnstStatus.at(v).toUpper() != u'N')
        return {d3(s.EditItem.MainCV(18)), QStringLiteral("Address in Use"),
                QStringLiteral("Consist Address #%1 is    \r\nalready in use - please \r\nchoose a different value   ")
                    .arg(v)};
    s.sCnAddrStatus = QStringLiteral("A");
    s.setMainCV(19, quint8(v));
    return {d3(v), {}, {}, true};
}

Entry userId(CvEditSession &s, int index, const QString &text)
{
    const int v = numberOf(text, 3);
    if (v < 0 || v > 255)
        return refusal(s, Field::UserId);
    // Index 0 writes CV 105 and index 1 writes CV 106.
    const bool changed = s.setMainCV(105 + index, quint8(v));
    return {d3(v), {}, {}, changed};
}

// Flips the Manual flag and always marks the item edited. Turning it on sets flag character 6 to
// M, a blank description, ProgMain = 1 and CV 29 = 0x60. If the selected output has no address
// yet, up to eight outputs are numbered from the decoder address: d = 3 with four outputs gives 9,
// 10, 11 and 12. Turning it off only clears the flag.
void toggleManual(CvEditSession &s)
{
    clsItem &e = s.EditItem;
    const int m = e.HiddenCV(acsy::Manual) ^ 1;
    e.setHiddenCV(acsy::Manual, quint8(m));
    if (m != 0) {
        e.setFlagAt(6, u'M');
        e.setDescription(QStringLiteral("Blank Manual Accessory #%1").arg(s.ItemIndex + 1));
        e.setHiddenCV(acsy::ProgMain, 1);
        acsy::writeCV(s, 29, 0x60);
        const int sel = e.HiddenCV(acsy::SelOutput) & 7;
        // Decoder address 0 would number the first outputs below 1: its outputs start at 1.
        const int d = std::max(1, acsy::decoderAddress(e));
        if (acsy::outputAddress(e, sel) == 0) {
            const int count = std::min<int>(e.HiddenCV(acsy::Outputs), 8);
            for (int o = 0; o < count; ++o)
                acsy::storeOutputAddress(e, o, (d - 1) * 4 + o + 1);
        }
    }
    s.markEdited(true);
}

} // namespace identity
