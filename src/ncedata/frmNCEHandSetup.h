// "NCE Handheld Cab/AIU Status & Setup": what the program knows of the 64 cab-bus addresses, and for the selected
// one its type, four status lamps and either the cab's parameters with its six recall-stack rows or the AIU's 14
// inputs. Refresh reads the selected cab's memory page, Transfer Changes queues the edited parameters, Deallocate
// All Items frees every item of a cab (writing its page back) or every input of an AIU. While the window is open
// it keeps the link's polls paused (its hold), the NCE menu off and the list's editing locked.
#pragma once

#include "core/CountHold.h"
#include "core/PendingWrites.h"
#include "core/PollGate.h"
#include "link/ConnectionWatch.h"
#include "ncedata/CabStatusRules.h"
#include "transfer/TransferView.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class DesignLayout;
class LinkAttach;
class LinkController;
class MainWindowHost;
class MorvaneState;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class Settings;

class frmNCEHandSetup : public QDialog, public TransferView
{
    Q_OBJECT
public:
    // `hold` is the link's grant taken by the opener; it is kept until the window closes.
    frmNCEHandSetup(MainWindowHost &main, MorvaneState &state, LinkAttach &link, Settings &settings,
                    PollGate::Hold hold);
    ~frmNCEHandSetup() override;

    void ShowCabStatus(int cab);
    bool bDataRefresh = false;

    void fxgCabs_MouseDown(int row, int column);
    void cmdCabRefresh_Click();
    void cmdCabTransfer_Click();
    void cmdDeallocAll_Click();
    void cmdNCEHandQuit_Click();

    // The engines' calls (through the main window's transfer view).
    void cabStatusRefreshed(int cab) override;
    void cabWriteFinished(CabWriteEnd end) override;
    void cabWriteFailed(bool allocationWindow) override;

    int selectedCab() const { return m_iSelCab; }
    bool paramsChanged() const { return m_bParamsChanged; }
    // Transfer Changes runs: its pause, or its writes waiting for the station's answers.
    bool transferWaiting() const { return m_transferWait.isActive() || m_transferRunning; }
    QTableWidget *fxgCabs() const { return m_grid; }
    QLineEdit *txtParams(int k) const { return m_params[size_t(k)]; }
    std::uint32_t paramColour(int k) const { return m_paramColour[size_t(k)]; }
    QLineEdit *txtItemDesc(int n) const { return m_rows[size_t(n)].desc; }
    QLineEdit *txtItemAddr(int n) const { return m_rows[size_t(n)].addr; }
    QLineEdit *txtItemSpd(int n) const { return m_rows[size_t(n)].speed; }
    QLineEdit *txtItemFns(int n) const { return m_rows[size_t(n)].fns; }
    std::uint32_t rowColour(int n) const { return m_rowColour[size_t(n)]; }
    QLineEdit *txtAuxTurn(int k) const { return m_aux[size_t(k)].turn; }
    QLabel *lblAuxTyp(int k) const { return m_aux[size_t(k)].type; }
    QLabel *lblAuxStat(int k) const { return m_aux[size_t(k)].state; }
    QLineEdit *txtAuxDesc(int k) const { return m_aux[size_t(k)].desc; }
    QLabel *lblSelCabType() const { return m_lblType; }
    QLabel *lblCabAddress() const { return m_lblAddress; }
    QPushButton *button(const QString &name) const;
    QGroupBox *frame(const QString &name) const;
    // The visible lamp of a row (0 Detected, 1 Active, 2 Allocated, 3 Data Loaded): its image name.
    QString lamp(int row) const;
    cabstatus::CellLook cell(int address) const { return m_cells[size_t(address)]; }

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    struct RecallBoxes {
        QLineEdit *desc, *addr, *speed, *fns;
    };
    struct AuxRow {
        QLabel *number, *type, *state;
        QLineEdit *turn, *desc;
    };
    enum class Lamp { Grey, Red, Green };

    void design();
    void designParams(QGroupBox *frame);
    void designAllocated(QGroupBox *frame);
    void designAux(QGroupBox *frame);
    void designLamps(DesignLayout &layout);
    void Form_Load();

    cabstatus::CabSystem system() const;
    NceCabData record(int cab) const;
    void paintCell(int address, const cabstatus::CellLook &look, bool bold);
    // What a screen reader reads for the address's cell: the address and what the station has there.
    QString cellName(int address) const;
    void setLamp(int row, Lamp lamp);
    void fillParams(const NceCabData &rec);
    void showRecallRow(int n, const NceCabData &rec);
    void showDashes(int n);
    void showAiuInputs(int cab, const NceCabData &rec);
    QString describe(const cabstatus::RecallRow &row) const;
    std::optional<int> findListRow(const QString &key, bool longAddress) const;
    void setParamColour(int k, std::uint32_t colour);
    void setRowColour(int n, std::uint32_t colour);
    void paramsWhite();

    // Parameter boxes.
    void paramKeyRelease(int k);
    void paramValidate(int k);
    void refuseParam(int k);
    void finishTransfer();

    void deallocateCab();
    void deallocateAiu();
    bool refreshRunning() const;

    MainWindowHost &m_main;
    MorvaneState &m_ms;
    LinkAttach &m_linkAttach;
    LinkController &m_link;
    Settings &m_settings;
    PollGate::Hold m_hold;
    // The connection the window opened on: what it shows of the cabs was read from that connection's station.
    ConnectionWatch m_connection;
    // The window's block on the item list's file and edit commands while it is open.
    CountHold m_dialogHold;

    int m_iSelCab = 2;
    int m_iSelRow = 0;
    int m_iSelCol = 2;
    bool m_bParamsChanged = false;
    bool m_bNCEMenuWasOn = false;
    bool m_writeRunning = false;
    bool m_refreshAsked = false; // this window asked for a cab page read that has not ended
    bool m_closing = false;
    std::array<bool, 64> m_bCabRead{};
    std::array<cabstatus::CellLook, 64> m_cells{};
    std::array<std::uint32_t, cabstatus::kParams> m_paramColour{};
    std::array<std::uint32_t, 6> m_rowColour{};
    QTimer m_transferWait;
    // What Transfer Changes was asked to write, kept from the click to the end of the wait: a click on another
    // cab meanwhile changes neither the cab written nor the values.
    struct PendingTransfer {
        int cab = 0;
        std::array<int, cabstatus::kParams> boxes{};
        std::array<bool, cabstatus::kParams> changed{};
    };
    std::optional<PendingTransfer> m_pendingTransfer;
    // The writes queued by the last Transfer Changes, shown as done one by one as the station acknowledges
    // them; the transfer ends once each has been answered or lost.
    struct SentTransfer {
        int cab = 0;
        cabstatus::CabSystem system;
        cabstatus::ParamTransfer writes;
        std::array<bool, cabstatus::kParams> changed{};
    };
    std::optional<SentTransfer> m_sent;
    PendingWrites m_writes;
    bool m_transferRunning = false;
    void writeAcknowledged(int command);
    void writeLost(int command);
    void endTransfer();

    QLabel *m_lblAddress = nullptr;
    QLabel *m_lblType = nullptr;
    QTableWidget *m_grid = nullptr;
    std::array<QLineEdit *, cabstatus::kParams> m_params{};
    std::array<QLabel *, cabstatus::kParams> m_paramLabels{};
    std::array<RecallBoxes, 6> m_rows{};
    std::array<AuxRow, 14> m_aux{};
    std::array<std::array<QLabel *, 3>, 4> m_lamps{};
};
