// The command station as a consist transfer sees it: the connection kind, the exclusive use of the link,
// the command queue (all of a transfer's commands or none) with a bounded wait until it has drained, and
// the program's consist tables.
#pragma once

#include "cveditor/ConsistCommands.h"
#include "core/PendingWrites.h"
#include "core/PollGate.h"

#include <QString>

#include <chrono>
#include <vector>

class MorvaneState;

class ConsistStation
{
public:
    explicit ConsistStation(MorvaneState &state);

    bool connected() const;
    ConsistCommands::Connection connection() const;
    QString consistStatus() const;
    void storeTables(int consist, const ConsistCommands::Transfer &t);

    // The cab and AIU polls pause for the transfer; false when the link does not grant it within its bound.
    bool takeLink();
    bool queueCommands(const std::vector<QByteArray> &commands);
    // Each queued command may wait `perCommand` for its reply at the link; true only when the station
    // acknowledged every command queued since the last wait: false when one was lost (the queue emptied, the
    // link went down, no answer) or they were not all answered in time.
    bool waitQueueEmpty(std::chrono::milliseconds perCommand = std::chrono::milliseconds(5000));
    void giveBackLink();

private:
    MorvaneState &m_state;
    PollGate::Hold m_linkHold;
    PendingWrites m_writes;
};
