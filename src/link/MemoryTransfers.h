// The hand-over to the memory-transfer engines: the link waits (bounded) until the server's memory access and
// polls are free, then calls a starter, which takes exclusive access and sends the first command; every reply
// the link's own tick does not wait for goes to the engines, which match it to their command by id.
#pragma once

#include "transfer/TransferRequest.h"

#include <QString>
#include <cstdint>

class MemoryTransfers
{
public:
    virtual ~MemoryTransfers() = default;

    virtual void startMemoryRead(const ReadRequest &request) = 0;
    // Checks the restore text whole, then takes the link and sends the first write. Returns the error shown
    // when the text was refused (nothing was sent), empty when the restore started.
    virtual QString startMemoryWrite(const WriteRequest &request) = 0;
    // Returns the error shown when the restore text could not be used (empty when the write started).
    virtual QString startCabMemWrite(const WriteRequest &request) = 0;
    // One batch of the cab and AIU scan, from the scan state of the shared state object.
    virtual void startScanStep() = 0;
    virtual void onReply(const QString &hex, quint32 id) = 0;
    // A transfer holds the link: the tick sends no queued command meanwhile.
    virtual bool busy() const = 0;

    // The points of the link's schedule where what the transfers are doing (`TransferFlags`) starts afresh.
    // No batch of the scan runs any more (and, with `cabsToo`, no cab batch is marked as running).
    virtual void endScanBatch(bool cabsToo) { (void)cabsToo; }
    // A new scan pass starts: nothing scanned, no page listed yet.
    virtual void startScanPass() {}
    // The pass lists its first page and has found nothing yet.
    virtual void scanFromFirstPage(bool usb) { (void)usb; }
    // The serial station's scan goes back to its first status page, no batch running.
    virtual void serialScanReset() {}
    // The DCC Twin's shared block is read again on the next scan.
    virtual void forgetTwinRead() {}
    // The connection went: the scan starts again from nothing.
    virtual void resetScan() {}
    // The connection went while no transfer ran: no transfer is asked for any more.
    virtual void resetIdle() {}
    // Whether the turnout-state read about to start is all (true) or goes on to the consists (false).
    virtual void setTurnoutsOnly(bool only) { (void)only; }
    // The area of the transfers is the whole memory again.
    virtual void resetArea() {}
    // A turnout-state read of its own is about to start: it reads the turnouts alone, and none is loaded yet.
    virtual void prepareTurnoutRead() {}
};
