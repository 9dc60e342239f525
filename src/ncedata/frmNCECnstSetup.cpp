/*
 * Shows the consist addresses 1 to 127 in a 13-column grid coloured by their status, and the six
 * locos of the chosen consist, either from a backup file or from the command station and the item
 * list. The backup-file view fills at once in the constructor. The station view asks the host for
 * a read, polls it every 100 ms, takes the link and then fills through finishFill, and grid clicks
 * are ignored until then (m_ready). Choosing a cell or a source option calls ShowConsist, which
 * applies the ConsistManager's Display to the labels, buttons and loco fields. Closing runs
 * quitSteps once, guarded by m_closing, from either the Close button or the close box.
 */
#include "ncedata/frmNCECnstSetup.h"

#include "platform/ChoiceGrid.h"
#include "platform/HeldMessages.h"
#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "core/MorvaneState.h"
#include "platform/DesignLayout.h"
#include "platform/WaitCursor.h"
#include "core/TextFormat.h"
#include "platform/Announcer.h"

#include <QSignalBlocker>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Placeholders shown before a consist is displayed; the description one is " -" repeated 24 times,
// 48 characters.
const QString kDashes = QStringLiteral(" - - - -");
const QString kDescDashes = QString(QStringLiteral(" -")).repeated(24);
// The read of the station's consists takes a few seconds; past this the window fills from what it has.
constexpr int kReadWaitTicks = 1200; // of 100 ms

// Puts `w` at its designed place (twips) in `parent`, a container laid out by a DesignLayout.
template <typename W>
W *named(W *w, const char *name, QWidget *parent, int l, int t, int wd, int h)
{
    // The first control placed in a container creates its DesignLayout; later ones reuse the
    // container's existing layout.
    w->setObjectName(QLatin1String(name));
    auto *layout = static_cast<DesignLayout *>(parent->layout());
    if (!layout)
        layout = new DesignLayout(parent);
    return layout->place(w, l, t, wd, h);
}

// Auto-fill is needed for the Window colour to paint behind a label; both colours are
// ConsistManager colour codes.
void setColours(QWidget *w, quint32 back, quint32 text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, ConsistManager::colour(back));
    p.setColor(QPalette::WindowText, ConsistManager::colour(text));
    w->setAutoFillBackground(true);
    w->setPalette(p);
}

} // namespace

