/*
 * Carries out each named change of `TransferWrites` on the program's `TransferFlags`, which
 * `flags()` fetches from `MorvaneState::transfersOwned()` on every call. The scan moves through
 * `iCabReadStep` values 1, 2 and 4: `beginScanStep` sets 1, `beginCabDataBlocks` sets 2 with a
 * budget of nine polls, and `readTwinCabsNext` or `endScanStep(true)` sets 4. The three
 * found-lists grow only through `appendEntry`, which keeps each count within 64. The block-read
 * writers set the area together with the backup, view, turnout and restore flags, and
 * `endTransfer` puts the area back to the whole memory.
 */
#include "core/state/TransferWrites.h"

#include "core/MorvaneState.h"

#include <array>
#include <cstddef>

namespace {
// One more entry in a list of 64 and its count; a full list stays as it is.
void appendEntry(std::array<std::uint8_t, 64> &list, int &count, std::uint8_t value)
{
    // The count is also the next free index. At 64 the value is dropped and the count stays 64, so
    // it never runs past the array.
    if (count < 64)
        list[static_cast<std::size_t>(count++)] = value;
}
} // namespace

// Each writer fetches the flags from the state on every call; no reference to them is kept between
// calls.
TransferFlags &TransferWrites::flags() { return m_ms.transfersOwned(); }

// ---- The link's schedule -------------------------------------------------------------------------------------

void TransferWrites::endScanBatch(bool cabsToo)
{
    // The poll budget is always cleared, but `bNCECabs` is cleared only when `cabsToo` is set.
    flags().iPollCount = 0;
    if (cabsToo)
        flags().bNCECabs = false;
}

void TransferWrites::startScanPass()
{
    TransferFlags &f = flags();
    f.bCabScanDone = false;
    f.bCabDataRead = false;
    // Only the page list and the AIU list are zeroed here. The cab list and all counts stay as
    // they were, and `scanFromFirstPage` is what resets the counts.
    f.CabScanPages.fill(0);
    f.DetAIUList.fill(0);
}

void TransferWrites::scanFromFirstPage(bool usb)
{
    TransferFlags &f = flags();
    // The first page is written by hand with the count set to 1, so the first `addScanPage` call
    // appends at index 1.
    f.CabScanPages[0] = 0x8A;
    f.iCabScanCount = 1;
    f.iCabDataIndex = 0;
    f.byNextCabPage = usb ? nce::kFirstUsbScanPage : nce::kFirstScanPage;
    // The counts go to 0 but the cab list is not cleared. New finds overwrite it from index 0.
    f.iNumDetAIUs = 0;
    f.iNumDetCabs = 0;
}

void TransferWrites::serialScanReset()
{
    // Only the next status page and the budget change; the lists, counts and step stay.
    flags().byNextCabPage = nce::kFirstScanPage;
    flags().iPollCount = 0;
}

void TransferWrites::forgetTwinRead() { flags().bDCCTwinRead = false; }

void TransferWrites::resetScan()
{
    TransferFlags &f = flags();
    // Unlike `startScanPass`, this clears every list, count, step and flag of the scan, including
    // the DCC Twin read.
    f.CabScanPages.fill(0);
    f.DetCabList.fill(0);
    f.DetAIUList.fill(0);
    f.iNumDetCabs = f.iNumDetAIUs = 0;
    f.byNextCabPage = nce::kFirstScanPage;
    f.iCabScanCount = 0;
    f.iPollCount = 0;
    f.iCabDataIndex = 0;
    f.iCabReadStep = 1;
    f.bCabScanDone = f.bCabDataRead = false;
    f.bNCECabs = false;
    f.bDCCTwinRead = false;
}

void TransferWrites::resetIdle()
{
    TransferFlags &f = flags();
    // Only the fields of the transfer in flight are cleared; the scan's progress is left
    // untouched.
    f.iNCEMemArea = nce::MemArea::Memory;
    f.bNCEView = f.bNCETurns = f.bNCEBackup = false;
    f.bNCERestore = f.bMacroRest = f.bHandRestore = false;
    f.bNCEAIURead = false;
    f.bTurnOnly = f.bLoadedTurn = false;
}

void TransferWrites::setTurnoutsOnly(bool only) { flags().bTurnOnly = only; }

void TransferWrites::prepareTurnoutRead()
{
    flags().bTurnOnly = true;
    flags().bLoadedTurn = false;
}

void TransferWrites::resetArea() { flags().iNCEMemArea = nce::MemArea::Memory; }

// ---- The scan's batches --------------------------------------------------------------------------------------

void TransferWrites::beginScanStep()
{
    flags().iCabReadStep = 1;
    flags().bNCECabs = true;
}

void TransferWrites::setPollBudget(int polls) { flags().iPollCount = polls; }

// There is no lower bound, so the count can go below 0 until something sets it again.
void TransferWrites::countPoll() { --flags().iPollCount; }

void TransferWrites::endScanStep(bool twinCabsNext)
{
    TransferFlags &f = flags();
    f.bNCECabs = false;
    f.iPollCount = 0;
    // The next batch starts at step 4 when the DCC Twin's block is due, otherwise at step 1.
    f.iCabReadStep = twinCabsNext ? 4 : 1;
}

void TransferWrites::rewindCabRead()
{
    flags().iPollCount = 0;
    flags().iCabReadStep = 1;
}

void TransferWrites::readTwinCabsNext() { flags().iCabReadStep = 4; }

