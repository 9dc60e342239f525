// Cab page reads with the recall-stack check, and the DCC Twin's own cabs. The scan marks and releases the
// items of the recall stacks it reads through the same checks.
#pragma once

#include "transfer/NceCabData.h"

#include <QString>

class EngineFrame;
class MorvaneState;
struct TransferState;

class CabReadJob
{
public:
    explicit CabReadJob(EngineFrame &frame);

    // The cab's page is read: its record, its recall stack, then the window that asked.
    void cabRefreshStep();
    // The DCC Twin's block of its two cabs, read four bytes at a time during a scan.
    void twinRawStep();

    // The items of a cab's recall stack marked as held by the cab, or released; false (after the conflict
    // message) when an item is run by one of the program's own controllers.
    bool markRecallStack(int cab, const NceCabData &rec, bool twoDigitCab);
    bool releaseRecallStack(int cab, const NceCabData &prev);

private:
    void cabRefreshFinish(bool twinHandOver);
    void refreshConflict();
    void conflictMessage(int item, const QString &cabText);
    bool twinDecode();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
};
