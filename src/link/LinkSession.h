// Everything the operator's program needs to reach its command station, in one object that the main window
// owns for as long as it runs: its own server process on a private socket, the link controller with its
// scheduler, and the host that gives the link the settings, the prompts and the state's tables.
#pragma once

#include "link/LinkController.h"
#include "link/LinkHost.h"
#include "link/LinkScheduler.h"
#include "link/LinkState.h"
#include "link/LinkTransferPort.h"
#include "link/ServerProcess.h"
#include "link/StateAiuLayout.h"

#include <QObject>

class MessageService;
class MorvaneState;
class Settings;

class LinkSession : public QObject, private LinkHost
{
    Q_OBJECT
public:
    // `serverProgram` empty: Morvane44CmndSvr in the program's own folder.
    LinkSession(MorvaneState &state, Settings &settings, MessageService *messages, QString serverProgram = {},
                QObject *parent = nullptr);
    ~LinkSession() override;

    // Starts the server and the link tick; the tick runs (unconnected) even while the server is starting.
    void start();
    // The program is closing: the tick stops, the server's events stop and the server goes.
    void shutDown();

    LinkController &link() { return m_link; }
    const LinkState &linkState() const { return m_state; }
    StateAiuLayout &aiuTables() { return m_aiu; }
    CommandServer *server() const;
    // The process id of the server this session started; 0 while none runs.
    qint64 serverProcessId() const { return m_proc.processId(); }
    // What the memory-transfer engines are built with, and the engines themselves once they exist.
    TransferLink &transferPort() { return m_port; }
    void setTransfers(MemoryTransfers *transfers) { m_link.setTransfers(transfers); }

    // Services of later subsystems that the start-up chain calls; unset ones do nothing.
    struct Services {
        std::function<void(const QString &)> restoreComboData, autoOpenItemList;
        std::function<void()> autoLoadAIUAllocation, autoLoadMimicSet, checkForUpdate, refreshItemList,
            clearCabAllocations, enableListView;
        std::function<QString(int)> cabLoco0;
        std::function<void(const QString &)> serverLog, showTransferWait;
        std::function<void(bool)> busyPointer;
        CabItemRows *cabRows = nullptr;
    };
    void setServices(Services services) { m_services = std::move(services); }
    const Services &services() const { return m_services; }

signals:
    // The server could not be started or was lost for good; the text is for the user.
    void serverFailed(const QString &text);

private:
    // LinkHost
    QVariant setting(const QString &key, const QVariant &def) const override;
    void setSetting(const QString &key, const QVariant &value) override;
    void serverLog(const QString &line) override;
    Msg::Answer ask(const QString &title, const QString &text, Msg::Style buttons) override;
    void setBusyPointer(bool busy) override;
    bool restoreComboData(const QString &path) override;
    bool comboRestoreAvailable() const override { return bool(m_services.restoreComboData); }
    void autoLoadAIUAllocation() override;
    void autoLoadMimicSet() override;
    void checkForUpdate() override;
    void autoOpenItemList(const QString &path) override;
    void refreshItemList() override;
    void showTransferWait(const QString &caption) override;
    void enableListView() override;
    void resetCabRecords() override;
    void clearCabAllocations() override;
    QString cabLoco0(int cab) const override;
    AiuLayout *aiuLayout() override { return &m_aiu; }
    CabItemRows *cabItemRows() override { return m_services.cabRows; }

    void onServerReady();
    void onServerLost();

    MorvaneState &m_ms;
    Settings &m_settings;
    MessageService *m_messages;
    QtLinkScheduler m_sched;
    LinkState m_state;
    StateAiuLayout m_aiu;
    LinkController m_link;
    ServerProcess m_proc;
    LinkTransferPort m_port;
    Services m_services;
    int m_restarts = 0;
    bool m_closing = false;
};
