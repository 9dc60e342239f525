// Attaches the update check and the support request to the main window: Help > Check for Updates (the update
// window), Help > Support / Report Problems (the support window), and the scheduled check that the link asks for
// once per program run after the first connection to a command station. The check runs in the background: the
// link tick asks for it and goes on at once. Created by the program after the link's attachment and destroyed
// before it.
#pragma once

#include "update/NetworkTransfer.h"
#include "update/UpdateContext.h"

#include <QObject>
#include <QPointer>
#include <memory>

class LinkAttach;
class MainWindowHost;
class MorvaneState;
class Settings;
class VersionCheck;
class frmCheckUpdate;
class frmSupport;
class frmWaitChkUpdt;

class UpdateAttachment : public QObject
{
    Q_OBJECT
public:
    // `network`: nullptr for libcurl.
    UpdateAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings,
                     std::unique_ptr<NetworkTransfers> network = nullptr, QObject *parent = nullptr);
    ~UpdateAttachment() override;

    void bindLink(LinkAttach &link);

    void mnuHelpUpdate_Click();
    void mnuHelpSupport_Click();
    // The scheduled check: decides from the stored schedule whether a check is due and starts it. A check that
    // is running already is not started again.
    void CheckForUpdate();
    bool checking() const;

    frmCheckUpdate *updateWindow() const;
    frmSupport *supportWindow() const;
    frmWaitChkUpdt *waitWindow() const;
    // Tests shorten the waits and record what would open on the desktop.
    UpdateContext &context() { return m_ctx; }

signals:
    // A scheduled check has ended (run or not due).
    void checkEnded();

private:
    frmCheckUpdate *openUpdateWindow();
    void endCheck();

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    std::unique_ptr<NetworkTransfers> m_network;
    UpdateContext m_ctx;
    std::unique_ptr<VersionCheck> m_check;
    QPointer<frmCheckUpdate> m_update;
    QPointer<frmSupport> m_support;
    QPointer<frmWaitChkUpdt> m_wait;
    QPointer<LinkAttach> m_link;
    QString m_autoAccessType; // the access type the schedule last named, reported by the check-log request
};
