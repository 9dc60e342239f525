// The turnout throws whose accessory commands the station has not acknowledged yet, and the position each
// turnout had when the station last took a command for it. A throw that never reached the station is put back:
// the turnout returns to that position everywhere it is shown, unless a later throw of it is still on its way.
#pragma once

#include "core/WriteOutcome.h"

#include <QObject>

#include <functional>
#include <map>

class CommandQueue;

class TurnoutThrows : public QObject
{
    Q_OBJECT
public:
    // Shows `turnout` at `normal` again, sending nothing.
    using PutBack = std::function<void(int turnout, bool normal)>;

    TurnoutThrows(CommandQueue &queue, PutBack putBack, QObject *parent = nullptr);

    // The command of a throw of `turnout` to `normal` was queued under `serial` (0: it was refused); `before`
    // is the position the turnout had. One command may throw several turnouts (a station's own macro).
    void thrown(quint64 serial, int turnout, bool normal, bool before);

private:
    void onSettled(quint64 serial, WriteOutcome outcome);
    bool openFor(int turnout) const;

    struct Throw {
        int turnout = 0;
        bool normal = true;
    };
    PutBack m_putBack;
    std::multimap<quint64, Throw> m_open;
    // The position to return to while no throw of the turnout is on its way.
    std::map<int, bool> m_settled;
};