// The three action buttons start disabled and only ShowConsist enables them. A backup-file view
// fills at once; otherwise the station read is requested and the fill waits for it.
frmNCECnstSetup::frmNCECnstSetup(MorvaneState &state, ConsistViewState &view, ConsistList &list,
                                 ConsistManagerHost &host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_state(state), m_view(view), m_host(host), m_manager(state, view, list)
{
    setObjectName(QStringLiteral("frmNCECnstSetup"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::Consists);
    setAttribute(Qt::WA_DeleteOnClose);
    // Controls are placed in twips inside a 6000 by 6405 design area.
    new DesignLayout(this, DesignLayout::insideOf({6000, 6405}));
    buildControls();
    layOutGrid();
    cmdCnstClear->setEnabled(false);
    cmdCnstTrans->setEnabled(false);
    cmdCnstActiv->setEnabled(false);

    // The backup view needs no link, so it fills synchronously and returns before the read timers
    // are set up.
    if (m_view.bFromBackupFile) {
        WaitCursor cursor;
        setWindowTitle(QStringLiteral("Defined Consists - Status - Backup File"));
        imgNCELogo->hide();
        imgEditBak->show();
        optAssigned[0]->setText(QStringLiteral("          Backup File List"));
        lblAssgnDirs->setText(QStringLiteral("Directions of Operation for the Assigned Locos are not stored in the "
                                             "Backup File, so are not available for transfer to Morvane"));
        cmdCnstClear->hide();
        cmdCnstActiv->hide();
        // The item list's half of the status joins the file's.
        const QString &station = m_state.consists().sCnstStatus;
        QString &file = m_view.backup.sCnstStatus;
        // Each of the first 128 addresses that is 'A' or 'B' in the item list's status also marks
        // the file's status: 'N' in the file becomes 'A', anything else becomes 'B'. So station
        // 'A' over file 'N' gives 'A', and station 'B' over file 'A' gives 'B'.
        for (int i = 0; i < 128 && i < station.size(); ++i)
            if (station[i] == u'A' || station[i] == u'B')
                file[i] = file[i] == u'N' ? QChar(u'A') : QChar(u'B');
        colourGrid();
        lblCnstOwner->setText(QStringLiteral("Updated"));
        selectStored();
        ShowConsist(m_addr);
        // Set only after the grid is coloured and a consist is shown, so clicks before then are
        // ignored.
        m_ready = true;
        return;
    }
    setWindowTitle(QStringLiteral("Defined Consists - Status - Command Station / Item List"));
    imgNCELogo->show();
    imgEditBak->hide();
    // The 50 ms single shot lets the window appear before polling for the read begins.
    waitCursor(true);
    m_host.requestStationRead();
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(50);
    connect(&m_loadTimer, &QTimer::timeout, this, &frmNCECnstSetup::LoadTimer_Timer);
    m_loadTimer.start();
}

// Restores the override cursor if the window is freed while still waiting.
frmNCECnstSetup::~frmNCECnstSetup() { waitCursor(false); }

void frmNCECnstSetup::waitCursor(bool on)
{
    // m_waitCursor records whether this window has one override cursor pushed. Repeated calls in
    // the same state are ignored, so every set is matched by exactly one restore.
    if (on == m_waitCursor)
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmNCECnstSetup::setBackupFileName(const QString &fileName)
{
    // The accessible name follows the tooltip so screen readers report the loaded file.
    imgEditBak->setToolTip(QStringLiteral("Last Loaded : ") + fileName);
    imgEditBak->setAccessibleName(imgEditBak->toolTip());
    cmdCnstTrans->setText(QStringLiteral("Transfer from Backup File"));
}

void frmNCECnstSetup::buildControls()
{
    QFont bold = font();
    bold.setBold(true);
    auto label = [&](const char *name, const QString &text, int l, int t, int w, int h, bool framed) {
        auto *lbl = named(new QLabel(text), name, this, l, t, w, h);
        lbl->setFont(bold);
        if (framed) {
            lbl->setFrameStyle(QFrame::Box | QFrame::Plain);
            lbl->setAlignment(Qt::AlignCenter);
        }
        return lbl;
    };
    // Bold labels; the framed ones are centred in a box, and the owner label reads "Updating . .
    // ." until a fill finishes.
    lblCnstSelect = label("lblCnstSelect", QStringLiteral("Selected Consist Address"), 120, 135, 2295, 255, false);
    lblCnstAddr = label("lblCnstAddr", QStringLiteral("000"), 2460, 120, 540, 255, true);
    lblCnstOwner = label("lblCnstOwner", QStringLiteral("Updating . . ."), 3180, 120, 1500, 255, true);
    imgNCELogo = named(new QLabel(QStringLiteral("NCE")), "imgNCELogo", this, 4920, 60, 840, 465);
    imgNCELogo->setAlignment(Qt::AlignCenter);
    imgNCELogo->setFont(bold);
    imgNCELogo->setFrameStyle(QFrame::Box | QFrame::Plain);
    imgNCELogo->setAccessibleName(QStringLiteral("NCE"));
    imgEditBak = named(new QLabel(QStringLiteral("Bk")), "imgEditBak", this, 5070, 45, 540, 540);
    imgEditBak->setAlignment(Qt::AlignCenter);
    imgEditBak->setFrameStyle(QFrame::Box | QFrame::Plain);
    imgEditBak->setToolTip(QStringLiteral("Viewing Consist Backup File"));
    imgEditBak->setAccessibleName(imgEditBak->toolTip());
    imgEditBak->hide();

    fraAssigned =
        named(new QGroupBox(QStringLiteral("Locos Assigned to Consist")), "fraAssigned", this, 60, 540, 5880, 2640);
    fraAssigned->setFont(bold);
    optAssigned[0] = named(new QRadioButton(QStringLiteral("NCE Command Station")), "optAssigned0", fraAssigned, 1320,
                           270, 2300, 255);
    optAssigned[1] =
        named(new QRadioButton(QStringLiteral("Current Item List")), "optAssigned1", fraAssigned, 3720, 270, 2000, 255);
    optAssigned[0]->setChecked(true);
    // toggled fires for the button turned off as well, so only the one turned on reaches
    // optAssigned_Click.
    for (int i = 0; i < 2; ++i)
        connect(optAssigned[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optAssigned_Click(i);
        });
    auto *addrHead = named(new QLabel(QStringLiteral("Addr")), "lblLocoAddress", fraAssigned, 750, 570, 540, 255);
    auto *descHead = named(new QLabel(QStringLiteral("Loco Description (if available from Item List)")), "lblLocoDesc",
                           fraAssigned, 1350, 570, 4380, 255);
    addrHead->setFont(bold);
    descHead->setFont(bold);
    // The same six position names label both the loco rows in the frame and the direction rows
    // below the grid.
    static const char *const ids[] = {"Lead", "Mid 1", "Mid 2", "Mid 3", "Mid 4", "Rear"};
    QFont plain = font();
    for (int n = 0; n < 6; ++n) {
        // Loco row labels are numbered 0 to 5 here; the direction-area labels take 6 to 11.
        const QByteArray id = "lblLocoID" + QByteArray::number(n);
        lblLocoID[size_t(n)] =
            named(new QLabel(QLatin1String(ids[n])), id.constData(), fraAssigned, 150, 870 + 270 * n, 600, 255);
        const QByteArray a = "txtLocoAddr" + QByteArray::number(n), d = "txtLocoDesc" + QByteArray::number(n);
        txtLocoAddr[size_t(n)] =
            named(new QLineEdit(kDashes), a.constData(), fraAssigned, 750, 840 + 270 * n, 540, 285);
        txtLocoDesc[size_t(n)] =
            named(new QLineEdit(kDescDashes), d.constData(), fraAssigned, 1350, 840 + 270 * n, 4380, 285);
        for (QLineEdit *e : {txtLocoAddr[size_t(n)], txtLocoDesc[size_t(n)]}) {
            e->setReadOnly(true);
            e->setFont(plain);
        }
        txtLocoAddr[size_t(n)]->setAccessibleName(QString::fromLatin1(ids[n]) + QStringLiteral(" Address"));
        txtLocoDesc[size_t(n)]->setAccessibleName(QString::fromLatin1(ids[n]) + QStringLiteral(" Description"));
    }

    // Cell (row r, column c) stands for address r + 10c, so 10 rows by 13 columns cover 0 to 129;
    // the size is the cells plus a 30-twip border.
    fxgCnsts = named(new QTableWidget(10, 13), "fxgCnsts", this, 75, 3300, 13 * 450 + 30, 10 * 240 + 30);
    fxgCnsts->setToolTip(QStringLiteral("Click on Consist Address to show Consist Status"));
    fxgCnsts->setTabKeyNavigation(false);
    fxgCnsts->setAccessibleName(QStringLiteral("Consist Addresses"));
    connect(fxgCnsts, &QTableWidget::cellPressed, this, &frmNCECnstSetup::fxgCnsts_MouseDown);
    // Keyboard choice in the grid goes to the same handler as a mouse press.
    new ChoiceGrid(fxgCnsts, [this](int row, int column) { fxgCnsts_MouseDown(row, column); });

    auto button = [&](const char *name, const QString &text, int l, int w, const QString &tip) {
        auto *b = named(new QPushButton(text), name, this, l, 5820, w, 480);
        b->setToolTip(tip);
        return b;
    };
    cmdCnstClear = button("cmdCnstClear", QStringLiteral("Clear from  Cmnd Station"), 150, 1290,
                          QStringLiteral("Delete Consist from NCE Command Station and De-Assign Locos"));
    cmdCnstTrans = button("cmdCnstTrans", QStringLiteral("Transfer from Cmnd Station"), 1680, 1290,
                          QStringLiteral("Copy Consist from NCE Command Station to Item List"));
    cmdCnstActiv = button("cmdCnstActiv", QStringLiteral("Activate"), 3210, 1200,
                          QStringLiteral("Assign Locos to Consist and Copy Consist to NCE Command Station"));
    cmdNCECnstQuit = button("cmdNCECnstQuit", QStringLiteral("Close"), 4650, 1200, QString());
    // Cancel and Confirm sit on the same spots as Clear and Transfer and start hidden.
    cmdTranCancel = button("cmdTranCancel", QStringLiteral("Cancel"), 150, 1290,
                           QStringLiteral("Remove Consist from NCE Command Station"));
    cmdDirsConf = button("cmdDirsConf", QStringLiteral("Confirm"), 1680, 1290,
                         QStringLiteral("Transfer selected Directions of Operation to Consist"));
    // Keeps the double spaces in the captions instead of collapsing them.
    for (QPushButton *b : {cmdCnstClear, cmdCnstTrans, cmdCnstActiv})
        b->setStyleSheet(QStringLiteral("QPushButton { white-space: pre; }"));
    connect(cmdCnstClear, &QPushButton::clicked, this, &frmNCECnstSetup::cmdCnstClear_Click);
    connect(cmdCnstTrans, &QPushButton::clicked, this, &frmNCECnstSetup::cmdCnstTrans_Click);
    connect(cmdCnstActiv, &QPushButton::clicked, this, &frmNCECnstSetup::cmdCnstActiv_Click);
    connect(cmdNCECnstQuit, &QPushButton::clicked, this, &frmNCECnstSetup::cmdNCECnstQuit_Click);
    connect(cmdTranCancel, &QPushButton::clicked, this, &frmNCECnstSetup::cmdTranCancel_Click);
    connect(cmdDirsConf, &QPushButton::clicked, this, &frmNCECnstSetup::cmdDirsConf_Click);

    lblAssgnDirs = named(new QLabel(QStringLiteral("Directions of Operation for the Assigned Locos are not stored in "
                                                   "the NCE Command Station, so are not available for transfer to "
                                                   "Morvane")),
                         "lblAssgnDirs", this, 120, 3300, 2700, 1200);
    lblSelDirs = named(new QLabel(QStringLiteral("Select required Direction of Operation for each Assigned Loco to "
                                                 "complete transfer of the Consist")),
                       "lblSelDirs", this, 120, 4560, 2700, 900);
    for (QLabel *l : {lblAssgnDirs, lblSelDirs}) {
        l->setWordWrap(true);
        l->setFont(bold);
    }
    for (int n = 0; n < 6; ++n) {
        const QByteArray id = "lblLocoID" + QByteArray::number(n + 6);
        lblLocoID[size_t(n + 6)] =
            named(new QLabel(QLatin1String(ids[n])), id.constData(), this, 3000, 3330 + 390 * n, 700, 255);
        lblLocoID[size_t(n + 6)]->setFont(bold);
        const QByteArray f = "fraLocoDirn" + QByteArray::number(n);
        fraLocoDirn[size_t(n)] = named(new QGroupBox, f.constData(), this, 3720, 3270 + 390 * n, 2160, 375);
        // Loco n has Fwd at optLocoDir index 2n and Rev at 2n+1, in its own group box so each pair
        // is exclusive; Fwd starts checked.
        const QByteArray fwd = "optLocoDir" + QByteArray::number(2 * n),
                         rev = "optLocoDir" + QByteArray::number(2 * n + 1);
        optLocoDir[size_t(2 * n)] =
            named(new QRadioButton(QStringLiteral("Fwd")), fwd.constData(), fraLocoDirn[size_t(n)], 120, 60, 900, 255);
        optLocoDir[size_t(2 * n + 1)] =
            named(new QRadioButton(QStringLiteral("Rev")), rev.constData(), fraLocoDirn[size_t(n)], 1140, 60, 900, 255);
        optLocoDir[size_t(2 * n)]->setChecked(true);
    }
    // The direction controls start hidden; nothing in this file shows them.
    for (QWidget *w : {static_cast<QWidget *>(lblAssgnDirs), static_cast<QWidget *>(lblSelDirs),
                       static_cast<QWidget *>(cmdDirsConf), static_cast<QWidget *>(cmdTranCancel)})
        w->hide();
    for (int n = 0; n < 6; ++n) {
        lblLocoID[size_t(n + 6)]->hide();
        fraLocoDirn[size_t(n)]->hide();
    }
}

void frmNCECnstSetup::layOutGrid()
{
    fxgCnsts->horizontalHeader()->hide();
    fxgCnsts->verticalHeader()->hide();
    fxgCnsts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fxgCnsts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fxgCnsts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fxgCnsts->setSelectionMode(QAbstractItemView::NoSelection);
    for (int c = 0; c < 13; ++c) {
        for (int r = 0; r < 10; ++r) {
            // Address of the cell, e.g. row 3 in column 5 is 53. Addresses 0, 128 and 129 get the
            // no-address colour and a cell name from an empty Cell.
            const int a = r + 10 * c;
            auto *item = new QTableWidgetItem(QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0')));
            item->setTextAlignment(Qt::AlignCenter);
            const bool none = a == 0 || a >= 128;
            item->setBackground(ConsistManager::colour(none ? ConsistManager::kNoAddress : ConsistManager::kWhite));
            item->setForeground(ConsistManager::colour(ConsistManager::kBlack));
            item->setData(Qt::AccessibleTextRole,
                          none ? m_manager.cellName(a, {})
                               : QStringLiteral("Consist %1").arg(a, 2, 10, QLatin1Char('0')));
            fxgCnsts->setItem(r, c, item);
        }
    }
    // Beside a cell a screen reader reads the addresses of its column and the last digit of its row.
    QStringList columns, rows;
    for (int c = 0; c < 13; ++c)
        columns << QStringLiteral("Consists %1 to %2").arg(10 * c, 2, 10, QLatin1Char('0')).arg(10 * c + 9);
    for (int r = 0; r < 10; ++r)
        rows << QStringLiteral("Ending in %1").arg(r);
    fxgCnsts->setHorizontalHeaderLabels(columns);
    fxgCnsts->setVerticalHeaderLabels(rows);
    // Exactly as large as its cells, so that every address shows without scrolling.
    DesignLayout::fitGrid(fxgCnsts, std::vector<int>(13, 450), 240);
}

// Cells marked keep, and addresses outside 1 to 127, leave the grid and the recorded entry in
// m_cells untouched. The recorded cell is what ShowConsist later passes to the manager.
void frmNCECnstSetup::paintCell(int a, const ConsistManager::Cell &cell)
{
    if (cell.keep || a < 1 || a > 127)
        return;
    // Row is the last digit and column the tens, e.g. 53 is row 3, column 5.
    QTableWidgetItem *item = fxgCnsts->item(a % 10, a / 10);
    item->setBackground(ConsistManager::colour(cell.back));
    item->setForeground(ConsistManager::colour(cell.text));
    item->setData(Qt::AccessibleTextRole, m_manager.cellName(a, cell));
    m_cells[size_t(a)] = cell;
}

void frmNCECnstSetup::colourGrid()
{
    // Indexed by address; entry 0 is never painted.
    const std::array<ConsistManager::Cell, 128> cells = m_manager.colourGrid();
    for (int a = 1; a <= 127; ++a)
        paintCell(a, cells[size_t(a)]);
}

void frmNCECnstSetup::setBold(int a, bool bold)
{
    // A null item is skipped.
    if (QTableWidgetItem *item = fxgCnsts->item(a % 10, a / 10)) {
        QFont f = item->font();
        f.setBold(bold);
        item->setFont(f);
    }
}

void frmNCECnstSetup::selectStored()
{
    // The last consist shown, if it is a real address 1 to 127, else 127; e.g. a stored 0 selects
    // 127.
    m_addr = m_view.iLastConsist >= 1 && m_view.iLastConsist <= 127 ? m_view.iLastConsist : 127;
    setBold(m_addr, true);
    // Keeps the grid's keyboard choice on the same cell as the bold one.
    ChoiceGrid::setChosenCell(fxgCnsts, m_addr % 10, m_addr / 10);
}

// ---- the command-station view's delayed fill -------------------------------------------------------------------

void frmNCECnstSetup::LoadTimer_Timer()
{
    // The single shot has fired once. Polling then runs every 100 ms, and one check runs now so a
    // read that has already finished does not wait a tick.
    m_loadTimer.stop();
    m_readWaitTicks = 0;
    m_readWait.setInterval(100);
    connect(&m_readWait, &QTimer::timeout, this, &frmNCECnstSetup::waitForRead);
    m_readWait.start();
    waitForRead();
}

void frmNCECnstSetup::waitForRead()
{
    // Keeps waiting while the read is pending, for at most 1200 ticks of 100 ms, 120 s. The count
    // is raised before the compare, so the 1200th check goes on and fills from whatever has
    // arrived.
    if (m_host.stationReadPending() && ++m_readWaitTicks < kReadWaitTicks)
        return;
    m_readWait.stop();
    // Without a link the fill goes ahead directly; with one it waits until the host hands over the
    // link, whatever the callback's flag says.
    if (!m_host.connected()) {
        finishFill();
        return;
    }
    m_host.takeLink(this, [this](bool) { finishFill(); });
}

void frmNCECnstSetup::finishFill()
{
    waitCursor(false);
    m_ready = true;
    // The no-connection message shows on every fill; the non-serial warning shows only once, since
    // bCnstWarned is kept in the shared view state.
    if (!m_host.connected()) {
        message(QStringLiteral("No NCE Command Station is currently connected    ") + TextFormat::CrLf +
                    TextFormat::CrLf + QStringLiteral("Information regarding the current status of all    ") +
                    TextFormat::CrLf + QStringLiteral("Consists held in the NCE System is not available   "),
                Msg::Exclamation, QStringLiteral("NCE Command Station Not Connected"));
    } else if (m_host.connection() != ConsistCommands::Connection::Serial && !m_view.bCnstWarned) {
        const QStringList lines = {QStringLiteral("NCE PowerCab / SmartBooster Ver 1.28 Systems, or    "),
                                   QStringLiteral("Ver 1.65 Systems with Consist Addresses < 112, do   "),
                                   QStringLiteral("not allow Consists set up by Morvane to be loaded   "),
                                   QStringLiteral("into their list of Consists      "),
                                   QString(),
                                   QStringLiteral("Such Consists can be activated and operated         "),
                                   QStringLiteral("directly from Morvane or, subsequently, by          "),
                                   QStringLiteral("entering the Consist Address to the PowerCab /      "),
                                   QStringLiteral("Smart Booster as a Loco address     ")};
        message(lines.join(TextFormat::CrLf), Msg::Exclamation, QStringLiteral("NCE PowerCab/SmartBooster Connected"));
        m_view.bCnstWarned = true;
    }
    {
        // The wait cursor covers only the grid colouring; the window's own cursor was restored
        // above.
        WaitCursor cursor;
        colourGrid();
    }
    lblCnstOwner->setText(QStringLiteral("Updated"));
    Announcer::say(lblCnstOwner, lblCnstOwner->text());
    selectStored();
    ShowConsist(m_addr);
    // Emitted last, after the grid and the chosen consist are shown.
    emit filled();
}

// ---- showing and selecting ---------------------------------------------------------------------------------------

void frmNCECnstSetup::ShowConsist(int a)
{
    // Stops optAssigned_Click from starting a second ShowConsist while this one changes the option
    // buttons.
    m_showing = true;
    // The grid is off while a consist is shown: a keyboard user who chose from it keeps it.
    const bool gridKeys = fxgCnsts->hasFocus();
    fxgCnsts->setEnabled(false);
    // The manager gets the address, which source is chosen, the recorded cell for a real address
    // (an empty Cell otherwise), and whether a station is connected.
    const ConsistManager::Display d =
        m_manager.show(a, optAssigned[0]->isChecked(), a >= 1 && a <= 127 ? m_cells[size_t(a)] : ConsistManager::Cell{},
                       m_host.connected());
    // An empty address changes nothing; a display that is not valid updates only the address
    // label.
    if (!d.address.isEmpty()) {
        lblCnstAddr->setText(d.address);
        if (d.valid) {
            setColours(lblCnstAddr, d.back, d.text);
            setColours(lblCnstOwner, d.back, d.text);
            lblCnstOwner->setText(d.owner);
            cmdCnstTrans->setEnabled(d.transfer);
            cmdCnstActiv->setEnabled(d.activate);
            cmdCnstClear->setEnabled(d.clear);
            // Clear keeps its last caption and tip unless the display supplies new ones.
            if (!d.clearCaption.isEmpty()) {
                cmdCnstClear->setText(d.clearCaption);
                cmdCnstClear->setToolTip(d.clearTip);
            }
            optAssigned[0]->setEnabled(d.stationOption);
            optAssigned[1]->setEnabled(d.listOption);
            if (d.selectOption)
                {
                    // Signals are blocked so checking the chosen option does not start another
                    // display through toggled.
                    const QSignalBlocker shown(optAssigned[size_t(*d.selectOption)]);
                    optAssigned[size_t(*d.selectOption)]->setChecked(true);
                }
            for (int n = 0; n < 6; ++n) {
                txtLocoAddr[size_t(n)]->setText(d.memberAddress[size_t(n)]);
                txtLocoDesc[size_t(n)]->setText(d.memberDescription[size_t(n)]);
            }
        }
    }
    fxgCnsts->setEnabled(true);
    if (gridKeys)
        fxgCnsts->setFocus(Qt::OtherFocusReason);
    m_showing = false;
}

void frmNCECnstSetup::fxgCnsts_MouseDown(int row, int column)
{
    // Ignored before the fill is done, and for the cells of addresses 0 (row 0, column 0), 128 and
    // 129 (column 12, rows 8 and 9).
    if (!m_ready || (column == 0 && row == 0) || (column == 12 && row >= 8))
        return;
    setBold(m_addr, false);
    m_addr = row + 10 * column;
    setBold(m_addr, true);
    // Kept in the shared view state so that reopening the window selects the same consist.
    m_view.iLastConsist = m_addr;
    ShowConsist(m_addr);
}

void frmNCECnstSetup::optAssigned_Click(int)
{
    // Option changes made while a consist is being shown do not start another display.
    if (!m_showing)
        ShowConsist(m_addr);
}

void frmNCECnstSetup::keyPressEvent(QKeyEvent *event)
{
    // Pause stops the layout from anywhere in the window and is not passed on.
    if (event->key() == Qt::Key_Pause) {
        m_host.emergencyStop();
        return;
    }
    // Escape is Close, as in a dialog (the close box's rule: not while directions are being chosen).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

Msg::Answer frmNCECnstSetup::message(const QString &text, Msg::Style style, const QString &title)
{
    // Counted as open on this window while it runs, so that a close meanwhile waits for it before freeing.
    const OpenMessages::Hold hold(OpenMessages::of(this));
    // Shown through the host's message service, centred.
    return m_host.messages().MsgBoxCentre(text, style, title);
}

bool frmNCECnstSetup::editorsRefused(const QString &secondLine)
{
    // Returns false when no CV edit window is open. Otherwise it shows the message with the
    // caller's second line and returns true.
    if (!m_host.cvEditorsOpen())
        return false;
    message(QStringLiteral("One or more CV Edit Windows are currently open   ") + TextFormat::CrLf + TextFormat::CrLf +
                secondLine,
            Msg::Exclamation, QStringLiteral("Item CV Edits Active"));
    return true;
}

// ---- closing ------------------------------------------------------------------------------------------------------

void frmNCECnstSetup::quitSteps()
{
    // m_closing is set first so a later closeEvent does not repeat these steps. Stopping both
    // timers keeps a pending fill from running during the close.
    m_closing = true;
    m_loadTimer.stop();
    m_readWait.stop();
    waitCursor(false);
    m_view.iLastConsist = m_addr;
    // Cleared so the next opening reads the command station and not the backup file.
    m_view.bFromBackupFile = false;
    m_host.windowClosed();
}

void frmNCECnstSetup::cmdNCECnstQuit_Click()
{
    // A second click during the close does nothing.
    if (m_closing)
        return;
    quitSteps();
    close();
}

void frmNCECnstSetup::closeEvent(QCloseEvent *event)
{
    // The window closes as Close closes it, and not while directions are being chosen.
    if (!m_closing) {
        // Any close, including the close box and Escape, is refused while Close is disabled. A
        // close started by the Close button already ran quitSteps, so it is not run again.
        if (!cmdNCECnstQuit->isEnabled()) {
            event->ignore();
            return;
        }
        quitSteps();
    }
    QWidget::closeEvent(event);
    // With WA_DeleteOnClose set, freeing is handed over so that it waits for messages still held
    // open on this window, matching the hold taken in message().
    deleteOnCloseAfterMessages(this);
}
