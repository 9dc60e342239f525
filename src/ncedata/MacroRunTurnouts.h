// The turnout services a macro run goes through, so that the turnout table, the mimic diagrams, the item list
// and the accessory panels follow the turnouts a run sets. The mimic panel gives them.
#pragma once

#include "core/CommandQueue.h"

#include <QByteArray>
#include <QChar>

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
};
