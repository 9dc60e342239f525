#include "backup/ConsistRestoreFile.h"

#include "backup/RestoreFile.h"

#include "nce/MemoryMap.h"
#include "transfer/BackupText.h"

#include <optional>

namespace {

// The last line starts 47 characters (46 for plain lines) before the final blank line, so its address is at
// the same distance from the end in both line forms.
constexpr qsizetype kLastAddressFromEnd = 48;
constexpr qsizetype kPowerProFileLength = 4514; // 96 lines of 16 bytes
constexpr qsizetype kSmallFileLength = 378;     // 8 lines of 16 bytes

std::optional<std::uint32_t> hexValue(const QString &digits, qsizetype count)
{
    return backup::hexNumber(digits, int(count));
}


} // namespace

namespace backup {

ConsistRestoreFile checkConsistFile(const QString &fileText, bool smallSystem)
{
    ConsistRestoreFile r;
    r.text = fileText;
    const bool colon = r.text.startsWith(QLatin1Char(':'));
    const auto start = hexValue(r.text.mid(colon ? 1 : 0, 4), 4);
    if (!start) {
        r.error = dataError(13);
        return r;
    }
    const qsizetype limit = smallSystem ? kSmallFileLength : kPowerProFileLength;
    if (colon && r.text.size() > limit)
        r.text.truncate(limit);
    if (r.text.size() < kLastAddressFromEnd) {
        r.error = dataError(5);
        return r;
    }
    const auto lastLine = hexValue(r.text.mid(r.text.size() - kLastAddressFromEnd, 3), 3);
    if (!lastLine) {
        r.error = dataError(13);
        return r;
    }
    r.start = *start;
    r.end = (*lastLine << 4) | 0xF;
    const std::uint32_t first = smallSystem ? nce::kUsbConsistArea : nce::mem::kPowerProConsistLead;
    const std::uint32_t last = smallSystem ? nce::mem::kUsbConsistsEnd : nce::mem::kPowerProConsistEnd | 0xF;
    if (r.start != first || r.end != last)
        r.error = QStringLiteral("Not a Consist Backup File   \r\nfor this NCE System ");
    return r;
}

} // namespace backup
