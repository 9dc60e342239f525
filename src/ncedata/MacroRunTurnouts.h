// The turnout services a macro run goes through, so that the turnout table, the mimic diagrams, the item list
// and the accessory panels follow the turnouts a run sets. The mimic panel gives them.
#pragma once

#include "core/CommandQueue.h"

#include <QByteArray>
#include <QChar>

#include <utility>
#include <vector>

class MacroRunTurnouts
{
public:
    virtual ~MacroRunTurnouts() = default;
    // Sets the turnout (and a turnout linked to it) as a click would and queues its accessory command with the
    // macro-grid cell it came from. `turnout` becomes the output address.
    virtual QChar UpdateTurnoutState(int &turnout, QChar direction, int row, int col) = 0;
    // The serial of the command the last UpdateTurnoutState queued for its turnout (0: none).
    virtual quint64 lastCommandSerial() const = 0;
    // Records the position a command station's own macro sets: no command is queued.
    virtual void SetTurnoutConnect(int turnout, QChar direction) = 0;
    // Queues an accessory command and moves the turnout's cells on the diagrams.
    virtual QueueResult GenCmdPkt(const QByteArray &command, int turnout, QChar direction, int row, int col) = 0;
    // An accessory entry sent as it stands: records the position, queues the command with its macro-grid cell
    // and moves the cells. A command that never reaches the station shows the turnout where it was again.
    virtual QueueResult runAccessory(const QByteArray &command, int turnout, QChar direction, int row, int col) = 0;
    // The positions a station's own macro sets, run by the command queued under `serial` (0: refused): recorded
    // now, and shown where they were again when that command never reaches the station.
    virtual void showStationMacro(quint64 serial, const std::vector<std::pair<int, QChar>> &turnouts) = 0;
};
