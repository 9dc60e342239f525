// The CV clipboard every open editor copies into and pastes from: the main page, the extended page with
// the hidden accessory slots and the SUSI CVs, and four index pages. Lives as long as the program; never
// saved; a flag once set stays set.
#pragma once

#include "core/clsItem.h"

#include <array>
#include <cstdint>

struct CvClipboard {
    std::array<quint8, 256> byCopyMainCVs{};
    std::array<quint8, 512> byCopyExtdCVs{};  // CV 257-512, hidden slots 0-127, SUSI CV 897-1024
    std::array<quint8, 1024> byCopyIndxCVs{}; // index pages 1-4
    // The speed-table editors' copy buffers (VStart, VMid, VHigh; speed steps 1-28), zeroed when the
    // connection is reset.
    std::array<quint8, 3> bySpTb3Copy{};
    std::array<quint8, 28> bySpTb28Copy{};
    bool bCVsCopied = false;
    bool bIndxCVsCopied = false;

    // Copies every CV of the item; an item without index pages leaves the index part as it was.
    void copyFrom(const clsItem &item);
    // Each paste overwrites one part of the item; false (nothing changed) when that part holds no copy.
    bool pasteMain(clsItem &item) const;
    // The hidden slots that link an output to another item's output are the item's own: never pasted.
    bool pasteExtended(clsItem &item) const;
    bool pasteIndexed(clsItem &item) const;

    static bool isLinkSlot(int slot);
};
