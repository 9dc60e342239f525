// The main window's link to its command station: owns the link session (the program's own server and the link
// tick) and shows what the link reports in the frame: the status-bar lamps and caption, the splash's progress
// line, time-outs, and the end of start-up. It is also the core's way to the server (ServerControl).
#pragma once

#include "core/ServerControl.h"

#include <QObject>
#include <memory>

class LinkSession;
class MorvaneState;
class Settings;
class frmMorvane;

class MainLink : public QObject, public ServerControl
{
    Q_OBJECT
public:
    MainLink(frmMorvane &main, MorvaneState &state, Settings &settings, QString serverProgram = {});
    ~MainLink() override;

    void start();
    LinkSession &session() { return *m_session; }

    bool NCEMemAccess() const override;
    void setNumberAIUs(qint16 count) override;
    void setNumberCabs(qint16 count) override;
    void SetEmStop() override;
    void ClearEmStop() override;
    void TrackPower(bool enable) override;
    void setOperateState(bool locked) override;
    void StopAllEvents() override;

private:
    void showLink();

    frmMorvane &m_main;
    MorvaneState &m_state;
    std::unique_ptr<LinkSession> m_session;
};
