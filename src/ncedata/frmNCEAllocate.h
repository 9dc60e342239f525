// The cab allocation window: puts the item list's current item into the recall stack of one NCE hand-held cab,
// or takes it out again. The user picks a cab on an 8 x 8 grid, the window reads that cab's memory page and
// lists its six recall-stack entries, the user picks (and may rotate to) a position, places the item and
// confirms; the cab's page is then written back. The reads and the write run on the memory-transfer engines,
// which report back through the TransferView calls this window takes.
#pragma once

#include "core/PollGate.h"
#include "ncedata/AllocationList.h"
#include "ncedata/CabAllocation.h"
#include "transfer/TransferView.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class LinkController;
class MessageService;
class MorvaneState;
class PulsorTimer;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class Settings;

class frmNCEAllocate : public QDialog, public TransferView
{
    Q_OBJECT
public:
    struct Services {
        std::function<void()> emergencyStop;
        std::function<void(const QString &caption, int kind, const QString &subject, const QString &note)> userAlert;
        // The transfer wait window over the main window: shown with the caption, or (empty) taken down.
        std::function<void(const QString &caption)> transferWait;
        // The window has closed: the main window's menus come back for the current row; `lastCab` is the cab
        // the window closed on.
        std::function<void(int lastCab)> closed;
    };

    frmNCEAllocate(MorvaneState &state, LinkController &link, AllocationList &list, MessageService &messages,
                   Services services, bool deallocate, int lastCabAlloc, QWidget *parent = nullptr);
    ~frmNCEAllocate() override;

    // Asks the link for exclusive use; the first read follows 50 ms after it was granted.
    void Form_Load();
    void AllocNCETimer_Timer();
    void ShowAllocItems(int cab);
    void fxgCabs_MouseDown(int row, int col);
    void optAvail_Click(int index);
    void cmdMoveUp_Click();
    void cmdMoveDn_Click();
    void cmdNCECabOK_Click();
    void cmdNCECabQuit_Click();

    bool bRefresh = false;

    // TransferView: the engines' reports of the reads and the write this window started.
    void allocationRefreshed(int cab) override;
    void allocationEnable() override;
    void cabWriteFinished(CabWriteEnd end) override;
    void cabWriteFailed(bool allocationWindow) override;

    // For the program's own tests and the demo.
    int selectedCab() const { return m_selCab; }
    int selectedEntry() const { return m_selEntry; }
    bool itemPlaced() const { return m_itemPlaced; }
    caballoc::Stage stage() const { return m_state.stage; }
    bool closedDown() const { return m_closed; }
    QTableWidget *fxgCabs() const { return m_grid; }
    QLineEdit *txtItemDesc(int n) const { return m_desc[size_t(n)]; }
    QLineEdit *txtItemAddr(int n) const { return m_addr[size_t(n)]; }
    QRadioButton *optAvail(int n) const { return m_opt[size_t(n)]; }
    QPushButton *cmdNCECabOK() const { return m_ok; }
    QPushButton *cmdNCECabQuit() const { return m_quit; }
    QPushButton *cmdMoveUp() const { return m_up; }
    QPushButton *cmdMoveDn() const { return m_down; }
    QLabel *lblAllocItem() const { return m_label; }
    // Current back colour of a grid cell or a stack row, 24-bit BGR as the window sets them.
    std::uint32_t cellColour(int cab) const { return m_cellColour[size_t(cab)]; }
    std::uint32_t rowColour(int n) const { return m_rowColour[size_t(n)]; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void reject() override;

private:
    void design();
    // Enables the controls as the rule table says for where the window stands.
    void applyControls();
    void setStage(caballoc::Stage stage);
    void listRows(int cab);
    void findOwnPosition();
    void writeFailed(const QString &why);
    void linkChanged();
    void tell(const QString &text);
    void closeDown(bool restoreEntries);
    caballoc::System system() const;
    void colourGrid();
    void selectCell(int cab);
    // What a screen reader reads for the cab's cell: the cab and what the station has at its address.
    QString cellName(int cab) const;
    void paintCell(int cab, std::uint32_t back, bool bold, bool whiteText);
    void setRowColour(int n, std::uint32_t colour);
    void startRead(int cab);
    void gridTip(int row, int col);
    void startWrite(const QString &pageText, caballoc::Range range);
    // Why a read or write of the cab page did not start, given the hold the link granted (empty: none).
    QString notStartedReason(const PollGate::Hold &hold) const;
    std::array<QString, 6> recordEntries(int cab) const;

    MorvaneState &m_ms;
    LinkController &m_link;
    AllocationList &m_list;
    MessageService &m_messages;
    Services m_services;
    const bool m_dealloc;
    int m_lastCabAlloc;

    QGroupBox *m_cabFrame = nullptr;
    QTableWidget *m_grid = nullptr;
    QGroupBox *m_allocFrame = nullptr;
    std::array<QLineEdit *, 6> m_desc{};
    std::array<QLineEdit *, 6> m_addr{};
    std::array<QRadioButton *, 6> m_opt{};
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_quit = nullptr;
    QLabel *m_label = nullptr;
    PulsorTimer *m_timer = nullptr;

    caballoc::WindowState m_state;
    int m_selCab = 2, m_selRow = 0, m_selCol = 2, m_selEntry = 0;
    int m_mouseRow = -1, m_mouseCol = -1;
    bool m_itemPlaced = false;
    bool m_gridKeys = false; // the grid had the keys when it was turned off for a read
    std::array<QString, 6> m_savedLocos;
    int m_savedCab = -1;  // the cab whose entries m_savedLocos holds; -1: none taken since the window opened
    int m_listedCab = -1; // the cab whose stack the rows list
    // What the write changes in the item list once the station has taken it: nothing before.
    struct PendingWrite {
        int cab = 0;
        int position = 0;
        std::array<QString, 6> locos; // the stack as written
        QString oldEntry;             // what the position held before
        std::optional<int> item;      // the item allocated (none for a deallocation)
    };
    std::optional<PendingWrite> m_pending;
    std::array<std::uint32_t, 64> m_cellColour{};
    std::array<std::uint32_t, 6> m_rowColour{};
    bool m_closed = false;
    PollGate::Hold m_hold; // from the first grant until the window closes: the link starts no scan of its own
};
