// The page text of a write that changes a cab's recall stack (a deallocation, an allocation): the cab's 256-byte
// memory page as last read from the command station, with the record's six recall entries and its cab-parameter
// block written over it. Every other byte that the write covers goes back exactly as the cab holds it, so a page
// that was never read is refused: zeros would wipe the cab's own bytes.
#pragma once

#include "transfer/NceCabData.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

class CabPagePatch
{
public:
    // Where the record's bytes lie in the page.
    struct Layout {
        std::array<int, 6> entries; // page offset of each recall entry
        int entryBytes;
        int params; // page offset of the cab-parameter block
        int paramBytes;
    };
    static const Layout &layout(bool usb);

    struct Result {
        QString text;  // 16 plain lines of the page and one more CR LF
        QString error; // why nothing can be written
        bool ok() const { return error.isEmpty(); }
    };

    // `pageStart`: the page's first address (its low byte 0); `usb`: a system behind the NCE USB interface.
    // The writer puts every byte of the text at its own offset. `rec.MemoryPage` must hold the page as read.
    static Result pageText(std::uint32_t pageStart, bool usb, const NceCabData &rec);
    // The 256 bytes the write image carries, before they become text (for tests and logs).
    static QByteArray patchedPage(bool usb, const NceCabData &rec);
};
