// The programming track's view of the command-station link: the connection state, commands handed straight to
// the server, its program/verify mode, and the exclusive link taken and given back in one pair: the link's
// grant (cab and AIU polling held), the command queue and operate buffer held back, the main menus held.
#pragma once

#include "cveditor/ProgTrackLink.h"
#include "core/PollGate.h"

#include <functional>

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
    LinkController &m_link;
    const MorvaneState &m_state;
    std::function<void(bool)> m_enableMainMenus;
    bool m_held = false;
    PollGate::Hold m_pause;
    bool m_pausing = false;
};