void TransferWrites::beginCabDataBlocks()
{
    // Step 2 marks the cab's later blocks; the budget of 9 matches the nine blocks that the header
    // says follow.
    flags().iPollCount = 9;
    flags().iCabReadStep = 2;
}

void TransferWrites::listFirstCabOnly()
{
    // The count is set to 1 without writing `DetCabList`, and only page slot 0 is rewritten;
    // `iCabScanCount` stays.
    flags().iNumDetCabs = 1;
    flags().CabScanPages[0] = 0x8A;
}

void TransferWrites::addScanPage(std::uint8_t page) { appendEntry(flags().CabScanPages, flags().iCabScanCount, page); }

void TransferWrites::cabDetected(std::uint8_t device) { appendEntry(flags().DetCabList, flags().iNumDetCabs, device); }

void TransferWrites::aiuDetected(std::uint8_t device) { appendEntry(flags().DetAIUList, flags().iNumDetAIUs, device); }

void TransferWrites::endStatusPhase(std::uint8_t firstPage)
{
    TransferFlags &f = flags();
    f.byNextCabPage = firstPage;
    f.bCabScanDone = true;
    f.iCabDataIndex = 0;
}

void TransferWrites::nextStatusPage() { ++flags().byNextCabPage; }

// Example with `iCabScanCount` 3: index 0→1 and 1→2 return false, and 2→3 resets the index to 0
// and returns true. With a count of 0 the first call already returns true.
bool TransferWrites::nextCabDataPage()
{
    TransferFlags &f = flags();
    ++f.iCabDataIndex;
    if (f.iCabDataIndex < f.iCabScanCount)
        return false;
    f.iCabDataIndex = 0;
    f.bCabDataRead = true;
    return true;
}

void TransferWrites::twinCabsRead()
{
    // Device 1 is listed first, then `endScanStep` (step 1, no polls), and only then is the twin
    // read marked done.
    cabDetected(1);
    endScanStep();
    flags().bDCCTwinRead = true;
}

void TransferWrites::beginAiuRead() { flags().bNCEAIURead = true; }

void TransferWrites::endAiuRead() { flags().bNCEAIURead = false; }

// ---- The block read, restore or table load in flight ---------------------------------------------------------

void TransferWrites::beginBlockRead(nce::MemArea area, bool backup, bool turnouts)
{
    TransferFlags &f = flags();
    // The view flag is always cleared, while backup and turnouts take the values passed in.
    f.iNCEMemArea = area;
    f.bNCEBackup = backup;
    f.bNCEView = false;
    f.bNCETurns = turnouts;
}

void TransferWrites::beginBackupRead(nce::MemArea area)
{
    // View, turnout and restore flags are left as the previous read set them.
    flags().iNCEMemArea = area;
    flags().bNCEBackup = true;
}

void TransferWrites::endBackup() { flags().bNCEBackup = false; }

void TransferWrites::endTransfer()
{
    // The backup, view, turnout and restore flags are not touched; their own writers end them.
    flags().iNCEMemArea = nce::MemArea::Memory;
    flags().iPollCount = 0;
}

void TransferWrites::cancelBackupOrRestore()
{
    flags().bNCEBackup = false;
    flags().bNCERestore = false;
}

void TransferWrites::abandonTurnoutRead()
{
    flags().bNCETurns = false;
    flags().bTurnOnly = false;
}

void TransferWrites::turnoutsLoaded()
{
    flags().bNCETurns = false;
    flags().bLoadedTurn = true;
}

void TransferWrites::beginWatch(nce::MemArea area)
{
    TransferFlags &f = flags();
    f.iNCEMemArea = area;
    f.bNCEBackup = f.bNCETurns = false;
    f.bNCEView = true;
}

void TransferWrites::endWatch() { flags().bNCEView = false; }

void TransferWrites::beginRestore(nce::MemArea area, bool macroWindow)
{
    // `bNCERestore` stays clear until `restoreStarted` is called.
    flags().iNCEMemArea = area;
    flags().bMacroRest = macroWindow;
}

void TransferWrites::restoreStarted() { flags().bNCERestore = true; }

void TransferWrites::restoreEnded() { flags().bNCERestore = false; }

void TransferWrites::endMacroRestore() { flags().bMacroRest = false; }

// The combined restore counts cabs from 1, not 0.
void TransferWrites::firstRestoredCab() { flags().iDetCabIndex = 1; }

void TransferWrites::nextRestoredCab() { ++flags().iDetCabIndex; }

void TransferWrites::scanAfterComboRestore()
{
    // Unlike `resetScan`, the scan-done, data-read and twin flags stay as they are, and
    // `bNCEAIURead` is cleared.
    TransferFlags &f = flags();
    f.CabScanPages.fill(0);
    f.DetCabList.fill(0);
    f.DetAIUList.fill(0);
    f.byNextCabPage = 137;
    f.CabScanPages[1] = 138;
    f.iCabScanCount = 2;
    f.iCabDataIndex = 0;
    f.iNumDetCabs = 0;
    f.bNCEAIURead = false;
    f.iNumDetAIUs = 0;
    f.iCabReadStep = 1;
}

void TransferWrites::beginCabWrite(nce::MemArea area, bool twinHandheld)
{
    flags().iNCEMemArea = area;
    flags().bHandRestore = twinHandheld;
}

void TransferWrites::endHandRestore() { flags().bHandRestore = false; }

void TransferWrites::endCabWrite()
{
    // Both the hand-held flag and the poll budget are cleared, while the area stays for
    // `endTransfer` to reset.
    flags().bHandRestore = false;
    flags().iPollCount = 0;
}
