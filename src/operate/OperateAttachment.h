// Attaches the operate panels to the main window: the item list's Operate opens the throttle, accessory or
// Light-It panel of the current item, the Item menu's Deallocate stops a panel-run loco, Loco Tracking opens its
// window, and the exit path closes every panel without asking. Created by the program after the item list's
// attachment and destroyed before it and before the main window.
#pragma once

#include "core/PollGate.h"
#include "operate/BasicTurnoutControl.h"
#include "operate/OperatePanels.h"
#include "operate/ProgramOperateHost.h"

#include <functional>
#include <vector>

class ItemListAttachment;
class LinkAttach;
class MorvaneState;
class QString;
class MainWindowHost;

class OperateAttachment
{
public:
    OperateAttachment(MainWindowHost &window, MorvaneState &state, ItemListAttachment &itemList);
    ~OperateAttachment();
    OperateAttachment(const OperateAttachment &) = delete;
    OperateAttachment &operator=(const OperateAttachment &) = delete;

    OperatePanels &panels() { return m_panels; }
    OperateHost &host() { return m_host; }
    // The program's turnout service for the panels (the mimic panel's); nullptr: the plain one again.
    void setTurnoutControl(TurnoutControl *turnouts) { m_turnouts.target = turnouts ? turnouts : &m_basic; }
    // AIU reports of the link reach the open accessory panels; the connection goes with the panels.
    void bindLink(LinkAttach &link);

private:
    void writeListCell(const QString &rowKey, const QString &column, const QString &text);
    bool takeLink();

    MainWindowHost &m_window;
    MorvaneState &m_state;
    ItemListAttachment &m_itemList;
    ProgramOperateHost m_host;
    // The panels throw turnouts through whichever service the program gives; until then the plain one.
    struct TurnoutService : TurnoutControl {
        TurnoutControl *target = nullptr;
        QChar updateTurnoutState(int turnout, QChar direction) override
        {
            return target->updateTurnoutState(turnout, direction);
        }
        quint64 lastCommandSerial() const override { return target->lastCommandSerial(); }
    };
    BasicTurnoutControl m_basic;
    TurnoutService m_turnouts;
    OperatePanels m_panels;
    std::function<void(const QString &)> m_coreUnload;
    // One hold per panel question that took the link; each give-back ends one.
    std::vector<PollGate::Hold> m_linkHolds;
};
