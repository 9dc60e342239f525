/*
 * Lets the user put the current item of an allocation list onto one of the six recall-stack
 * positions of a chosen NCE cab, or take it off again, by reading and writing the cab's page in
 * the command station. Form_Load waits for a link grant and keeps its hold for the window's life.
 * A 50 ms timer then picks the first cab and reads its page; the transfer engine's reports
 * (allocationRefreshed, allocationEnable, cabWriteFinished, cabWriteFailed) move the window
 * between stages. Every enabled state comes from m_state through caballoc::controlsFor. closeDown
 * is the single way out: it may restore the read stack, gives the hold back and frees the window
 * once no message box of it is open.
 */
#include "ncedata/frmNCEAllocate.h"

#include "core/CommonTexts.h"
#include "core/MorvaneState.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "ncedata/CabStatusRules.h"
#include "platform/ChoiceGrid.h"
#include "platform/DesignLayout.h"
#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"
#include "platform/MessageService.h"
#include "platform/PulsorTimer.h"
#include "platform/OpenMessages.h"

#include <QSignalBlocker>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;
namespace allocColour = caballoc::colour;

namespace {

// Passed to the transfer-wait service when a read or write begins; an empty caption is passed when
// the start fails.
const QString kAllocTransferCaption = QStringLiteral("NCE Data Transfer - Handheld Status");

// The low byte is red, the next green, the third blue: 0x00FF8000 gives red 0x00, green 0x80, blue
// 0xFF.
QColor allocBackColour(std::uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

QString allocRowSheet(std::uint32_t back)
{
    // The style applied to both boxes of one stack row; name() gives the colour as #rrggbb.
    return QStringLiteral("background-color: %1;").arg(allocBackColour(back).name());
}

// Separates the lines of the texts shown in message boxes.
const QString kAllocLineEnd = QStringLiteral("\r\n");

// A description longer than its box is shown from its first letter, not scrolled to its end.
void showFromStart(QLineEdit *box, const QString &text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

} // namespace

namespace {
// A box asked from one of the window's handlers counts as open on the window while it runs: the window is freed
// only after it has returned.
Msg::Answer allocateAsk(QWidget *window, MessageService &messages, const QString &text, Msg::Style style,
                        const QString &title)
{
    const OpenMessages::Hold hold(OpenMessages::of(window));
    return messages.MsgBoxCentre(text, style, title);
}
} // namespace

frmNCEAllocate::frmNCEAllocate(MorvaneState &state, LinkController &link, AllocationList &list,
                               MessageService &messages, Services services, bool deallocate, int lastCabAlloc,
                               QWidget *parent)
    : QDialog(parent), m_ms(state), m_link(link), m_list(list), m_messages(messages), m_services(std::move(services)),
      m_dealloc(deallocate), m_lastCabAlloc(lastCabAlloc)
{
    setObjectName(QStringLiteral("frmNCEAllocate"));
    setWindowTitle(QStringLiteral("Allocate Item to NCE Cab"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::CabAllocation);
    // No control box: the window closes by Cancel or Finish only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    // Set before design and applyControls, because controlsFor reads deallocating from m_state to
    // decide what is enabled.
    m_state.deallocating = deallocate;
    design();
    applyControls();
    // A station lost while the window is open takes its stack with it: the window closes.
    connect(&m_link, &LinkController::linkChanged, this, &frmNCEAllocate::linkChanged);
}

frmNCEAllocate::~frmNCEAllocate() = default;

void frmNCEAllocate::design()
{
    auto *top = new QVBoxLayout(this);

    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(new QLabel(QStringLiteral("Selected Item"), this));
    m_label = new QLabel(QStringLiteral("Item to be Allocated"), this);
    m_label->setObjectName(QStringLiteral("lblAllocItem"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFrameShape(QFrame::Panel);
    m_label->setFrameShadow(QFrame::Sunken);
    itemRow->addWidget(m_label, 1);
    top->addLayout(itemRow);

    auto *middle = new QHBoxLayout;
    m_cabFrame = new QGroupBox(QStringLiteral("Cab Select"), this);
    m_cabFrame->setObjectName(QStringLiteral("fraCabSelect"));
    auto *cabLayout = new QVBoxLayout(m_cabFrame);
    m_grid = new QTableWidget(8, 8, m_cabFrame);
    m_grid->setObjectName(QStringLiteral("fxgCabs"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setMouseTracking(true);
    m_grid->viewport()->setMouseTracking(true);
    // The viewport, not the table, receives the mouse moves that eventFilter turns into per-cell
    // tooltips.
    m_grid->viewport()->installEventFilter(this);
    m_grid->setTabKeyNavigation(false);
    m_grid->setAccessibleName(QStringLiteral("Cab Addresses"));
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // Cell (r, c) stands for cab 8r + c, shown with two digits: row 2, column 3 is cab 19,
            // shown as "19".
            auto *cell = new QTableWidgetItem(QStringLiteral("%1").arg(8 * r + c, 2, 10, QLatin1Char('0')));
            cell->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r, c, cell);
            // m_cellColour keeps each cell's logical colour; clicks, tooltips and cell names read
            // it instead of the painted brush.
            m_cellColour[size_t(8 * r + c)] = allocColour::Normal;
            ChoiceGrid::nameCell(m_grid, r, c, QStringLiteral("Cab %1").arg(8 * r + c, 2, 10, QLatin1Char('0')));
        }
    // 600 x 240 twips a cell, or as large as the user's font needs; every cell in sight.
    DesignLayout::fitGrid(m_grid, std::vector<int>(8, 600), 240);
    // Mouse presses and choices made through ChoiceGrid both reach fxgCabs_MouseDown, which checks
    // the stage and the cell before acting.
    connect(m_grid, &QTableWidget::cellPressed, this, [this](int r, int c) { fxgCabs_MouseDown(r, c); });
    new ChoiceGrid(m_grid, [this](int r, int c) { fxgCabs_MouseDown(r, c); });
    cabLayout->addWidget(m_grid);
    middle->addWidget(m_cabFrame);

    m_allocFrame = new QGroupBox(QStringLiteral("Allocated Items"), this);
    m_allocFrame->setObjectName(QStringLiteral("fraAllocated"));
    auto *rows = new QGridLayout(m_allocFrame);
    rows->addWidget(new QLabel(QStringLiteral("Alloc"), m_allocFrame), 0, 2);
    // One row per stack position: position n sits in grid row n + 1, under the "Alloc" heading in
    // row 0.
    for (int n = 0; n < 6; ++n) {
        m_desc[size_t(n)] = new QLineEdit(QStringLiteral("Allocated Item"), m_allocFrame);
        m_desc[size_t(n)]->setObjectName(QStringLiteral("txtItemDesc%1").arg(n));
        m_desc[size_t(n)]->setAccessibleName(QStringLiteral("Allocated Item %1 Description").arg(n + 1));
        m_desc[size_t(n)]->setReadOnly(true);
        m_desc[size_t(n)]->setMinimumWidth(200);
        m_addr[size_t(n)] = new QLineEdit(QStringLiteral("0000"), m_allocFrame);
        m_addr[size_t(n)]->setObjectName(QStringLiteral("txtItemAddr%1").arg(n));
        m_addr[size_t(n)]->setAccessibleName(QStringLiteral("Allocated Item %1 Address").arg(n + 1));
        m_addr[size_t(n)]->setReadOnly(true);
        // As wide as an address of four digits at the user's font, and no wider.
        m_addr[size_t(n)]->setFixedWidth(DesignLayout::neededSize(m_addr[size_t(n)]).width());
        m_opt[size_t(n)] = new QRadioButton(m_allocFrame);
        m_opt[size_t(n)]->setObjectName(QStringLiteral("optAvail%1").arg(n));
        m_opt[size_t(n)]->setAccessibleName(QStringLiteral("Allocated Item %1 Alloc").arg(n + 1));
        // Exclusivity is kept by optAvail_Click, which unchecks the previous button itself under a
        // signal blocker.
        m_opt[size_t(n)]->setAutoExclusive(false);
        // Only as wide as its circle, so that a click beside it does not look taken.
        m_opt[size_t(n)]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Only a button turning on selects a position; the blockers in optAvail_Click keep its own
        // check and uncheck from re-entering here.
        connect(m_opt[size_t(n)], &QRadioButton::toggled, this, [this, n](bool on) {
            if (on)
                optAvail_Click(n);
        });
        rows->addWidget(m_desc[size_t(n)], n + 1, 0);
        rows->addWidget(m_addr[size_t(n)], n + 1, 1);
        rows->addWidget(m_opt[size_t(n)], n + 1, 2);
        setRowColour(n, allocColour::Normal);
    }
    m_up = new QPushButton(QStringLiteral("Move Up"), m_allocFrame);
    m_up->setObjectName(QStringLiteral("cmdMoveUp"));
    m_up->setAccessibleName(QStringLiteral("Move Up"));
    m_up->setEnabled(false);
    m_down = new QPushButton(QStringLiteral("Move Down"), m_allocFrame);
    m_down->setObjectName(QStringLiteral("cmdMoveDn"));
    m_down->setAccessibleName(QStringLiteral("Move Down"));
    m_down->setEnabled(false);
    connect(m_up, &QPushButton::clicked, this, &frmNCEAllocate::cmdMoveUp_Click);
    connect(m_down, &QPushButton::clicked, this, &frmNCEAllocate::cmdMoveDn_Click);
    auto *moves = new QHBoxLayout;
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    // The move buttons span all three columns below the six rows.
    rows->addLayout(moves, 7, 0, 1, 3);
    middle->addWidget(m_allocFrame, 1);
    top->addLayout(middle);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("Allocate"), this);
    m_ok->setObjectName(QStringLiteral("cmdNCECabOK"));
    // Enter presses Allocate, or Confirm once it has been renamed.
    m_ok->setDefault(true);
    m_quit = new QPushButton(QStringLiteral("Cancel"), this);
    m_quit->setObjectName(QStringLiteral("cmdNCECabQuit"));
    connect(m_ok, &QPushButton::clicked, this, &frmNCEAllocate::cmdNCECabOK_Click);
    connect(m_quit, &QPushButton::clicked, this, &frmNCEAllocate::cmdNCECabQuit_Click);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_quit);
    top->addLayout(buttons);
}

// Built on each call from the link state, so the USB-memory flag and system type seen here are
// always the current ones.
caballoc::System frmNCEAllocate::system() const { return {m_ms.link().bUSBMemAccess, m_ms.link().iSystemType}; }

std::array<QString, 6> frmNCEAllocate::recordEntries(int cab) const
{
    std::array<QString, 6> e;
    // cab & 63 keeps the index inside the 64 cab records.
    const clsNCECab &rec = m_ms.cabs().CabList[size_t(cab & 63)];
    for (int n = 0; n < 6; ++n)
        e[size_t(n)] = rec.Loco(n);
    return e;
}

// ---- Enabled states -------------------------------------------------------------------------------------

void frmNCEAllocate::applyControls()
{
    // Changes to stage, listed, movable or depth in m_state show in the controls only once this
    // has run.
    const caballoc::Controls c = caballoc::controlsFor(m_state);
    m_grid->setEnabled(c.grid);
    m_allocFrame->setEnabled(c.stack);
    for (int n = 0; n < 6; ++n)
        m_opt[size_t(n)]->setEnabled(c.positions[size_t(n)]);
    m_up->setEnabled(c.moves);
    m_down->setEnabled(c.moves);
    m_ok->setEnabled(c.ok);
    m_quit->setEnabled(c.cancel);
    // m_gridKeys is set by startRead when the grid had focus; focus is given back only once the
    // grid is enabled again.
    if (c.grid && m_gridKeys) {
        // The read's wait window may have taken the keys meanwhile.
        m_gridKeys = false;
        activateWindow();
        m_grid->setFocus(Qt::OtherFocusReason);
    }
}

void frmNCEAllocate::setStage(caballoc::Stage stage)
{
    // Every stage change goes through here so that the controls always match the stage.
    m_state.stage = stage;
    applyControls();
}

// ---- Load and first read ---------------------------------------------------------------------------------

void frmNCEAllocate::Form_Load()
{
    // Cleared in the grant callback whatever the outcome.
    setCursor(Qt::WaitCursor);
    if (m_dealloc) {
        setWindowTitle(QStringLiteral("Deallocate Item from NCE Cab"));
        m_ok->setText(QStringLiteral("Confirm"));
    }
    // The grant may arrive after the window has closed, hence the m_closed check; an empty hold
    // means the station was not granted.
    whenLinkGranted(m_link, this, [this](PollGate::Hold hold) {
        unsetCursor();
        if (m_closed)
            return;
        if (!hold) {
            allocateAsk(this, m_messages, CommonTexts::StationNotFree, Msg::Exclamation,
                        QStringLiteral("NCE Cab Allocate"));
            // Nothing was read yet, so the window closes without restoring any stack.
            closeDown(false);
            return;
        }
        // Kept for the window's whole life and given back in closeDown.
        m_hold = std::move(hold);
        // Cleared first because optAvail_Click ignores any choice once an item is placed.
        m_itemPlaced = false;
        optAvail_Click(0);
        m_timer = new PulsorTimer(this);
        connect(m_timer, &PulsorTimer::Timer, this, &frmNCEAllocate::AllocNCETimer_Timer);
        // The first cab choice and read run in AllocNCETimer_Timer when this fires, outside the
        // grant callback.
        m_timer->arm(50ms);
    });
}

void frmNCEAllocate::AllocNCETimer_Timer()
{
    // The timer fires once: it is stopped and freed here on its first tick.
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (m_closed)
        return;
    const caballoc::System sys = system();
    // Chosen from the last allocated cab and the system, then highlighted after the whole grid is
    // coloured.
    m_selCab = caballoc::firstCab(m_lastCabAlloc, sys);
    colourGrid();
    selectCell(m_selCab);
    // A cab the system counts as its twin-own cab gets no Move Up or Move Down.
    m_state.movable = !sys.twinOwnCab(m_selCab);
    // An undetected cab has no page to read: the user may choose straight away, with nothing
    // listed.
    if (!m_ms.cabs().CabList[size_t(m_selCab)].Detected()) {
        setStage(caballoc::Stage::Choosing);
        return;
    }
    startRead(m_selCab);
}

void frmNCEAllocate::startRead(int cab)
{
    // Until this read has listed it, nothing may be placed on the cab's stack or written to its page.
    m_state.listed = false;
    // The grid is off while the page is read: a keyboard user chose from it and gets it back afterwards.
    m_gridKeys = m_grid->hasFocus();
    setStage(caballoc::Stage::Reading);
    setCursor(Qt::WaitCursor);
    whenLinkGranted(m_link, this, [this, cab](PollGate::Hold hold) {
        if (m_closed)
            return;
        // The part of the cab memory area that holds this cab's page.
        const caballoc::Range r = caballoc::readRange(cab, system());
        if (m_services.transferWait)
            m_services.transferWait(kAllocTransferCaption);
        // Started only with a non-empty hold and an accepted request; the read's result comes back
        // later through allocationRefreshed or allocationEnable.
        const bool started = hold && m_link.startWithHold(hold, [&] {
            return m_link.nceMemoryRead({nce::MemArea::Cabs, r.start, r.end, ReadPurpose::CabAllocation, cab});
        });
        unsetCursor();
        if (!started) {
            // The stage is still Reading here, so allocationEnable returns it to Choosing after
            // the wait window is cleared and the user told.
            const QString why = notStartedReason(hold);
            if (m_services.transferWait)
                m_services.transferWait(QString());
            allocateAsk(this, m_messages, why, Msg::Exclamation, QStringLiteral("Data Access Error"));
            allocationEnable();
        }
    });
}

QString frmNCEAllocate::notStartedReason(const PollGate::Hold &hold) const
{
    // No grant in time (or another window waiting for one) is a busy station, not a lost one.
    const QString why = hold ? m_link.transferRefusal() : CommonTexts::StationNotFree;
    // A refusal with no text still reads as a busy station.
    return why.isEmpty() ? CommonTexts::StationNotFree : why;
}

// ---- Grid ------------------------------------------------------------------------------------------------

void frmNCEAllocate::paintCell(int cab, std::uint32_t back, bool bold, bool whiteText)
{
    // Row cab / 8, column cab % 8; the logical colour is recorded first so later lookups see what
    // was painted.
    QTableWidgetItem *cell = m_grid->item(cab / 8, cab % 8);
    m_cellColour[size_t(cab)] = back;
    cell->setBackground(allocBackColour(back));
    cell->setForeground(whiteText ? Qt::white : Qt::black);
    QFont f = cell->font();
    f.setBold(bold);
    cell->setFont(f);
}

void frmNCEAllocate::colourGrid()
{
    // A snapshot of detection and type for all 64 records, from which gridColours decides each
    // cell's back colour and text colour.
    std::array<caballoc::CabCell, 64> cells;
    for (int k = 0; k < 64; ++k) {
        const clsNCECab &rec = m_ms.cabs().CabList[size_t(k)];
        cells[size_t(k)] = {rec.Detected(), rec.CabType()};
    }
    const caballoc::Grid g = caballoc::gridColours(cells, system());
    // Updates are off while the 64 cells are painted, so the grid repaints once.
    m_grid->setUpdatesEnabled(false);
    for (int k = 0; k < 64; ++k) {
        paintCell(k, g.back[size_t(k)], false, g.whiteText[size_t(k)]);
        // Names are refreshed too, since cellName depends on the colours just recorded.
        ChoiceGrid::nameCell(m_grid, k / 8, k % 8, cellName(k));
    }
    m_grid->setUpdatesEnabled(true);
}

QString frmNCEAllocate::cellName(int cab) const
{
    const caballoc::System sys = system();
    const clsNCECab &rec = m_ms.cabs().CabList[size_t(cab)];
    QString holds;
    // Checked in order: an absent or reserved cell, the twin-own cab (typed "t"), an undetected
    // cab, then the record's own type; cab 7 of a detected type reads "Cab 07 - " and its type
    // text.
    if (m_cellColour[size_t(cab)] == allocColour::Absent || m_cellColour[size_t(cab)] == allocColour::Reserved)
        holds = QStringLiteral("not available");
    else if (sys.twinOwnCab(cab))
        holds = cabstatus::typeText(QStringLiteral("t"), cab, {sys.usbMemory, nce::toInt(sys.kind)});
    else if (!rec.Detected())
        holds = QStringLiteral("not detected");
    else
        holds = cabstatus::typeText(rec.CabType(), cab, {sys.usbMemory, nce::toInt(sys.kind)});
    return QStringLiteral("Cab %1 - %2").arg(cab, 2, 10, QLatin1Char('0')).arg(holds);
}

void frmNCEAllocate::selectCell(int cab)
{
    // The selection is kept as row and column; the selected cab is 8 * row + column.
    m_selRow = cab / 8;
    m_selCol = cab % 8;
    ChoiceGrid::setChosenCell(m_grid, m_selRow, m_selCol);
    // selectedColour maps the cell's logical colour to its highlighted colour, shown in bold.
    paintCell(cab, caballoc::selectedColour(m_cellColour[size_t(cab)]), true, false);
}

void frmNCEAllocate::fxgCabs_MouseDown(int row, int col)
{
    const int cab = 8 * row + col;
    // Clicks count only while choosing, and only where clickTaken allows them for this cell, the
    // mode and whether an item is already placed.
    if (m_state.stage != caballoc::Stage::Choosing ||
        !caballoc::clickTaken(cab, m_cellColour[size_t(cab)], system(), m_dealloc, m_itemPlaced))
        return;
    const int old = 8 * m_selRow + m_selCol;
    // The previous cell returns to the unselected form of its logical colour.
    paintCell(old, caballoc::unselectedColour(m_cellColour[size_t(old)]), false, false);
    m_selRow = row;
    m_selCol = col;
    m_selCab = cab;
    m_state.movable = !system().twinOwnCab(cab);
    // A cell that is not Selectable can be highlighted but is not read; with listed cleared,
    // nothing can be placed on it.
    if (m_cellColour[size_t(cab)] != allocColour::Selectable) {
        paintCell(cab, m_cellColour[size_t(cab)], true, false);
        m_state.listed = false;
        applyControls();
        return;
    }
    paintCell(cab, allocColour::Selected, true, false);
    startRead(cab);
}

void frmNCEAllocate::gridTip(int row, int col)
{
    // The tooltip changes only when the pointer enters another cell, not on every move within one.
    if (row == m_mouseRow && col == m_mouseCol)
        return;
    m_mouseRow = row;
    m_mouseCol = col;
    const int cab = 8 * row + col;
    m_grid->setToolTip(caballoc::cellTip(cab, m_cellColour[size_t(cab)], system()));
}

bool frmNCEAllocate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
        // rowAt and columnAt give -1 outside the cells, which is skipped.
        const int r = m_grid->rowAt(p.y()), c = m_grid->columnAt(p.x());
        if (r >= 0 && c >= 0)
            gridTip(r, c);
    }
    // The event goes on unchanged, so the viewport still handles it.
    return QDialog::eventFilter(watched, event);
}

// ---- Listing the stack -----------------------------------------------------------------------------------

void frmNCEAllocate::setRowColour(int n, std::uint32_t c)
{
    // m_rowColour records the colour so the row's state can be read back without parsing the
    // style.
    m_rowColour[size_t(n)] = c;
    m_desc[size_t(n)]->setStyleSheet(allocRowSheet(c));
    m_addr[size_t(n)]->setStyleSheet(allocRowSheet(c));
}

void frmNCEAllocate::listRows(int cab)
{
    const clsNCECab &rec = m_ms.cabs().CabList[size_t(cab & 63)];
    // Given the six entries, the depth and a lookup that returns the list's description for an
    // address key, or nothing when the list has no such row.
    const auto rows = caballoc::listStack(recordEntries(cab), rec.RecallDepth(), m_list.listOpen(),
                                          [this](const QString &key, bool isLong) -> std::optional<QString> {
                                              const auto row = m_list.findRow(key, isLong);
                                              if (!row)
                                                  return std::nullopt;
                                              return m_list.rowText(*row, AllocationList::Column::Description);
                                          });
    for (int n = 0; n < 6; ++n) {
        showFromStart(m_desc[size_t(n)], rows[size_t(n)].description);
        m_addr[size_t(n)]->setText(rows[size_t(n)].address);
    }
}

void frmNCEAllocate::ShowAllocItems(int cab)
{
    unsetCursor();
    listRows(cab);
    // allocationEnable compares this with m_selCab to tell whether the rows still list the
    // selected cab.
    m_listedCab = cab;
    m_state.depth = m_ms.cabs().CabList[size_t(cab & 63)].RecallDepth();
    // Set only by allocationRefreshed: after a fresh read the entries become the copy that Cancel
    // and a failed write restore, and the row marks start over at position 0. Moves call this
    // without it, so the saved copy stays as read.
    if (bRefresh) {
        m_savedLocos = recordEntries(cab);
        m_savedCab = cab;
        for (int n = 0; n < 6; ++n) {
            setRowColour(n, allocColour::Normal);
            {
                const QSignalBlocker shown(m_opt[size_t(n)]);
                m_opt[size_t(n)]->setChecked(false);
            }
        }
        optAvail_Click(0);
        bRefresh = false;
    }
    // Deallocation finds the item on the stack; an item still under speed or function control
    // makes the window alert and quit, restoring the stack.
    if (m_dealloc) {
        findOwnPosition();
        const auto item = m_list.currentItem();
        if (item && m_list.underControl(*item)) {
            if (m_services.userAlert)
                m_services.userAlert(
                    QStringLiteral("Item Under Control"), 1, QStringLiteral("Speed / Function Commands Active"),
                    QStringLiteral("Stop Item and Disable Functions before Attempting Deallocation of Item"));
            cmdNCECabQuit_Click();
            return;
        }
    }
    applyControls();
}

void frmNCEAllocate::findOwnPosition()
{
    // The item's active address is compared with the address shown in each row, only as deep as
    // the stack: a depth of 3 checks rows 0 to 2.
    const int row = m_list.currentRow();
    const QString own = caballoc::activeAddressText(m_list.rowText(row, AllocationList::Column::PrAddr),
                                                    m_list.rowText(row, AllocationList::Column::ExAddr));
    for (int n = 0; n < std::min(m_state.depth, 6); ++n) {
        if (m_addr[size_t(n)]->text() == own) {
            optAvail_Click(n);
            setRowColour(n, allocColour::Holding);
            m_state.itemInStack = true;
            return;
        }
    }
    // Confirm would empty a position that holds another locomotive: the item is not on this cab's stack.
    m_state.itemInStack = false;
    tell(QStringLiteral("The recall stack of Cab %1 does not hold this item  ").arg(m_selCab, 2, 10, QLatin1Char('0')));
}

void frmNCEAllocate::optAvail_Click(int index)
{
    // Once an item is placed, the chosen position is fixed.
    if (m_itemPlaced)
        return;
    // The previous row loses its mark before the new one gets it; both changes are hidden from the
    // toggled handler.
    setRowColour(m_selEntry, allocColour::Normal);
    {
        const QSignalBlocker shown(m_opt[size_t(m_selEntry)]);
        m_opt[size_t(m_selEntry)]->setChecked(false);
    }
    m_selEntry = index;
    {
        const QSignalBlocker shown(m_opt[size_t(index)]);
        m_opt[size_t(index)]->setChecked(true);
    }
    setRowColour(index, allocColour::Chosen);
}

void frmNCEAllocate::cmdMoveUp_Click()
{
    // Checked again here since a click can arrive after the stage has changed.
    if (!caballoc::controlsFor(m_state).moves)
        return;
    std::array<QString, 6> locos = recordEntries(m_selCab);
    setRowColour(m_selEntry, allocColour::Normal);
    // rotate returns the new index of the entry that moved, which becomes the chosen position.
    const int moved = caballoc::rotate(locos, m_state.depth, m_selEntry, true);
    // The rotated stack goes into the cab's record; the saved copy from the read is left for
    // Cancel to restore.
    m_link.setCabRecallEntries(m_selCab, locos);
    optAvail_Click(moved);
    ShowAllocItems(m_selCab);
}

void frmNCEAllocate::cmdMoveDn_Click()
{
    if (!caballoc::controlsFor(m_state).moves)
        return;
    std::array<QString, 6> locos = recordEntries(m_selCab);
    setRowColour(m_selEntry, allocColour::Normal);
    const int moved = caballoc::rotate(locos, m_state.depth, m_selEntry, false);
    m_link.setCabRecallEntries(m_selCab, locos);
    optAvail_Click(moved);
    ShowAllocItems(m_selCab);
}

// ---- Writing the recall stack ----------------------------------------------------------------------------

void frmNCEAllocate::cmdNCECabOK_Click()
{
    // Checked again here since a click or Enter can arrive after the stage has changed.
    if (!caballoc::controlsFor(m_state).ok)
        return;
    const int row = m_list.currentRow();
    const QString prAddr = m_list.rowText(row, AllocationList::Column::PrAddr);
    const QString exAddr = m_list.rowText(row, AllocationList::Column::ExAddr);
    // The first press only places the item in the chosen row and renames the button; nothing is
    // sent. In deallocation the button is Confirm from Form_Load, so the first press goes straight
    // to the write.
    if (m_ok->text() != QLatin1String("Confirm")) {
        m_ok->setText(QStringLiteral("Confirm"));
        m_itemPlaced = true;
        showFromStart(m_desc[size_t(m_selEntry)], m_list.rowText(row, AllocationList::Column::Description));
        m_addr[size_t(m_selEntry)]->setText(caballoc::activeAddressText(prAddr, exAddr));
        setRowColour(m_selEntry, allocColour::Holding);
        setStage(caballoc::Stage::Placed);
        return;
    }
    setStage(caballoc::Stage::Writing);
    const QString question = QStringLiteral("Please ensure that all locomotives under control   ") + kAllocLineEnd +
                             QStringLiteral("are stopped before proceeding with the update  ") + kAllocLineEnd +
                             QStringLiteral("of the selected Cab Loco Allocation   ") + kAllocLineEnd + kAllocLineEnd +
                             QStringLiteral("No NCE Cabs should be operated during this period   ") + kAllocLineEnd +
                             kAllocLineEnd + QStringLiteral("Do you wish to proceed ? ");
    if (allocateAsk(this, m_messages, question, Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action")) !=
        Msg::Yes) {
        // Refusing ends the window as Cancel does, restoring the stack as read.
        setStage(caballoc::Stage::Failed);
        cmdNCECabQuit_Click();
        return;
    }
    // The window may have closed while the question was open, for example when the station was
    // lost.
    if (m_closed)
        return;
    const caballoc::System sys = system();
    PendingWrite w;
    w.cab = m_selCab;
    w.position = m_selEntry;
    w.locos = recordEntries(m_selCab);
    // The entry being replaced is kept so cabWriteFinished can release the list's marks for it.
    w.oldEntry = w.locos[size_t(m_selEntry)];
    if (m_dealloc) {
        w.locos[size_t(m_selEntry)] = caballoc::emptyEntry();
        showFromStart(m_desc[size_t(m_selEntry)], QStringLiteral("Item deallocated from Cab"));
        m_addr[size_t(m_selEntry)]->setText(QStringLiteral("0000"));
    } else {
        w.item = m_list.currentItem();
        const auto item = w.item ? m_list.entryItem(*w.item) : std::nullopt;
        // An item gone from the list ends the attempt through writeFailed, with nothing sent.
        if (!item) {
            writeFailed(QStringLiteral("The item to be allocated is no longer in the list  "));
            return;
        }
        // A long address is chosen from the primary address; the twin-own cab gets its own form of
        // entry.
        w.locos[size_t(m_selEntry)] =
            caballoc::allocationEntry(*item, caballoc::usesLongAddress(prAddr), sys.twinOwnCab(m_selCab));
    }
    // The page this window's read of the cab left in its record, with the new stack over it.
    const clsNCECab &rec = m_ms.cabs().CabList[size_t(m_selCab)];
    const CabPagePatch::Result text =
        caballoc::stackPageText(m_selCab, sys, rec.MemoryPage(), w.locos, rec.CabParams());
    // A page that cannot be built is reported as a failed write, with nothing sent.
    if (!text.ok()) {
        writeFailed(text.error);
        return;
    }
    // m_pending marks a write in flight; finish and failure reports without it are ignored.
    m_pending = std::move(w);
    setCursor(Qt::WaitCursor);
    startWrite(text.text, caballoc::writeRange(m_selCab, sys));
}

void frmNCEAllocate::startWrite(const QString &pageText, caballoc::Range r)
{
    const caballoc::System sys = system();
    // -1 unless the selected cab is the twin-own cab.
    const int twinCab = sys.twinOwnCab(m_selCab) ? m_selCab : -1;
    whenLinkGranted(m_link, this, [this, r, twinCab, pageText](PollGate::Hold hold) {
        if (m_closed)
            return;
        if (m_services.transferWait)
            m_services.transferWait(kAllocTransferCaption);
        unsetCursor();
        // Same pattern as the read: a non-empty hold and an accepted request, with the result
        // arriving later through cabWriteFinished or cabWriteFailed.
        const bool started = hold && m_link.startWithHold(hold, [&] {
            return m_link.nceCabMemWrite(
                {nce::MemArea::Cabs, r.start, r.end, pageText, WritePurpose::CabAllocation, twinCab});
        });
        if (!started) {
            const QString why = notStartedReason(hold);
            if (m_services.transferWait)
                m_services.transferWait(QString());
            writeFailed(why);
        }
    });
}

// ---- The engines' reports --------------------------------------------------------------------------------

void frmNCEAllocate::allocationRefreshed(int cab)
{
    // Reports are taken only while this window is reading; any other arrival is ignored.
    if (m_closed || m_state.stage != caballoc::Stage::Reading)
        return;
    const int depth = m_ms.cabs().CabList[size_t(cab & 63)].RecallDepth();
    if (depth > caballoc::kMaxRecallDepth) {
        // Six positions are all a cab's stack has: a deeper one is a page this window does not understand.
        for (int n = 0; n < 6; ++n) {
            m_desc[size_t(n)]->setText(QStringLiteral(" - - - - - - - - - - - -"));
            m_addr[size_t(n)]->setText(QStringLiteral(" - - - -"));
            setRowColour(n, allocColour::Normal);
        }
        // -1 matches no cab, so allocationEnable clears listed for this read.
        m_listedCab = -1;
        tell(QStringLiteral("Cab %1 reports a recall stack %2 deep - No Allocation is Possible  ")
                 .arg(cab, 2, 10, QLatin1Char('0'))
                 .arg(depth));
        return;
    }
    // Set before ShowAllocItems, whose applyControls depends on it.
    m_state.listed = true;
    bRefresh = true;
    ShowAllocItems(cab);
}

void frmNCEAllocate::allocationEnable()
{
    unsetCursor();
    if (m_closed || m_state.stage != caballoc::Stage::Reading)
        return;
    // After a conflict, a refused stack or a failed read the rows list no stack of the selected cab.
    if (m_listedCab != m_selCab)
        m_state.listed = false;
    // The read is over either way: the user may choose again.
    setStage(caballoc::Stage::Choosing);
}

void frmNCEAllocate::cabWriteFinished(CabWriteEnd end)
{
    Q_UNUSED(end);
    // A report arriving after closing or with no write in flight is ignored.
    if (m_closed || !m_pending)
        return;
    // The pending write is copied and cleared before anything else, so a second report finds none.
    const PendingWrite w = *m_pending;
    m_pending.reset();
    // The station holds the new stack: the record and the list's marks follow it.
    m_link.setCabRecallEntries(w.cab, w.locos);
    m_savedLocos = w.locos;
    // If the old entry no longer appears in the new stack, every list item this cab held under
    // that address is released.
    if (m_list.listOpen() && caballoc::leavesStack(w.oldEntry, w.locos, m_state.depth, w.position)) {
        const caballoc::EntryAddress gone = caballoc::entryAddress(w.oldEntry);
        for (int n : m_list.heldItems(w.cab, gone.searchKey(), gone.isLong))
            m_list.release(n);
    }
    // The item is marked as held by this cab, noting whether it sits at position 0.
    if (w.item)
        m_list.holdByCab(*w.item, w.cab, w.position == 0);
    for (int n = 0; n < 6; ++n)
        setRowColour(n, allocColour::Selectable);
    activateWindow();
    // Renamed so that quitting no longer restores the stack read before the write.
    m_quit->setText(QStringLiteral("Finish"));
    setStage(caballoc::Stage::Written);
}

void frmNCEAllocate::cabWriteFailed(bool allocationWindow)
{
    // Only failures flagged as coming from an allocation window, while a write is pending, are
    // handled here.
    if (!allocationWindow || m_closed || !m_pending)
        return;
    writeFailed(QString());
}

void frmNCEAllocate::writeFailed(const QString &why)
{
    m_pending.reset();
    unsetCursor();
    // The record gets the stack back as it was read; the list keeps its marks.
    if (m_savedCab == m_selCab)
        m_link.setCabRecallEntries(m_selCab, m_savedLocos);
    listRows(m_selCab);
    for (int n = 0; n < 6; ++n)
        setRowColour(n, allocColour::Normal);
    m_quit->setText(QStringLiteral("Cancel"));
    setStage(caballoc::Stage::Failed);
    QString text = QStringLiteral("Cab Allocation Not Updated - the Item List is unchanged  ");
    if (!why.isEmpty())
        text = why + kAllocLineEnd + text;
    tell(text);
}

void frmNCEAllocate::linkChanged()
{
    // Only a lost connection closes the window; other link changes are ignored.
    if (m_closed || m_ms.link().bConnected)
        return;
    // The cab records are rebuilt for the next connection: nothing read here is put back into them.
    m_pending.reset();
    closeDown(false);
    tell(QStringLiteral("NCE Command Station Not Connected  "));
}

void frmNCEAllocate::tell(const QString &text)
{
    // Shown once the caller (often a transfer engine's step) has returned, and over the main window if this one
    // has closed meanwhile.
    const QString title = m_dealloc ? QStringLiteral("NCE Cab Deallocate") : QStringLiteral("NCE Cab Allocate");
    // The box's timer lives on the parent, or the application when there is none, so it still
    // fires after this window has been freed.
    QObject *context = parentWidget() ? static_cast<QObject *>(parentWidget()) : qApp;
    QTimer::singleShot(0, context,
                       [&messages = m_messages, text, title] { messages.MsgBoxCentre(text, Msg::Exclamation, title); });
}

// ---- Closing and keys ------------------------------------------------------------------------------------

void frmNCEAllocate::cmdNCECabQuit_Click()
{
    if (m_closed)
        return;
    // Cancel restores the stack as read; after a successful write the button reads Finish and
    // nothing is restored.
    closeDown(m_quit->text() == QLatin1String("Cancel"));
}

void frmNCEAllocate::closeDown(bool restoreEntries)
{
    if (m_closed)
        return;
    if (restoreEntries && m_savedCab == m_selCab)
        m_link.setCabRecallEntries(m_selCab, m_savedLocos);
    // Set before the callbacks below, so any re-entry returns at once; the timer is a child of the
    // window and goes with it.
    m_closed = true;
    if (m_timer) {
        m_timer->stop();
        m_timer = nullptr;
    }
    hide();
    m_ok->setText(QStringLiteral("Allocate"));
    m_itemPlaced = false;
    // The link's deallocation flag is cleared on every close.
    m_link.setCabDeAlloc(false);
    if (m_services.closed)
        m_services.closed(m_selCab);
    // The hold goes back only after the closed callback has been told which cab was selected.
    m_link.giveBack(m_hold);
    // Closing can come from a timer or a reply while a message of this window is open: freed once it has returned.
    OpenMessages::of(this).whenNone([this] { deleteLater(); });
}

void frmNCEAllocate::keyPressEvent(QKeyEvent *event)
{
    // Pause asks for an emergency stop and goes no further.
    if (event->key() == Qt::Key_Pause) {
        if (m_services.emergencyStop)
            m_services.emergencyStop();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmNCEAllocate::reject()
{
    // Escape is the Cancel button, while it may be pressed.
    if (m_quit->isEnabled() && m_quit->isVisible())
        cmdNCECabQuit_Click();
}

void frmNCEAllocate::closeEvent(QCloseEvent *event)
{
    // The title bar cannot close the window; only a finished closeDown lets a close event through.
    if (!m_closed)
        event->ignore();
    else
        event->accept();
}
