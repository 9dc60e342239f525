// What a memory transfer is asked to do, handed whole to the starter that runs it: the area, the address range
// and what the bytes are for (or, for a restore, the backup text they come from).
#pragma once

#include "nce/MemoryMap.h"

#include <QString>

#include <cstdint>

// What the bytes of a block read are for.
enum class ReadPurpose {
    Backup,   // saved to a backup file, or loaded into a table (consists, macros, the setup area, cab pages)
    View,     // shown in the memory watch, pass after pass
    Turnouts, // the turnout states of the serial PowerPro
    // One cab's page for the cab allocation window, which lists its recall stack.
    CabAllocation,
};

struct ReadRequest {
    nce::MemArea area = nce::MemArea::Memory;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    ReadPurpose purpose = ReadPurpose::Backup;
    int cab = 0; // the cab whose page is read (CabAllocation)
};

// What the bytes of a write are for, where that changes how it runs or ends.
enum class WritePurpose {
    Restore,      // a backup file written back
    MacroWindow,  // the route macro window's table, whose window is told when the write has ended
    TwinHandheld, // the DCC Twin's hand-held pages, written through its shared block
    // One cab's recall stack from the cab allocation window.
    CabAllocation,
};

struct WriteRequest {
    nce::MemArea area = nce::MemArea::Memory;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    QString text; // the backup text the bytes come from, checked whole before the first write
    WritePurpose purpose = WritePurpose::Restore;
    int twinCab = -1; // CabAllocation on a DCC Twin: its own cab (0 or 1) whose entry is written, else -1
};
