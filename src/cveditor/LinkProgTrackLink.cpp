#include "cveditor/LinkProgTrackLink.h"

#include "core/MorvaneState.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"

LinkProgTrackLink::LinkProgTrackLink(LinkController &link, const MorvaneState &state,
                                     std::function<void(bool)> enableMainMenus)
    : m_link(link), m_state(state), m_enableMainMenus(std::move(enableMainMenus))
{
}

ProgTrackLink::Connection LinkProgTrackLink::connection() const
{
    Connection c;
    c.connected = m_state.link().bConnected && !m_state.link().bShutDown && m_link.server() && m_link.server()->isAvailable();
    c.nceUsb = m_state.link().bNCEUSB;
    c.usbSoftVersion = m_state.link().iUSBSoftVer;
    c.usbConfig = m_state.link().iUSBConfig;
    c.systemType = m_state.link().iSystemType;
    return c;
}

void LinkProgTrackLink::send(const QByteArray &command, std::function<void(quint32)> taken)
{
    CommandServer *server = m_link.server();
    if (!server || !connection().connected) {
        taken(0);
        return;
    }
    server->queueCommandAsync(command, std::move(taken));
}

void LinkProgTrackLink::setProgVrfyMode(bool on)
{
    if (CommandServer *server = m_link.server())
        server->setProgVrfyMode(on);
}

void LinkProgTrackLink::takeLink(std::function<void(bool)> done)
{
    const std::weak_ptr<bool> alive = m_alive;
    if (m_turn) {
        m_link.requestExclusiveAccess(std::move(done));
        return;
    }
    // A run moves the station into programming mode and out again: a transfer or a window at the memory ends
    // first, and none starts until the run gives the turn back.
    m_link.whenNoTransfer(&m_link, [this, alive, done = std::move(done)](bool ended) {
        if (alive.expired())
            return;
        if (!ended) {
            done(false);
            return;
        }
        m_link.requestExclusiveAccess([this, alive, done](bool granted) {
            if (alive.expired())
                return;
            if (!granted) {
                done(false);
                return;
            }
            awaitTurn(done);
        });
    });
}

void LinkProgTrackLink::awaitTurn(std::function<void(bool)> done)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_link.awaitMemoryTurn(&m_link, false, [this, alive, done = std::move(done)](MemoryTurn turn) {
        if (alive.expired())
            return;
        if (!turn) {
            m_link.releaseExclusiveAccess();
            done(false);
            return;
        }
        m_turn = std::move(turn);
        if (!m_held) {
            m_held = true;
            m_link.holdTraffic(true);
            if (m_enableMainMenus)
                m_enableMainMenus(false);
        }
        done(true);
    });
}

void LinkProgTrackLink::giveBackLink()
{
    if (!m_held)
        return;
    m_held = false;
    m_turn.release();
    m_link.holdTraffic(false);
    m_link.releaseExclusiveAccess();
    if (m_enableMainMenus)
        m_enableMainMenus(true);
}

void LinkProgTrackLink::pausePolls(std::function<void()> ready)
{
    if (m_pause || m_pausing) {
        ready();
        return;
    }
    m_pausing = true;
    m_link.requestHold([this, ready = std::move(ready)](PollGate::Hold hold) {
        m_pausing = false;
        m_pause = std::move(hold);
        ready();
    });
}

void LinkProgTrackLink::resumePolls() { m_link.giveBack(m_pause); }
