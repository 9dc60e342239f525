// What a memory transfer is asked to do, handed whole to the starter that runs it: the area, the address range
// and what the bytes are for (or, for a restore, the backup text they come from), with the names the transfer
// needs from whoever asked for it.
#pragma once

#include "nce/MemoryMap.h"

#include <QString>

#include <cstdint>

// What the bytes of a block read are for.
enum class ReadPurpose {
    Backup,   // saved to a backup file, or loaded into a table (consists, cab pages)
    View,     // shown in the memory watch, pass after pass
    Turnouts, // the turnout states of the serial PowerPro
    // One cab's page for the cab allocation window, which lists its recall stack.
    CabAllocation,
    // One cab's page for the hand-held cab status window.
    CabStatus,
    // The macro area for the route macro window's table: station macro 0 goes to table macro `firstMacro`.
    MacroRetrieve,
    // The setup area for the setup window: the version (and on the PowerPro the software date) follow it.
    Setup,
};

struct ReadRequest {
    nce::MemArea area = nce::MemArea::Memory;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    ReadPurpose purpose = ReadPurpose::Backup;
    int cab = 0;        // the cab whose page is read (CabAllocation, CabStatus)
    QString fileName{}; // the name the save box offers for a macro or hand-held backup
    int firstMacro = 0; // MacroRetrieve: the table macro station macro 0 goes to
};

// What the bytes of a write are for, where that changes how it runs or ends.
enum class WritePurpose {
    Restore,      // a backup file written back
    MacroWindow,  // the route macro window's table, whose window is told when the write has ended
    TwinHandheld, // the DCC Twin's hand-held pages, written through its shared block
    // One cab's recall stack from the cab allocation window.
    CabAllocation,
    // One cab's recall stack from the hand-held cab status window (an item deallocated from the cab).
    CabStatus,
};

struct WriteRequest {
    nce::MemArea area = nce::MemArea::Memory;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    QString text; // the backup text the bytes come from, checked whole before the first write
    WritePurpose purpose = WritePurpose::Restore;
    int twinCab = -1; // CabAllocation or CabStatus on a DCC Twin: its own cab (0 or 1) whose entry is written, else -1
    // The combined restore the program runs itself after connecting: it ends quietly, with no message.
    bool afterConnect = false;
};
