/*
 * Checks a consist backup text and spreads its bytes over consist tables. The text's length picks
 * its kind, and the start and end addresses must match that kind's range. backup::parseLines then
 * checks every line and gathers the bytes, which must fill the range exactly. Any failed check
 * returns an Error and no Loaded.
 */
#include "ncedata/ConsistBackupFile.h"

#include "nce/MemoryMap.h"
#include "transfer/BackupText.h"

#include <vector>

namespace ConsistBackupFile {

namespace {

constexpr int kLine = 47;
constexpr int kSmallLength = 378;
constexpr int kPowerProLength = 4514;
constexpr std::uint32_t kPowerProStart = nce::kConsistStartSerial, kPowerProEnd = nce::kConsistStartSerial + 0x5FF;
constexpr std::uint32_t kSmallStart = nce::kUsbConsistArea, kSmallEnd = nce::kUsbConsistArea + 0x7F;
// The number the "Address / Data Error" message carries for a digit that is not hexadecimal or a short text.
constexpr int kDataErrorNumber = 13;

const QString kFormatTitle = QStringLiteral("Incorrect File Format");

Error rangeError()
{
    return {kFormatTitle, QStringLiteral("Loaded File is Not a Valid    \r\nConsist Backup File       ")};
}

Error dataError()
{
    return {kFormatTitle, QStringLiteral("Address / Data Error in Backup File - Error %1").arg(kDataErrorNumber)};
}

void presence(ConsistTables &t, int c, bool present)
{
    QChar &s = t.sCnstStatus[c];
    // A consist found in the file turns N into C and A into B, and an empty one turns them back.
    // Any other letter is kept.
    if (present)
        s = s == u'N' ? QChar(u'C') : s == u'A' ? QChar(u'B') : s;
    else
        s = s == u'C' ? QChar(u'N') : s == u'B' ? QChar(u'A') : s;
}

} // namespace

// The listed numbers all report a device I/O failure; any other number is shown with the
// bad-filename text.
Error fileError(int number)
{
    switch (number) {
    case 57:
    case 61:
    case 62:
    case 63:
    case 67:
    case 68:
    case 70:
    case 71:
        return {QStringLiteral("Load Error"), QStringLiteral("Device I/O Error")};
    default:
        return {QStringLiteral("Load Error"),
                QStringLiteral("Error %1\r\nBad Filename or Cannot Access Selected File").arg(number)};
    }
}

Result parse(const QString &whole)
{
    Result r;
    // The older form without the leading ":" is not taken: it cannot be told from other text reliably.
    if (!whole.startsWith(u':')) {
        r.error = rangeError();
        return r;
    }
    const std::optional<std::uint32_t> start = backup::hexNumber(QStringView(whole).mid(1, 4), 4);
    if (!start) {
        r.error = dataError();
        return r;
    }
    Loaded l;
    // At least kPowerProLength characters means the larger kind, cut to that length. At least
    // kSmallLength means the smaller kind, cut to 378. A shorter text is kept whole and must then
    // still pass the checks below.
    l.powerPro = whole.size() >= kPowerProLength;
    l.text = whole.size() >= kPowerProLength ? whole.left(kPowerProLength)
             : whole.size() >= kSmallLength  ? whole.left(kSmallLength)
                                             : whole;
    const int len = int(l.text.size());
    if (len < kLine + 1) {
        r.error = dataError();
        return r;
    }
    // The three hex digits kLine + 1 characters before the end give the last address without its
    // low digit, and the end adds F to it: "FAF" gives 0xFAFF.
    const std::optional<std::uint32_t> endHead = backup::hexNumber(QStringView(l.text).mid(len - kLine - 1, 3), 3);
    if (!endHead) {
        r.error = dataError();
        return r;
    }
    l.start = *start;
    l.end = (*endHead << 4) | 0xF;
    const bool rangeOk = l.powerPro ? (l.start == kPowerProStart && l.end == kPowerProEnd)
                                    : (l.start == kSmallStart && l.end == kSmallEnd);
    if (!rangeOk) {
        r.error = rangeError();
        return r;
    }

    // Every line as the restore reads it: the same layout, the same strict digits, addresses in order.
    const RestoreCheck lines = backup::parseLines(l.text, BackupLineForm::Line16, l.start);
    if (!lines.ok()) {
        r.error = {kFormatTitle, lines.error};
        return r;
    }
    // The bytes must fill the range exactly: 0x600 for the larger kind, 0x80 for the smaller one.
    const size_t needed = l.powerPro ? size_t(kPowerProEnd - kPowerProStart + 1) : size_t(kSmallEnd - kSmallStart + 1);
    if (size_t(lines.bytes.size()) != needed) {
        r.error = dataError();
        return r;
    }
    std::vector<std::uint8_t> bytes(lines.bytes.begin(), lines.bytes.end());

    ConsistTables &t = l.tables;
    if (l.powerPro) {
        // Larger layout, for consists 0 to 127: 256 bytes of lead pairs (high byte first), 256
        // bytes of rear pairs, then eight mid bytes per consist.
        for (size_t c = 0; c < 128; ++c) {
            t.CnstLead[0][c] = bytes[2 * c];
            t.CnstLead[1][c] = bytes[2 * c + 1];
            t.CnstRear[0][c] = bytes[256 + 2 * c];
            t.CnstRear[1][c] = bytes[257 + 2 * c];
            bool present = t.CnstLead[0][c] || t.CnstLead[1][c] || t.CnstRear[0][c] || t.CnstRear[1][c];
            for (size_t k = 0; k < 8; ++k) {
                t.CnstMids[k][c] = bytes[512 + 8 * c + k];
                present = present || t.CnstMids[k][c];
            }
            presence(t, int(c), present);
        }
    } else {
        // The smaller kind holds consists 112 to 127 at eight bytes each, starting with 127. Each
        // pair is stored low byte first, and only mid slots 0 to 3 are filled.
        for (size_t c = 127; c >= 112; --c) {
            const std::uint8_t *b = &bytes[8 * (127 - c)];
            t.CnstLead[1][c] = b[0];
            t.CnstLead[0][c] = b[1];
            t.CnstRear[1][c] = b[2];
            t.CnstRear[0][c] = b[3];
            t.CnstMids[1][c] = b[4];
            t.CnstMids[0][c] = b[5];
            t.CnstMids[3][c] = b[6];
            t.CnstMids[2][c] = b[7];
            bool present = false;
            for (int k = 0; k < 8; ++k)
                present = present || b[k];
            presence(t, int(c), present);
        }
    }
    r.loaded = std::move(l);
    return r;
}

} // namespace ConsistBackupFile
