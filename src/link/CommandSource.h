// The command queue and the operate buffer as the link tick drains them. The application core's stores
// implement it; tests use a small fake.
#pragma once

#include <QByteArray>

struct QueuedCommand {
    QByteArray command;     // the command string; a first byte 0xFF marks an entry to skip
    int turnout = 0;
    int macroRow = 0;
    int macroColumn = 0;
};

class CommandSource
{
public:
    virtual ~CommandSource() = default;

    // Command queue.
    virtual bool queueEmpty() const = 0;
    virtual int queueReadIndex() const = 0;
    virtual int queueWriteIndex() const = 0;
    virtual QueuedCommand queueHead() const = 0;
    // Empties the entry at the read index and advances it; returns true when the queue has now run empty.
    virtual bool consumeQueueHead() = 0;
    virtual void clearQueue() = 0;

    // Operate buffer: eight slots, pending or free.
    virtual bool operatePending() const = 0;
    virtual void setOperatePending(bool pending) = 0;
    virtual bool slotPending(int slot) const = 0;
    virtual QByteArray slotCommand(int slot) const = 0;
    virtual void freeSlot(int slot) = 0;
    virtual int operateSearchStart() const = 0;
    virtual void setOperateSearchStart(int slot) = 0;

    // Windows that hold back a new connection: open editors, operate panels, the route macro window.
    virtual bool anyOperateSlotInUse() const = 0;
    virtual int openEditors() const = 0;
    virtual int operateCount() const = 0;
    virtual bool macroFormOpen() const = 0;
};
