// Cab page reads with the recall-stack check, and the DCC Twin's own cabs. The scan marks and releases the
// items of the recall stacks it reads through the same checks. It runs inside the block read of a cab page
// and inside the scan, on their frame.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/NceCabData.h"

#include <QByteArray>
#include <QString>

class EngineFrame;

class CabReadJob : private JobContext
{
public:
    CabReadJob(EngineFrame &frame, const JobServices &services);

    // A block read of one cab's page for the cab status window (or, `forAllocation`, the cab allocation
    // window) begins, or the block read that begins reads no cab page.
    void beginRefresh(int cab, bool forAllocation);
    void endRefresh();
    bool refreshing() const { return m_refreshing; }
    bool forAllocation() const { return m_allocation; }
    // The cab's page is read (`read`, from its first byte): its record, its recall stack, then the window that
    // asked. An AIU's page reads the AIU's inputs first, through the same block read.
    void cabRefreshStep(const QByteArray &read);
    // The DCC Twin's block of its two cabs as read (hex, from offset 0x7C), taken into both cabs' records.
    bool twinDecode(const QString &blockHex);

    // The items of a cab's recall stack marked as held by the cab, or released; false (after the conflict
    // message) when an item is run by one of the program's own controllers.
    bool markRecallStack(int cab, const NceCabData &rec, bool twoDigitCab);
    bool releaseRecallStack(int cab, const NceCabData &prev);

private:
    void cabRefreshFinish();
    void refreshConflict();
    void conflictMessage(int item, const QString &cabText);

    TransferItems &m_items;
    TransferCabs &m_cabs;
    // The page read in flight: its cab and window, and how far the USB read of an AIU's inputs has come.
    enum class AiuStep { None, Pointer, Read };
    bool m_refreshing = false;
    bool m_allocation = false;
    int m_cab = 0;
    AiuStep m_aiuStep = AiuStep::None;
};
