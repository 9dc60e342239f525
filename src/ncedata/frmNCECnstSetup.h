// The consist manager window: the status of every consist address 1-127 by colour, the members of the selected
// consist as the command station (or a consist backup file) and the item list hold them, and the commands
// Activate, Transfer (with its choice of directions) and Clear. In the command-station view it waits for a
// fresh read of the station's consists and then holds the link until it closes; the backup-file view never
// talks to the station. What it needs of the rest of the program comes through its host.
#pragma once

#include "ncedata/ConsistManager.h"
#include "platform/MessageService.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class MessageService;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class ConsistManagerHost
{
public:
    virtual ~ConsistManagerHost() = default;
    virtual MessageService &messages() = 0;
    virtual bool connected() const = 0;
    virtual ConsistCommands::Connection connection() const = 0;
    // A CV editor window is open besides the consist window.
    virtual bool cvEditorsOpen() const = 0;
    // Asks for a fresh read of the station's consists when they can be read; true when one was asked for.
    virtual bool requestStationRead() = 0;
    virtual bool stationReadPending() const = 0;
    // Asks the link for exclusive use and answers once granted (false when it was not).
    virtual void takeLink(QObject *context, std::function<void(bool)> granted) = 0;
    // Queues every command or none; waits, bounded, until the queue has gone out.
    virtual bool queueCommands(const std::vector<QByteArray> &commands) = 0;
    virtual bool waitQueueEmpty() = 0;
    // True while the station connected is the one whose consists the window shows (a backup file's view reads
    // none); otherwise the user is told that nothing was written and why, and the caller sends nothing.
    virtual bool sameStationOrSay() = 0;
    virtual void emergencyStop() = 0;
    // The window closes: everything its opener took goes back.
    virtual void windowClosed() = 0;
};

class frmNCECnstSetup : public QWidget
{
    Q_OBJECT
public:
    frmNCECnstSetup(MorvaneState &state, ConsistViewState &view, ConsistList &list, ConsistManagerHost &host,
                    QWidget *parent = nullptr);
    ~frmNCECnstSetup() override;

    // The backup view's captions and picture tip, which the opener sets.
    void setBackupFileName(const QString &fileName);

    ConsistManager &manager() { return m_manager; }
    int iCnstAddr() const { return m_addr; }
    // The window has filled its grid (the command-station view after its read and grant).
    bool ready() const { return m_ready; }

    void ShowConsist(int a);
    void fxgCnsts_MouseDown(int row, int column);
    void optAssigned_Click(int index);
    void cmdCnstActiv_Click();
    void cmdCnstTrans_Click();
    void cmdTranCancel_Click();
    void cmdDirsConf_Click();
    void cmdCnstClear_Click();
    void cmdNCECnstQuit_Click();

signals:
    void filled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void waitCursor(bool on);
    void quitSteps();
    void layOutGrid();
    void LoadTimer_Timer();
    void waitForRead();
    void finishFill();
    void colourGrid();
    void paintCell(int a, const ConsistManager::Cell &cell);
    void selectStored();
    void setBold(int a, bool bold);
    void directionSelection(bool open);
    Msg::Answer message(const QString &text, Msg::Style style, const QString &title);
    bool editorsRefused(const QString &secondLine);

    MorvaneState &m_state;
    ConsistViewState &m_view;
    ConsistManagerHost &m_host;
    ConsistManager m_manager;
    std::array<ConsistManager::Cell, 128> m_cells{};
    int m_addr = 127;
    bool m_showing = false, m_ready = false, m_closing = false, m_waitCursor = false;
    QTimer m_loadTimer, m_readWait;
    int m_readWaitTicks = 0;

    QLabel *lblCnstSelect = nullptr, *lblCnstAddr = nullptr, *lblCnstOwner = nullptr;
    QLabel *imgNCELogo = nullptr, *imgEditBak = nullptr;
    QGroupBox *fraAssigned = nullptr;
    std::array<QRadioButton *, 2> optAssigned{};
    std::array<QLabel *, 12> lblLocoID{};
    std::array<QLineEdit *, 6> txtLocoAddr{}, txtLocoDesc{};
    QTableWidget *fxgCnsts = nullptr;
    QPushButton *cmdCnstClear = nullptr, *cmdCnstTrans = nullptr, *cmdCnstActiv = nullptr, *cmdNCECnstQuit = nullptr;
    QPushButton *cmdTranCancel = nullptr, *cmdDirsConf = nullptr;
    QLabel *lblSelDirs = nullptr, *lblAssgnDirs = nullptr;
    std::array<QGroupBox *, 6> fraLocoDirn{};
    std::array<QRadioButton *, 12> optLocoDir{};
};
