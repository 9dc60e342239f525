// Cab page reads with the recall-stack check, and the DCC Twin's own cabs. The scan marks and releases the
// items of the recall stacks it reads through the same checks. It runs inside the block read of a cab page
// and inside the scan, on their frame.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/NceCabData.h"

#include <QString>

class EngineFrame;
struct TransferState;

class CabReadJob
{
public:
    CabReadJob(EngineFrame &frame, const JobServices &services, TransferState &state);

    // The cab's page is read: its record, its recall stack, then the window that asked.
    void cabRefreshStep();
    // The DCC Twin's block of its two cabs as read (hex, from offset 0x7C), taken into both cabs' records.
    bool twinDecode(const QString &blockHex);

    // The items of a cab's recall stack marked as held by the cab, or released; false (after the conflict
    // message) when an item is run by one of the program's own controllers.
    bool markRecallStack(int cab, const NceCabData &rec, bool twoDigitCab);
    bool releaseRecallStack(int cab, const NceCabData &prev);

private:
    void cabRefreshFinish(bool twinHandOver);
    void refreshConflict();
    void conflictMessage(int item, const QString &cabText);

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
    TransferLink &m_link;
    TransferView &m_view;
    TransferItems &m_items;
    TransferCabs &m_cabs;
};
