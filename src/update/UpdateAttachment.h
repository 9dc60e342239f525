// Attaches the update check and the support request to the main window: Help > Check for Updates (the update
// window), Help > Support / Report Problems (the support window), and the scheduled check that the link runs
// once per program run after the first connection to a command station. Created by the program after the
// link's attachment and destroyed before it.
#pragma once

#include "update/UpdateContext.h"

#include <QObject>
#include <QPointer>

class LinkAttach;
class MainWindowHost;
class MorvaneState;
class Settings;
class CheckLogRequest;
class frmCheckUpdate;
class frmSupport;

class UpdateAttachment : public QObject
{
    Q_OBJECT
public:
    UpdateAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings, QObject *parent = nullptr);
    ~UpdateAttachment() override;

    void bindLink(LinkAttach &link);

    void mnuHelpUpdate_Click();
    void mnuHelpSupport_Click();
    // The scheduled check: decides from the stored schedule whether a check is due and runs it.
    void CheckForUpdate();

    frmCheckUpdate *updateWindow() const;
    frmSupport *supportWindow() const;
    // Tests shorten the waits and record what would open in the browser.
    UpdateContext &context() { return m_ctx; }

signals:
    // A scheduled check has ended (run or not due).
    void checkEnded();

private:
    frmCheckUpdate *openUpdateWindow();

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    UpdateContext m_ctx;
    CheckLogRequest *m_checkLog;
    QPointer<frmCheckUpdate> m_update;
    QPointer<frmSupport> m_support;
    QPointer<LinkAttach> m_link;
    QString m_autoAccessType; // the access type the schedule last named, reported by the check-log request
    bool m_checking = false;
};
