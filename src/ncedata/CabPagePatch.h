// One cab's memory page as the command station gave it, with the recall entries and the cab-parameter block
// that a write changes put over it. Every byte nobody changed goes back exactly as it was read, and a page that
// was never read gives no text to write: zeros would overwrite what the cab holds.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class CabPagePatch
{
public:
    // Where the recall entries and the cab-parameter block lie: the PowerPro's page (entries of 18 bytes,
    // 16 parameter bytes) or the page of a system behind the NCE USB interface (13 bytes, 6 parameter bytes).
    enum class Layout { PowerPro, UsbMemory };

    static constexpr int kPageBytes = 256;
    static constexpr int kPositions = 6;

    // Nothing read: nothing can be written.
    CabPagePatch() = default;
    // The page at `pageAddress` as a page read returned it, two hexadecimal digits a byte; a reply that does
    // not hold the whole page leaves the patch unread.
    CabPagePatch(std::uint32_t pageAddress, Layout layout, const QString &pageHex);

    bool isRead() const { return m_read; }
    std::uint32_t pageAddress() const { return m_address; }
    Layout layout() const { return m_layout; }
    const QByteArray &bytes() const { return m_page; }

    static int entryOffset(Layout layout, int position);
    static int entryBytes(Layout layout);
    static int paramsOffset(Layout layout);
    static int paramsBytes(Layout layout);

    // Puts a recall entry (its hexadecimal digits, at least as many as the layout's entry has bytes) on stack
    // position 0-5; false, and nothing changed, for another position or digits that are not such a text.
    bool setRecallEntry(int position, const QString &entryDigits);
    // Puts the cab-parameter block (its hexadecimal digits) over the page's; false as above.
    bool setCabParams(const QString &digits);

    // The text the cab page write takes: 16 lines, each the line's address as four hexadecimal digits, two
    // blanks and four groups of eight digits after two blanks each, CR LF; one more CR LF at the end.
    struct WriteText {
        QString text;
        QString error; // why there is nothing to write
        bool ok() const { return error.isEmpty(); }
    };
    WriteText writeText() const;

private:
    bool put(int offset, int count, const QString &digits);

    bool m_read = false;
    std::uint32_t m_address = 0;
    Layout m_layout = Layout::PowerPro;
    QByteArray m_page;
};
