/*
 * Keeps a cab's 256-byte memory page and puts recall entries and the cab-parameter block over it
 * at the offsets of its layout, then formats the whole page as the text of a page write. Every
 * change goes through put(), which refuses anything outside the page or any malformed digits.
 */
#include "ncedata/CabPagePatch.h"

#include "transfer/BackupText.h"

#include <array>

namespace {

// Offsets of the six recall entries; with 13-byte USB entries position 0 covers 0x20 to 0x2C and
// position 1 begins at 0x2D, right after it.
constexpr std::array<int, 6> kPowerProEntries = {0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4};
constexpr std::array<int, 6> kUsbEntries = {0x20, 0x2D, 0x88, 0x98, 0xA8, 0xB8};

// The bytes of a hexadecimal text, or empty when it is not one.
QByteArray hexBytes(const QString &digits)
{
    // An odd number of digits is refused outright; a pair that is not hexadecimal ends the
    // conversion with an empty result.
    if (digits.size() % 2 != 0)
        return {};
    QByteArray out;
    out.reserve(digits.size() / 2);
    for (int k = 0; k < digits.size(); k += 2) {
        bool ok = false;
        const int v = digits.mid(k, 2).toInt(&ok, 16);
        if (!ok)
            return {};
        out.append(static_cast<char>(v));
    }
    return out;
}

} // namespace

CabPagePatch::CabPagePatch(std::uint32_t pageAddress, Layout layout, const QString &pageHex)
    : m_address(pageAddress & 0xFFFF00u), m_layout(layout)
{
    // Only the first 512 digits are read; a shorter or malformed reply leaves the patch unread.
    const QByteArray page = hexBytes(pageHex.left(2 * kPageBytes));
    if (page.size() != kPageBytes)
        return;
    m_page = page;
    m_read = true;
}

int CabPagePatch::entryOffset(Layout layout, int position)
{
    // The -1 for a bad position makes put() refuse it.
    if (position < 0 || position >= kPositions)
        return -1;
    return layout == Layout::PowerPro ? kPowerProEntries[size_t(position)] : kUsbEntries[size_t(position)];
}

int CabPagePatch::entryBytes(Layout layout) { return layout == Layout::PowerPro ? 18 : 13; }

int CabPagePatch::paramsOffset(Layout layout) { return layout == Layout::PowerPro ? 0x50 : 0x3A; }

int CabPagePatch::paramsBytes(Layout layout) { return layout == Layout::PowerPro ? 16 : 6; }

bool CabPagePatch::put(int offset, int count, const QString &digits)
{
    if (!m_read || offset < 0 || offset + count > kPageBytes)
        return false;
    // Digits beyond the block's size are ignored; too few are refused before the page is touched.
    const QByteArray b = hexBytes(digits.left(2 * count));
    if (b.size() != count)
        return false;
    m_page.replace(offset, count, b);
    return true;
}

bool CabPagePatch::setRecallEntry(int position, const QString &entryDigits)
{
    return put(entryOffset(m_layout, position), entryBytes(m_layout), entryDigits);
}

bool CabPagePatch::setCabParams(const QString &digits)
{
    return put(paramsOffset(m_layout), paramsBytes(m_layout), digits);
}

CabPagePatch::WriteText CabPagePatch::writeText() const
{
    if (!m_read)
        return {QString(), QStringLiteral("The cab's page has not been read: nothing is written")};
    const QString hex = QString::fromLatin1(m_page.toHex().toUpper());
    QString text;
    for (int line = 0; line < 16; ++line)
        text += backup::line(BackupLineForm::Plain, m_address + 16u * std::uint32_t(line), hex.mid(32 * line, 32));
    return {text + QString::fromLatin1(backup::kCrLf), QString()};
}
