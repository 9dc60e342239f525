// Attaches the command-station link to the main window: the session with its own server, the status-bar panels
// of the link, the caption, the USB status box and server log list, the NCE and Diagnostics menu entries of
// the link, the choice among several systems, the time-out messages, and the exit path's steps.
#pragma once

#include <QObject>
#include <memory>

class LinkSession;
class MorvaneState;
class Settings;
class TransferItems;
class TransferDriver;
class MainTransferView;
class MainWindowHost;

class LinkAttach : public QObject
{
    Q_OBJECT
public:
    LinkAttach(MainWindowHost &window, MorvaneState &state, Settings &settings, QObject *parent = nullptr);
    ~LinkAttach() override;

    // Starts the server and the link; call after the main window's start-up.
    void start();
    LinkSession &session() { return *m_session; }
    // The item list the memory transfers mark cab-run items in; null while none is attached.
    void setTransferItems(TransferItems *items);
    // A cab page read for the hand-held cab status or the cab allocation window runs.
    bool cabRefreshRunning() const;
    // The engines themselves, for the windows that steer a running transfer (the memory watch's pause), and
    // the view through which they reach the Diagnostics menu's windows.
    TransferDriver &transferDriver();
    MainTransferView &transferView();
    // The window that takes macro reads and the end of macro writes; null while none.
    void setMacroView(class TransferView *view);
    // The hand-held cab status window, which takes its page reads and the end of its page writes; null while none.
    void setCabStatusView(class TransferView *view);
    // The cab records as the transfers write them: the windows that change a cab's record write it here.
    class TransferCabs &transferCabs();

private:
    void showLink();
    void showTimeOut(const QString &title, const QString &text);
    void addServerLine(const QString &line);
    void lockForScan(bool scanning);
    void showEmergencyStop(int state);
    void showSelectConnection();

    MainWindowHost &m_window;
    MorvaneState &m_state;
    std::unique_ptr<LinkSession> m_session;
    std::unique_ptr<class LinkServerControl> m_control;
    std::unique_ptr<class LinkCoreControl> m_coreControl;
    std::unique_ptr<class LinkTransfers> m_transfers;
    QWidget *m_wait = nullptr;
    bool m_timeOutShown = false;
    bool m_started = false;
};
