// Attaches the command-station setup to the program: NCE > Command Station Setup reads the setup area of the
// connected station and opens the setup window with it; the window's transfer and resets reach the command
// server, the command queue and the link through here, and its closing gives the polls and menus back.
#pragma once

#include "core/PollGate.h"
#include "link/ConnectionWatch.h"
#include "ncedata/StationSetupHost.h"
#include "ncedata/frmNCECmndSetup.h"
#include "ncedata/frmNCESysReset.h"
#include "nce/SetupArea.h"
#include "transfer/TransferView.h"

#include <QObject>
#include <QPointer>

class LinkAttach;
class LinkController;
class MainWindowHost;
class MorvaneState;

class StationSetupMenus : public QObject, public TransferView, public StationSetupHost
{
    Q_OBJECT
public:
    StationSetupMenus(MainWindowHost &window, MorvaneState &state, LinkAttach &link, QObject *parent = nullptr);
    ~StationSetupMenus() override;

    void mnuNCESetupCmnd_Click();
    frmNCECmndSetup *setupWindow() const { return m_form.data(); }
    frmNCESysReset *codeWindow() const { return m_code.data(); }
    // The tutorial's demonstration: the setup window filled with example values, owned by the main window and
    // modal. Nothing can be sent from it: its transfer and reset buttons are off, and whatever it would send is
    // dropped while it is open.
    void DemoNCECmndSetup();
    static NceSetupData demoSetupData();
    bool demoShown() const { return m_demo && m_form; }
    // Shorter pauses for tests.
    void setDelays(const SetupDelays &delays) { m_delays = delays; }

    // TransferView: the read has delivered the area.
    void showSetupWindow(const NceSetupData &data) override;

    // StationSetupHost
    quint64 sendDirect(const QByteArray &command) override;
    QueueResult queueCommand(const QByteArray &command) override;
    CommandQueue &commandQueue() override;
    bool connected() const override;
    bool sameStationOrSay() override;
    void dropLink() override;
    void searchLink() override;
    void trace(const QString &text) override;
    void emergencyStop() override;
    void setupClosed() override;
    MessageService *messages() override;

private:
    void showEntry();
    void startRead();
    void showResetCode(const QString &code);

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    LinkAttach &m_linkAttach;
    LinkController &m_link;
    SetupDelays m_delays;
    nce::setup::Layout m_layout = nce::setup::Layout::PowerPro;
    PollGate::Hold m_hold;
    ConnectionWatch m_connection; // the connection the open window's setup was read on
    QPointer<frmNCECmndSetup> m_form;
    QPointer<frmNCESysReset> m_code;
    bool m_demo = false;
};
