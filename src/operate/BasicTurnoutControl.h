#pragma once

#include "operate/TurnoutControl.h"
#include "operate/TurnoutThrows.h"

#include <functional>
#include <optional>
#include <utility>

class MorvaneState;
class OperateHost;

// Throwing a turnout without the mimic panel: records the commanded position in the turnout tables and in the
// owning accessory item, queues the accessory command, and tells the owner's open accessory panel. The mimic
// panel's own turnout update (which also redraws diagrams and follows turnout links) takes its place when a
// mimic set is in use.
class BasicTurnoutControl : public TurnoutControl
{
public:
    // notifyPanel(owner item number, button index): the owner's accessory panel shows the output.
    using PanelNotifier = std::function<void(int ownerItemNumber, int buttonIndex)>;

    BasicTurnoutControl(MorvaneState &state, OperateHost &host, PanelNotifier notifyPanel);

    QChar updateTurnoutState(int turnout, QChar direction) override;
    quint64 lastCommandSerial() const override { return m_lastSerial; }

private:
    // Records the position of `address` in the tables and its owner item; answers the owner's panel button.
    std::optional<std::pair<int, int>> record(int address, bool normal);

    MorvaneState &m_state;
    OperateHost &m_host;
    PanelNotifier m_notify;
    quint64 m_lastSerial = 0;
    TurnoutThrows m_throws;
};
