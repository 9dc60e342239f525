// The 64 cab records the link's scans fill (the pages scanned and the cabs and AIUs found are the
// transfers' `TransferFlags`). The link writes them (through `MorvaneState::cabsOwned()`; the engines through
// `TransferCabs`); others read `MorvaneState::cabs()`.
#pragma once

#include "core/clsNCECab.h"

#include <array>
#include <cstdint>

struct CabTables {
    // The cab template and the 64 cab records, indexed by cab address (the key "0".."63").
    clsNCECab objBlankCab = clsNCECab::blankTemplate();
    std::array<clsNCECab, 64> CabList;

    CabTables() { resetCabList(); }
    void reset()
    {
        *this = CabTables{};
    }
    // Every cab record back to the template (its Parameters; CabParams and Scanned stay).
    void resetCabList()
    {
        const TaggedValue blank = objBlankCab.Parameters();
        for (clsNCECab &cab : CabList)
            cab.setParameters(blank);
    }
};
