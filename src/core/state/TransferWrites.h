// Every change to what the memory transfers are doing (`TransferFlags`), each by name: the transfer engine's jobs
// mark the scan's progress and the transfer in flight through these, and the link starts them afresh at the points
// of its schedule. Nothing else writes the flags; everyone reads them through `MorvaneState::transfers()`.
#pragma once

#include "nce/MemoryMap.h"

#include <cstdint>

class MorvaneState;
struct TransferFlags;

class TransferWrites
{
public:
    explicit TransferWrites(MorvaneState &state) : m_ms(state) {}

    // ---- The link's schedule -------------------------------------------------------------------------------
    // No batch of the scan runs any more (and, with `cabsToo`, no cab batch is marked as running).
    void endScanBatch(bool cabsToo);
    // A new scan pass starts: nothing scanned, no page listed yet.
    void startScanPass();
    // The pass lists its first page and has found nothing yet.
    void scanFromFirstPage(bool usb);
    // The serial station's scan goes back to its first status page, no batch running.
    void serialScanReset();
    // The DCC Twin's shared block is read again on the next scan.
    void forgetTwinRead();
    // The connection went: the scan starts again from nothing.
    void resetScan();
    // The connection went while no transfer ran: no transfer is asked for any more.
    void resetIdle();
    // Whether the turnout-state read about to start is all (true) or goes on to the consists (false).
    void setTurnoutsOnly(bool only);
    // A turnout-state read of its own is about to start: it reads the turnouts alone, and none is loaded yet.
    void prepareTurnoutRead();
    // The area of the transfers is the whole memory again.
    void resetArea();

    // ---- The scan's batches --------------------------------------------------------------------------------
    // A batch starts at the first read of a cab, and runs.
    void beginScanStep();
    // The batch may send this many more polls.
    void setPollBudget(int polls);
    // One poll of the batch is spent.
    void countPoll();
    // The batch ends: none runs, none of its polls is left, and the next one reads a cab from its first block
    // (or, with `twinCabsNext`, the DCC Twin's block of its two cabs).
    void endScanStep(bool twinCabsNext = false);
    // The cab read goes back to its first block with no poll left (a conflict stopped it).
    void rewindCabRead();
    // The next read is the DCC Twin's block of its two cabs.
    void readTwinCabsNext();
    // The cab's first block is read: nine more follow.
    void beginCabDataBlocks();
    // The status phase found no cab: the data phase reads the first cab page alone.
    void listFirstCabOnly();
    // A page whose cab answered the status read (the list stops when full).
    void addScanPage(std::uint8_t page);
    // A cab or an AIU that answered the status read (each list stops when full).
    void cabDetected(std::uint8_t device);
    void aiuDetected(std::uint8_t device);
    // The status phase is over; the data phase starts at the first listed page, and the next status pass at
    // `firstPage`.
    void endStatusPhase(std::uint8_t firstPage);
    // On to the next status page.
    void nextStatusPage();
    // On to the next listed page of the data phase; true when the page just read was the last one (the data
    // phase is then complete and starts again at the first page).
    bool nextCabDataPage();
    // The DCC Twin's block of its two cabs is read: its cab is listed and the batch ends.
    void twinCabsRead();
    // The AIU status read of the device in hand is asked for, or has answered.
    void beginAiuRead();
    void endAiuRead();

    // ---- The block read, restore or table load in flight ---------------------------------------------------
    // A block read of `area` starts: a backup (or a window's load) unless `backup` is false, a turnout-state read
    // when `turnouts` is set; no watch runs.
    void beginBlockRead(nce::MemArea area, bool backup, bool turnouts);
    // A backup read of `area` follows on from the read before it.
    void beginBackupRead(nce::MemArea area);
    // No backup read is in flight any more.
    void endBackup();
    // The transfer is over: the area is the whole memory again and no poll of it is left.
    void endTransfer();
    // The memory window was closed: no backup and no restore is in flight.
    void cancelBackupOrRestore();
    // The turnout-state read ended without the states: none is read, and the next read is not turnouts alone.
    void abandonTurnoutRead();
    // The turnout states came.
    void turnoutsLoaded();
    // The memory watch of `area` runs, and no backup or turnout read.
    void beginWatch(nce::MemArea area);
    void endWatch();
    // A restore of `area` is asked for (by the macro window when `macroWindow` is set).
    void beginRestore(nce::MemArea area, bool macroWindow);
    // The restore sends, and has ended.
    void restoreStarted();
    void restoreEnded();
    // The macro window's restore has ended.
    void endMacroRestore();
    // The combined restore steps to the first listed cab, and on to the next.
    void firstRestoredCab();
    void nextRestoredCab();
    // After a combined restore the next scan reads the two pages the restore wrote, and has found nothing yet.
    void scanAfterComboRestore();
    // A write of cab memory in `area` starts (the DCC Twin's hand-held cabs when `twinHandheld` is set).
    void beginCabWrite(nce::MemArea area, bool twinHandheld);
    // The DCC Twin's hand-held cab restore is over.
    void endHandRestore();
    // The cab memory write is over, with no poll of it left.
    void endCabWrite();

private:
    TransferFlags &flags();

    MorvaneState &m_ms;
};
