// Attaches the AIU allocation to the main window: the sub-state of the current allocation, File > Auto Load AIU
// Allocation with its toolbar button, View > AIU Status (the allocation window), the hidden Save entry, the
// automatic load that the link runs after connecting, and the exit path's save of unsaved edits. Created by the
// program after the link's attachment and destroyed before it.
#pragma once

#include "aiu/AiuAllocation.h"
#include "core/PollGate.h"

#include <QObject>
#include <QPointer>

class LinkAttach;
class MorvaneState;
class Settings;
class frmAIUAllocView;
class MainWindowHost;

class AiuAttachment : public QObject, private AutoLoadIndicator
{
    Q_OBJECT
public:
    AiuAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings, QObject *parent = nullptr);
    ~AiuAttachment() override;

    AiuAllocation &allocation() { return m_allocation; }
    frmAIUAllocView *view() const;
    // The link loads the automatic file after connecting and hears a window's request for fresh reports.
    void bindLink(LinkAttach &link);

    void mnuFileAIUAlloc_Click();
    void mnuViewAIUAlloc_Click();

private:
    void showAutoLoad(bool on) override;
    void setAutoLoadToolTip(const QString &tip) override;
    frmAIUAllocView *openView();
    bool takeLink();
    // The automatic load once connected: the last allocation file, or the user told that it has gone.
    void autoLoad();
    void loadAutomatic(const QString &path);

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    Settings &m_settings;
    AiuAllocation m_allocation;
    QPointer<frmAIUAllocView> m_view;
    QPointer<LinkAttach> m_link;
    PollGate::Hold m_linkHold; // from a grant until the allocation's step has ended
};
