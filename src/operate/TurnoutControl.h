#pragma once

#include <QChar>
#include <QtGlobal>

// Throwing one turnout or accessory address: records the new position, puts the accessory command on the
// command queue and tells the windows that show it. The mimic panel owns it; the operate panels only call it.
class TurnoutControl
{
public:
    virtual ~TurnoutControl() = default;
    // turnout: 1-2044 (3000 and above: the turnout at turnout - 3000 reached through a link);
    // direction 'N', 'R' or 'F' (toggle). Answers the direction set, 'N' or 'R'.
    virtual QChar updateTurnoutState(int turnout, QChar direction) = 0;
    // The serial of the command the last updateTurnoutState queued for its turnout (0: none was queued), by
    // which the command queue's `settled` tells the thrower what became of it. A throw that never reached the
    // station is put back by the service itself wherever it shows turnouts.
    virtual quint64 lastCommandSerial() const = 0;
};
