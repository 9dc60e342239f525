// The programming track's view of the command-station link: the connection state, commands handed straight to
// the server, its program/verify mode, and the exclusive link taken and given back in one pair: the link's
// grant (cab and AIU polling held) once no transfer runs, the memory's turn (no transfer or memory window in
// between), the command queue and operate buffer held back, the main menus held.
#pragma once

#include "cveditor/ProgTrackLink.h"
#include "core/PollGate.h"
#include "link/MemoryTurn.h"

#include <functional>
#include <memory>

class LinkController;
class MorvaneState;

class LinkProgTrackLink : public ProgTrackLink
{
public:
    LinkProgTrackLink(LinkController &link, const MorvaneState &state, std::function<void(bool)> enableMainMenus);

    Connection connection() const override;
    void send(const QByteArray &command, std::function<void(quint32 id)> taken) override;
    void setProgVrfyMode(bool on) override;
    void takeLink(std::function<void(bool granted)> done) override;
    void giveBackLink() override;
    void pausePolls(std::function<void()> ready) override;
    void resumePolls() override;

private:
    // After the grant: the memory's turn, or the grant given back.
    void awaitTurn(std::function<void(bool)> done);

    LinkController &m_link;
    const MorvaneState &m_state;
    std::function<void(bool)> m_enableMainMenus;
    bool m_held = false;
    PollGate::Hold m_pause;
    bool m_pausing = false;
    MemoryTurn m_turn; // from the grant until the link is given back
    // Answers that come after this link is gone do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
