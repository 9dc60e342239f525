// The Diagnostics menu's memory tools: raw memory backup and restore of any range through the memory window,
// and the memory watch. Each takes the link and the menus while its window is open and gives them back when it
// closes; the engines drive the windows through this object as the transfer view of the Diagnostics menu.
#pragma once

#include "backup/frmNCECommand.h"
#include "backup/frmNCEMemory.h"
#include "backup/frmNCEWatch.h"
#include "backup/frmPwrCabDump.h"
#include "core/PollGate.h"
#include "link/MemoryTurn.h"
#include "transfer/TransferView.h"

#include <QObject>
#include <QPointer>
#include <functional>

class LinkController;
class MainTransferView;
class MorvaneState;
class Settings;
class TransferDriver;
class MainWindowHost;

class MemoryTools : public QObject, public TransferView
{
    Q_OBJECT
public:
    MemoryTools(MainWindowHost &window, MorvaneState &state, LinkController &link, Settings &settings,
                TransferDriver &driver, MainTransferView &view, QObject *parent = nullptr);
    ~MemoryTools() override;

    void mnuDiagNCEBackup_Click();
    void mnuDiagNCERestore_Click();
    void mnuDiagNCEWatch_Click();
    void mnuDiagNCECommand_Click();
    void mnuDiagPwrCabFull_Click();
    frmNCECommand *commandWindow() const { return m_command; }
    frmPwrCabDump *dumpWindow() const { return m_dump; }

    frmNCEMemory *memoryWindow() const { return m_memory; }
    frmNCEWatch *watchWindow() const { return m_watch; }

    // TransferView of the two windows.
    void memAddress(const QString &text) override;
    void memProgress(double percent) override;
    void memRetries(int count) override;
    void memFailed() override;
    void memClose() override;
    void watchText(const QString &text) override;
    void watchLamp(ScanLamp lamp) override;
    void watchPaused() override;
    void watchClose() override;

private:
    // The main window's messages as they are when asked.
    std::function<MessageService &()> windowMessages();
    bool connectedOrSay(const QString &text, const QString &title);
    // A transfer runs or a window has the memory: says the station is not free.
    bool busyOrSay();
    // A transfer the link would not start: says why.
    void sayNotStarted();
    void openCommandWindow();
    void takeLink(std::function<void()> next);
    void release();
    void memoryTransfer();
    void memoryCancel();
    void watchDisplay();
    void watchPause();
    void watchExit();

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    LinkController &m_link;
    Settings &m_settings;
    TransferDriver &m_driver;
    MainTransferView &m_view;
    QPointer<frmNCEMemory> m_memory;
    QPointer<frmNCEWatch> m_watch;
    QPointer<frmNCECommand> m_command;
    QPointer<frmPwrCabDump> m_dump;
    QString m_restoreText;
    bool m_restoreMode = false;
    PollGate::Hold m_linkHold;    // from the grant until a transfer carries it or the window closes
    PollGate::Hold m_commandHold; // while the command window is open
    MemoryTurn m_commandTurn;     // the same
    bool m_commandOpening = false; // from the entry until the command window opens or the turn is refused
};
