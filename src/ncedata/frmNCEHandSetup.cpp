// The cab status window: its design, its opening and what it shows of the selected address.
#include "ncedata/frmNCEHandSetup.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "core/state/AiuWrites.h"
#include "core/MainWindowHost.h"
#include "core/MenuLocks.h"
#include "core/MorvaneState.h"
#include "link/CabItemRows.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "platform/ChoiceGrid.h"
#include "platform/DesignLayout.h"
#include "platform/EntryGuard.h"
#include "platform/OnScreenView.h"
#include "transfer/CabRecordCabs.h"
#include "core/TextFormat.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

using namespace cabstatus;

namespace {

// Colours are packed with red in the low byte, then green, then blue. For example, 0x0000FF gives
// (255, 0, 0) and 0xFF0000 gives (0, 0, 255).
QColor bgr(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A style-sheet fragment used by the parameter boxes, the recall rows and the AIU state labels.
QString backStyle(std::uint32_t c) { return QStringLiteral("background-color: %1;").arg(bgr(c).name()); }


// One row for each status caption, with columns in the order grey, red, green to match kLampStates
// and the colours in designLamps. setLamp shows the column whose index equals the Lamp value.
const char *const kLampImages[4][3] = {{"imgNoScan", "imgUndetect", "imgDetected"},
                                       {"imgNoActive", "imgInactive", "imgActive"},
                                       {"imgNoAlloc", "imgDeAlloc", "imgAllocated"},
                                       {"imgNoLoad", "imgNotLoaded", "imgLoaded"}};
// The object name and caption of each row's text label. The caption also begins each lamp's
// accessible name.
const char *const kLampLabels[4][2] = {{"lblEnabled", "Cab Detected"},
                                       {"lblActive", "Cab Active"},
                                       {"lblAllocated", "Cab Allocated"},
                                       {"lblDataLoaded", "Cab Data Loaded"}};
// What each of a row's three lamps says of its caption: grey not known, red no, green yes.
const char *const kLampStates[3] = {"Not Known", "No", "Yes"};

// Places in twips of the design.
QLineEdit *readOnlyBox(DesignLayout &layout, const QString &name, const QString &text, QRect place)
{
    // The box is read-only and takes no focus, so it only displays values and tabbing skips it.
    auto *b = new QLineEdit(text);
    b->setObjectName(name);
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::NoFocus);
    return layout.place(b, place.x(), place.y(), place.width(), place.height());
}

QLabel *label(DesignLayout &layout, const QString &name, const QString &text, QRect place)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    return layout.place(l, place.x(), place.y(), place.width(), place.height());
}

} // namespace

frmNCEHandSetup::frmNCEHandSetup(MainWindowHost &main, MorvaneState &state, LinkAttach &link, Settings &settings,
                                 PollGate::Hold hold)
    : QDialog(&main.widget()), m_main(main), m_ms(state), m_linkAttach(link), m_link(link.session().link()),
      m_settings(settings), m_hold(std::move(hold)), m_connection(m_link, state),
      m_dialogHold(state.iOpenEditors, -1000, [&main] { main.locks().SetDialogLock(); }), m_writes(state.queue)
{
    // The write signals are connected before anything can start a write. allSettled ends the
    // transfer that the writes belong to.
    connect(&m_writes, &PendingWrites::acknowledged, this, &frmNCEHandSetup::writeAcknowledged);
    connect(&m_writes, &PendingWrites::lost, this, [this](int command, WriteOutcome) { writeLost(command); });
    connect(&m_writes, &PendingWrites::allSettled, this, &frmNCEHandSetup::endTransfer);
    setObjectName(QStringLiteral("frmNCEHandSetup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // This single-shot wait runs finishTransfer 2 seconds after each start.
    m_transferWait.setSingleShot(true);
    m_transferWait.setInterval(2000);
    connect(&m_transferWait, &QTimer::timeout, this, &frmNCEHandSetup::finishTransfer);
    m_connection.start();
    // Both colour arrays start white, before design creates the boxes that setParamColour and
    // setRowColour later restyle.
    m_paramColour.fill(colour::White);
    m_rowColour.fill(colour::White);
    // design must run first, because Form_Load fills and selects cells of the grid that design
    // builds.
    design();
    Form_Load();
}

// The window deletes itself on close, so the link attachment's pointer to it, set in Form_Load, is
// cleared here.
frmNCEHandSetup::~frmNCEHandSetup() { m_linkAttach.setCabStatusView(nullptr); }

// ---- design -------------------------------------------------------------------------------------------------

void frmNCEHandSetup::design()
{
    setWindowTitle(QStringLiteral("NCE Handheld Cab/AIU Status & Setup"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::CabSetup);
    // With only the title hint kept, the frame offers no close button. The window closes through
    // its Close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    auto &layout = *new DesignLayout(this, DesignLayout::insideOf({7305, 6675}));

    label(layout, QStringLiteral("lblCabSelect"), QStringLiteral("Selected Cab - Address"), {120, 120, 1950, 300});
    m_lblAddress = label(layout, QStringLiteral("lblCabAddress"), QStringLiteral("02"), {2100, 120, 420, 300});
    m_lblAddress->setFrameShape(QFrame::Box);
    m_lblAddress->setAlignment(Qt::AlignCenter);
    label(layout, QStringLiteral("lblCabType"), QStringLiteral("- Type"), {2640, 120, 600, 300});
    m_lblType = label(layout, QStringLiteral("lblSelCabType"), QStringLiteral("ProCab"), {3270, 120, 1650, 300});
    m_lblType->setFrameShape(QFrame::Box);
    m_lblType->setAlignment(Qt::AlignCenter);
    auto *logo = label(layout, QStringLiteral("imgNCELogo"), QStringLiteral("NCE"), {5400, 60, 1650, 360});
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: #0033AA;"));
    logo->setAccessibleName(QStringLiteral("NCE"));

    auto *params = layout.place(new QGroupBox(QStringLiteral("Cab Parameters")), 120, 510, 5160, 1230);
    params->setObjectName(QStringLiteral("fraParams"));
    designParams(params);

    // The allocated-items frame and the auxiliary-inputs frame occupy the same rectangle.
    // ShowCabStatus shows one and hides the other, depending on the cab type.
    auto *allocated = layout.place(new QGroupBox(QStringLiteral("Allocated Items")), 120, 1860, 7080, 2340);
    allocated->setObjectName(QStringLiteral("fraAllocated"));
    designAllocated(allocated);

    auto *aux = layout.place(new QGroupBox(QStringLiteral("Auxiliary Inputs")), 120, 1860, 7080, 2340);
    aux->setObjectName(QStringLiteral("fraAuxInput"));
    designAux(aux);
    aux->hide();

    auto *status = layout.place(new QGroupBox(QStringLiteral("Cab Connected Status")), 120, 4320, 5160, 2250);
    status->setObjectName(QStringLiteral("fraCabStatus"));
    // Heard only while on screen, whenever its cell is moved.
    m_grid = new OnScreenView<QTableWidget>(8, 8);
    m_grid->setObjectName(QStringLiteral("fxgCabs"));
    m_grid->setToolTip(QStringLiteral("Click on Cab Address to show last retrievedCab Status"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Cells chosen through ChoiceGrid reach the same handler that the viewport's mouse filter
    // calls.
    new ChoiceGrid(m_grid, [this](int row, int column) { fxgCabs_MouseDown(row, column); });
    m_grid->setAccessibleName(QStringLiteral("Cab Addresses"));
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    (new DesignLayout(status))->place(m_grid, 150, 300, 4830, 1950);
    // Mouse presses on the cells are taken in eventFilter before the table handles them.
    m_grid->viewport()->installEventFilter(this);

    // All command buttons sit in the right-hand column at x 5400. autoDefault is off so that no
    // button becomes the one Enter would press.
    auto button = [this, &layout](const char *name, const char *caption, int y) {
        auto *b = layout.place(new QPushButton(QLatin1String(caption)), 5400, y, 1755, 390);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    connect(button("cmdCabTransfer", "Transfer Changes", 720), &QPushButton::clicked, this,
            &frmNCEHandSetup::cmdCabTransfer_Click);
    connect(button("cmdDeallocAll", "Deallocate All Items", 1320), &QPushButton::clicked, this,
            &frmNCEHandSetup::cmdDeallocAll_Click);
    connect(button("cmdCabRefresh", "Refresh Selected Cab", 4320), &QPushButton::clicked, this,
            &frmNCEHandSetup::cmdCabRefresh_Click);
    connect(button("cmdNCEHandQuit", "Close", 6180), &QPushButton::clicked, this,
            &frmNCEHandSetup::cmdNCEHandQuit_Click);
    designLamps(layout);
}

void frmNCEHandSetup::designParams(QGroupBox *frame)
{
    struct Box {
        const char *label, *caption, *labelTip, *boxTip;
    };
    // Entry k describes parameter k. The same index selects the digit count in paramDigits and the
    // value in recordParam.
    const Box boxes[kParams] = {
        {"lblRecall", "Number of Recalls", "Factory Default = 8", "02 - 06 (Default = 2)"},
        {"lblAssignBell", "Assign Bell to Function", "Factory Default = 5", "01 - 15  (Default = 1)"},
        {"lblAssignHorn", "Assign Horn to Function", "Factory Default = 4", "01 - 15 (Default = 2)"},
        {"lblHornChan", "Analog Horn Channel", "Factory Default = 2 (up to 16)", "001 - 255"},
        {"lblAuxChan", "Analog Aux Channel", "Factory Default = 4", "001 - 255"},
        {"lblAnalogBias", "Analog Bias", "Factory Default = 4", "01 - 15 (Recommended = 8)"},
    };
    auto &layout = *new DesignLayout(frame);
    for (int k = 0; k < kParams; ++k) {
        // Parameters 0 to 2 form the left column and 3 to 5 the right, 300 twips apart. For
        // example, k = 4 sits at x 2640, y 570.
        const int x = k < 3 ? 120 : 2640, y = 270 + 300 * (k % 3);
        QLabel *l = label(layout, QLatin1String(boxes[k].label), QLatin1String(boxes[k].caption), {x, y, 1920, 270});
        l->setToolTip(QLatin1String(boxes[k].labelTip));
        m_paramLabels[size_t(k)] = l;
        // The placeholder has as many zeros as the parameter has digits.
        auto *b = new QLineEdit(paramDigits(k) == 3 ? QStringLiteral("000") : QStringLiteral("00"));
        b->setObjectName(QStringLiteral("txtParams_%1").arg(k));
        b->setAccessibleName(QLatin1String(boxes[k].caption));
        b->setToolTip(QLatin1String(boxes[k].boxTip));
        layout.place(b, x + 1950, y, 450, 270);
        b->setAlignment(Qt::AlignCenter);
        // The guard fetches the message service through the lambda each time it needs it, rather
        // than holding one.
        new EntryGuard(b, [this]() -> MessageService & { return m_main.messages(); });
        // Focus, Enter and digit-only input for each box are handled in eventFilter.
        b->installEventFilter(this);
        m_params[size_t(k)] = b;
    }
}

void frmNCEHandSetup::designAllocated(QGroupBox *frame)
{
    auto &layout = *new DesignLayout(frame);
    label(layout, QStringLiteral("lblHeadDesc"), QStringLiteral("Item Description"), {120, 240, 3750, 240});
    label(layout, QStringLiteral("lblHeadAddr"), QStringLiteral("Addr"), {3930, 240, 600, 240});
    label(layout, QStringLiteral("lblHeadSpd"), QStringLiteral("Spd"), {4590, 240, 675, 240});
    label(layout, QStringLiteral("lblHeadFns"), QStringLiteral("Functions"), {5325, 240, 1200, 240});
    for (int n = 0; n < 6; ++n) {
        // Rows are 285 twips apart, so row 5 sits at y 1935.
        const int y = 510 + 285 * n;
        RecallBoxes &r = m_rows[size_t(n)];
        r.desc = readOnlyBox(layout, QStringLiteral("txtItemDesc_%1").arg(n), QStringLiteral("Allocated Item"),
                             {120, y, 3750, 270});
        r.addr =
            readOnlyBox(layout, QStringLiteral("txtItemAddr_%1").arg(n), QStringLiteral("0000"), {3930, y, 600, 270});
        r.speed =
            readOnlyBox(layout, QStringLiteral("txtItemSpd_%1").arg(n), QStringLiteral("F 000"), {4590, y, 675, 270});
        r.fns = readOnlyBox(layout, QStringLiteral("txtItemFns_%1").arg(n), QStringLiteral("_________"),
                            {5325, y, 1200, 270});
        const QString item = QStringLiteral("Allocated Item %1 ").arg(n + 1);
        r.desc->setAccessibleName(item + QStringLiteral("Description"));
        r.addr->setAccessibleName(item + QStringLiteral("Address"));
        r.speed->setAccessibleName(item + QStringLiteral("Speed"));
        r.fns->setAccessibleName(item + QStringLiteral("Functions"));
    }
}

void frmNCEHandSetup::designAux(QGroupBox *frame)
{
    auto &layout = *new DesignLayout(frame);
    for (int col = 0; col < 2; ++col) {
        const int x = 90 + 3510 * col;
        label(layout, QStringLiteral("lblAuxHeadAddr_%1").arg(col), QStringLiteral("Addr"), {x + 270, 210, 540, 210});
        label(layout, QStringLiteral("lblAuxHeadStat_%1").arg(col), QStringLiteral("Stat"), {x + 870, 210, 450, 210});
        label(layout, QStringLiteral("lblAuxHeadDesc_%1").arg(col), QStringLiteral("Description"),
              {x + 1350, 210, 1500, 210});
    }
    for (int k = 0; k < 14; ++k) {
        // The 14 inputs fill two columns of seven. For example, k = 9 is in column 1 at x 3600, y
        // 990.
        const int x = 90 + 3510 * (k / 7), y = 450 + 270 * (k % 7);
        AuxRow &a = m_aux[size_t(k)];
        a.number = label(layout, QStringLiteral("lblAuxNum_%1").arg(k), QString::number(k + 1), {x, y, 240, 255});
        a.turn =
            readOnlyBox(layout, QStringLiteral("txtAuxTurn_%1").arg(k), QStringLiteral("0000"), {x + 270, y, 540, 255});
        a.turn->setAlignment(Qt::AlignCenter);
        a.type = label(layout, QStringLiteral("lblAuxTyp_%1").arg(k), QStringLiteral("T"), {x + 870, y, 180, 255});
        a.state = label(layout, QStringLiteral("lblAuxStat_%1").arg(k), QStringLiteral("N"), {x + 1080, y, 210, 255});
        a.state->setAlignment(Qt::AlignCenter);
        a.desc = readOnlyBox(layout, QStringLiteral("txtAuxDesc_%1").arg(k), kNoDescription, {x + 1350, y, 2100, 255});
        a.turn->setAccessibleName(QStringLiteral("Auxiliary Input %1 Address").arg(k + 1));
        a.desc->setAccessibleName(QStringLiteral("Auxiliary Input %1 Description").arg(k + 1));
    }
}

void frmNCEHandSetup::designLamps(DesignLayout &layout)
{
    const int ys[4] = {4830, 5160, 5490, 5820};
    // Grey, red and green, in the same order as kLampStates and the columns of kLampImages.
    const char *colours[3] = {"#A0A0A0", "#E02020", "#20B020"};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 3; ++k) {
            QLabel *img = label(layout, QLatin1String(kLampImages[row][k]), QString(), {5400, ys[row] + 30, 240, 240});
            img->setStyleSheet(
                QStringLiteral("background-color: %1; border-radius: 8px;").arg(QLatin1String(colours[k])));
            img->setAccessibleName(
                QStringLiteral("%1 - %2").arg(QLatin1String(kLampLabels[row][1]), QLatin1String(kLampStates[k])));
            // Only the grey lamp of each row starts visible. setLamp then keeps exactly one of the
            // three visible.
            img->setVisible(k == 0);
            m_lamps[size_t(row)][size_t(k)] = img;
        }
        label(layout, QLatin1String(kLampLabels[row][0]), QLatin1String(kLampLabels[row][1]),
              {5730, ys[row], 1500, 300});
    }
}

QPushButton *frmNCEHandSetup::button(const QString &name) const { return findChild<QPushButton *>(name); }

QGroupBox *frmNCEHandSetup::frame(const QString &name) const { return findChild<QGroupBox *>(name); }

// Returns the object name of the row's first visible lamp, or an empty string if none is visible.
QString frmNCEHandSetup::lamp(int row) const
{
    for (QLabel *l : m_lamps[size_t(row)])
        if (!l->isHidden())
            return l->objectName();
    return {};
}

void frmNCEHandSetup::setLamp(int row, Lamp lamp)
{
    for (int k = 0; k < 3; ++k)
        m_lamps[size_t(row)][size_t(k)]->setVisible(k == int(lamp));
}

// ---- opening ------------------------------------------------------------------------------------------------

CabSystem frmNCEHandSetup::system() const { return {m_ms.link().bUSBMemAccess, int(m_ms.link().iSystemType)}; }

NceCabData frmNCEHandSetup::record(int cab) const
{
    return CabRecordCabs::fromRecord(m_ms.cabs().CabList[size_t(cab)]);
}

void frmNCEHandSetup::Form_Load()
{
    // The menu's enabled state is recorded before the window disables it.
    m_bNCEMenuWasOn = m_main.itemEnabled(QStringLiteral("mnuNCE"));
    m_main.setItemEnabled(QStringLiteral("mnuNCE"), false);
    m_link.setNCEMenuOn(false);
    for (const char *name : {"mnuItemAllocNCE", "mnuItemOperate", "mnuPopUpAllocNCE", "mnuPopUpOperate"})
        m_main.setItemEnabled(QLatin1String(name), true);
    m_main.setButtonEnabled(QStringLiteral("Operate"), true);

    bDataRefresh = false;
    // The opener's grant holds the link's own scans; the server's idle polls stop as well.
    m_link.suspendPolls();
    m_bCabRead.fill(false);
    const CabSystem sys = system();
    // Each of the 64 cells gets an item showing its two-digit address and is painted with its
    // opening look.
    for (int a = 0; a < 64; ++a) {
        auto *item = new QTableWidgetItem(TextFormat::Zeros(a, 2));
        item->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(a / 8, a % 8, item);
        // Painting comes after setItem. Without an item, paintCell would only store the look.
        paintCell(a, openingCell(a, record(a), sys), false);
    }
    DesignLayout::fitGrid(m_grid, std::vector<int>(8, 600), 240);
    // The last allocated cab is passed through usableAddress before it becomes the selection. Row
    // and column come from the same address.
    m_iSelCab = usableAddress(m_ms.items().iLastCabAlloc, sys);
    m_iSelRow = m_iSelCab / 8;
    m_iSelCol = m_iSelCab % 8;
    ChoiceGrid::setChosenCell(m_grid, m_iSelRow, m_iSelCol);
    // The selected cell is repainted bold, in its selected form, over the opening look painted in
    // the loop.
    paintCell(m_iSelCab, selectedForm(m_cells[size_t(m_iSelCab)]), true);
    // The window registers with the link attachment before showing the first cab.
    m_linkAttach.setCabStatusView(this);
    ShowCabStatus(m_iSelCab);
}

void frmNCEHandSetup::paintCell(int address, const cabstatus::CellLook &look, bool bold)
{
    // The look is stored even when the cell has no item, so later paints and selections can reuse
    // it.
    m_cells[size_t(address)] = look;
    QTableWidgetItem *item = m_grid->item(address / 8, address % 8);
    if (!item)
        return;
    item->setBackground(bgr(look.back));
    item->setForeground(look.whiteText ? Qt::white : Qt::black);
    QFont f = item->font();
    f.setBold(bold);
    item->setFont(f);
    // The cell's accessible name is rebuilt from the current record each time the cell is painted.
    ChoiceGrid::nameCell(m_grid, address / 8, address % 8, cellName(address));
}

QString frmNCEHandSetup::cellName(int address) const
{
    const CabSystem sys = system();
    const NceCabData rec = record(address);
    QString holds;
    // The checks run in order: not selectable, the two twin addresses 0 and 1 (always described as
    // type "t"), not scanned, not detected, then the record's own type. For example, address 1 on
    // a twin system reads "Cab 01 - " followed by typeText("t").
    if (!selectable(address, sys))
        holds = QStringLiteral("not available");
    else if (sys.twin() && address <= 1)
        holds = typeText(QStringLiteral("t"), address, sys);
    else if (!rec.Scanned)
        holds = QStringLiteral("not scanned");
    else if (!rec.Detected)
        holds = QStringLiteral("not detected");
    else
        holds = typeText(rec.CabType, address, sys);
    return QStringLiteral("Cab %1 - %2").arg(TextFormat::Zeros(address, 2), holds);
}

// ---- showing an address -------------------------------------------------------------------------------------

void frmNCEHandSetup::ShowCabStatus(int cab)
{
    // Addresses outside the grid's 0 to 63 are ignored.
    if (cab < 0 || cab > 63)
        return;
    unsetCursor();
    const NceCabData rec = record(cab);
    const CabSystem sys = system();
    m_iSelRow = cab / 8;
    m_iSelCol = cab % 8;
    m_lblAddress->setText(TextFormat::Zeros(cab, 2));
    // The stored cell look is used unless shownCell derives one from the record, and the result is
    // painted bold as the selection.
    cabstatus::CellLook look = m_cells[size_t(cab)];
    if (const auto shown = shownCell(rec))
        look = *shown;
    paintCell(cab, look, true);
    m_lblType->setText(typeText(rec.CabType, cab, sys));

    QPushButton *transfer = button(QStringLiteral("cmdCabTransfer"));
    QPushButton *dealloc = button(QStringLiteral("cmdDeallocAll"));
    QPushButton *refresh = button(QStringLiteral("cmdCabRefresh"));
    QGroupBox *params = frame(QStringLiteral("fraParams"));
    QGroupBox *allocated = frame(QStringLiteral("fraAllocated"));
    QGroupBox *aux = frame(QStringLiteral("fraAuxInput"));
    auto boxesEnabled = [&](bool on) {
        for (QLineEdit *b : m_params)
            b->setEnabled(on);
    };
    const bool usbInterface = rec.CabType == QLatin1String("c");
    const bool aiu = rec.CabType == QLatin1String("d");
    // For an unscanned cab all four lamps go grey and Transfer, Deallocate and the boxes are
    // disabled. Refresh is left as it was.
    if (!rec.Scanned) {
        for (int row = 0; row < 4; ++row)
            setLamp(row, Lamp::Grey);
        transfer->setEnabled(false);
        dealloc->setEnabled(false);
        boxesEnabled(false);
    } else {
        refresh->setEnabled(true);
        setLamp(0, rec.Detected ? Lamp::Green : Lamp::Red);
        // Type "c" shows the allocated frame but disables it and every command, including Refresh.
        if (usbInterface) {
            setLamp(1, rec.Active ? Lamp::Green : Lamp::Red);
            setLamp(2, Lamp::Green);
            setLamp(3, Lamp::Green);
            transfer->setEnabled(false);
            dealloc->setEnabled(false);
            refresh->setEnabled(false);
            params->setEnabled(false);
            allocated->show();
            allocated->setEnabled(false);
            aux->hide();
            boxesEnabled(false);
        } else if (aiu) {
            // The Allocated lamp is green only when the AIU allocation is loaded and at least one
            // of this cab's 14 inputs is non-zero.
            const bool loaded = m_ms.aiu().bAIUAllocLoaded;
            const auto &inputs = m_ms.aiu().AIUInputs[size_t(cab)];
            const bool anyAllocated = std::any_of(inputs.begin(), inputs.end(), [](qint16 v) { return v != 0; });
            setLamp(1, Lamp::Green);
            setLamp(2, loaded && anyAllocated ? Lamp::Green : Lamp::Red);
            setLamp(3, loaded ? Lamp::Green : Lamp::Red);
            allocated->hide();
            aux->show();
            transfer->setEnabled(false);
            // Freeing the inputs of an AIU needs an allocation to free them from.
            dealloc->setEnabled(loaded && !m_writeRunning);
            params->setEnabled(false);
            boxesEnabled(false);
        } else {
            // For other scanned types, Transfer, Deallocate and the parameter boxes all follow
            // DataLoaded.
            setLamp(1, rec.Active ? Lamp::Green : Lamp::Red);
            setLamp(2, rec.Allocated ? Lamp::Green : Lamp::Red);
            setLamp(3, rec.DataLoaded ? Lamp::Green : Lamp::Red);
            allocated->setEnabled(true);
            allocated->show();
            aux->hide();
            transfer->setEnabled(rec.DataLoaded);
            dealloc->setEnabled(rec.DataLoaded);
            boxesEnabled(rec.DataLoaded);
        }
    }
    // This second pass applies to every cab view, so it can re-show the allocated frame and
    // re-enable the parameter frame that the first pass set. A twin cab ("t") keeps both its
    // parameters and Transfer disabled.
    if (isCabView(rec.CabType)) {
        const bool twinCab = rec.CabType == QLatin1String("t");
        params->setEnabled(!twinCab);
        if (twinCab)
            transfer->setEnabled(false);
        allocated->show();
        aux->hide();
        fillParams(rec);
        // Rows beyond the recall depth are dashed. For example, a depth of 4 fills rows 0 to 3 and
        // dashes rows 4 and 5.
        for (int n = 0; n < 6; ++n) {
            if (n < rec.RecallDepth)
                showRecallRow(n, rec);
            else
                showDashes(n);
        }
    } else if (aiu) {
        showAiuInputs(cab, rec);
    } else {
        for (int n = 0; n < 6; ++n)
            showDashes(n);
    }
    // A running write overrides every choice made above.
    if (m_writeRunning) {
        // A page write took the buttons that could start another transfer until the window closes.
        transfer->setEnabled(false);
        dealloc->setEnabled(false);
        refresh->setEnabled(false);
        boxesEnabled(false);
    }
    unsetCursor();
    // Clearing the flag means the next showAiuInputs paints the type labels in the button face
    // colour instead of white.
    bDataRefresh = false;
}

void frmNCEHandSetup::fillParams(const NceCabData &rec)
{
    const bool usb = system().usbMemory;
    for (int k = 0; k < kParams; ++k) {
        // Every colour is reset, including that of a parameter skipped below.
        setParamColour(k, colour::White);
        // With USB memory, parameter 2's box and label are disabled and its text is left
        // unchanged.
        if (k == 2 && usb) {
            m_params[2]->setEnabled(false);
            m_paramLabels[2]->setEnabled(false);
            continue;
        }
        m_paramLabels[size_t(k)]->setEnabled(true);
        m_params[size_t(k)]->setText(paramText(k, recordParam(k, rec)));
    }
}

void frmNCEHandSetup::showRecallRow(int n, const NceCabData &rec)
{
    // The recall entry is converted once. Its speed, address and functions fill the boxes, and its
    // key and address length drive the item-list lookup in describe.
    const RecallRow row = recallRow(rec.Loco[size_t(n)]);
    RecallBoxes &r = m_rows[size_t(n)];
    r.speed->setText(row.speed);
    r.addr->setText(row.address);
    r.desc->setText(describe(row));
    r.fns->setText(row.functions);
}

void frmNCEHandSetup::showDashes(int n)
{
    RecallBoxes &r = m_rows[size_t(n)];
    r.speed->setText(kNoSpeed);
    r.desc->setText(kNoDescription);
    r.addr->setText(kNoAddress);
    r.fns->setText(kNoFunctions);
}

std::optional<int> frmNCEHandSetup::findListRow(const QString &key, bool longAddress) const
{
    // Returns the first list row, counting from 1, whose short- or long-address column equals the
    // key. There is no result when the key is empty or the list is not open.
    CabItemRows *rows = m_linkAttach.session().services().cabRows;
    if (key.isEmpty() || !rows || !rows->listOpen())
        return std::nullopt;
    const int column = longAddress ? 4 : 3; // the list's "ExAddr" and "PrAddr" columns
    const int count = rows->rowCount();
    for (int r = 1; r <= count; ++r)
        if (rows->rowText(r, column) == key)
            return r;
    return std::nullopt;
}

QString frmNCEHandSetup::describe(const RecallRow &row) const
{
    CabItemRows *rows = m_linkAttach.session().services().cabRows;
    // The describe text depends on three outcomes: no loaded list or no row service, a matching
    // row's first column, or the not-found text.
    if (!m_ms.items().bItemListLoaded || !rows)
        return QStringLiteral("No Item List Loaded");
    // An empty entry has no key: no row answers to it.
    if (const auto r = findListRow(row.key, row.longAddress))
        return rows->rowText(*r, 0);
    return QStringLiteral("Item not found in Loaded Item List");
}

void frmNCEHandSetup::showAiuInputs(int cab, const NceCabData &rec)
{
    // Bit k of the state word gives input k's state. For example, a word of 5 sets the bit for
    // inputs 0 and 2.
    const int word = aiuStateWord(rec.Loco[1]);
    const QColor face = palette().color(QPalette::Button);
    for (int k = 0; k < 14; ++k) {
        const AiuRow row = aiuRow(m_ms.aiu().AIUInputs[size_t(cab)][size_t(k)], (word >> k) & 1);
        AuxRow &a = m_aux[size_t(k)];
        a.type->setText(QString(row.type));
        // The type labels are white while a data refresh is flagged, and the button face colour
        // otherwise.
        a.type->setStyleSheet(bDataRefresh ? backStyle(colour::White)
                                           : QStringLiteral("background-color: %1;").arg(face.name()));
        a.turn->setText(row.number);
        a.state->setText(QString(row.state));
        a.state->setStyleSheet(backStyle(row.stateColour));
        QString desc;
        // A description is chosen from a block name first, then an output name, then a link name.
        // An index out of its table's range falls to the next, and if none fits the description is
        // empty.
        if (row.block >= 0 && row.block < int(m_ms.blocks().BlockNames.size()))
            desc = m_ms.blocks().BlockNames[size_t(row.block)];
        else if (row.output >= 0 && row.output < int(m_ms.turnouts().OutputNames.size()))
            desc = m_ms.turnouts().OutputNames[size_t(row.output)];
        else if (row.link >= 0 && row.link < int(m_ms.turnouts().LinkNames.size()))
            desc = m_ms.turnouts().LinkNames[size_t(row.link)];
        a.desc->setText(desc.trimmed());
        // Each time an AIU is shown, the state displayed for each input is written back into the
        // shared AIU state.
        AiuWrites(m_ms).setInputState(cab, k, row.state);
    }
}

void frmNCEHandSetup::setParamColour(int k, std::uint32_t c)
{
    m_paramColour[size_t(k)] = c;
    // The colour is stored beside the style sheet, so the colour state can be read from
    // m_paramColour.
    m_params[size_t(k)]->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(backStyle(c)));
}

void frmNCEHandSetup::setRowColour(int n, std::uint32_t c)
{
    m_rowColour[size_t(n)] = c;
    const RecallBoxes &r = m_rows[size_t(n)];
    for (QLineEdit *b : {r.desc, r.addr, r.speed, r.fns})
        b->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(backStyle(c)));
}

void frmNCEHandSetup::paramsWhite()
{
    for (int k = 0; k < kParams; ++k)
        setParamColour(k, colour::White);
}

// ---- the grid -----------------------------------------------------------------------------------------------

bool frmNCEHandSetup::eventFilter(QObject *watched, QEvent *event)
{
    // Every press on the viewport is consumed, including one outside any cell, so the table's own
    // selection never moves.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QModelIndex index = m_grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (index.isValid()) {
            ChoiceGrid::setChosenCell(m_grid, index.row(), index.column());
            fxgCabs_MouseDown(index.row(), index.column());
        }
        return true;
    }
    for (int k = 0; k < kParams; ++k) {
        if (watched != m_params[size_t(k)])
            continue;
        QLineEdit *box = m_params[size_t(k)];
        switch (event->type()) {
        case QEvent::FocusIn:
            // Selecting all is deferred to the event loop, so it runs after the box's own focus-in
            // handling.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
            break;
        case QEvent::FocusOut:
            // While the window is closing, losing focus does not validate.
            if (!m_closing)
                paramValidate(k);
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter and Return validate the box and are consumed, so they go no further.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                paramValidate(k);
                return true;
            }
            const QString t = key->text();
            // Printable characters other than digits are dropped. Control keys (code below 32) and
            // keys with no text, such as Backspace or the arrows, pass through.
            if (!t.isEmpty() && t.at(0).unicode() >= 32 && !t.at(0).isDigit())
                return true;
            break;
        }
        case QEvent::KeyRelease:
            paramKeyRelease(k);
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmNCEHandSetup::fxgCabs_MouseDown(int row, int column)
{
    // Clicks are ignored while a page read runs or while the grid is disabled.
    if (refreshRunning() || !m_grid->isEnabled())
        return;
    const int address = 8 * row + column;
    // An address that cannot be selected leaves the current selection as it is.
    if (!selectable(address, system()))
        return;
    // Switching cabs whitens the parameter boxes and clears the changed flag, so pending edits are
    // dropped.
    paramsWhite();
    m_bParamsChanged = false;
    // The previous selection is repainted in its unselected, non-bold form from its stored look.
    QTableWidgetItem *previous = m_grid->item(m_iSelCab / 8, m_iSelCab % 8);
    if (previous)
        paintCell(m_iSelCab, unselectedForm(m_cells[size_t(m_iSelCab)]), false);
    m_iSelRow = row;
    m_iSelCol = column;
    m_iSelCab = address;
    // The first visit to any cab other than type "c" triggers a refresh before its status is
    // shown.
    if (record(address).CabType != QLatin1String("c") && !m_bCabRead[size_t(address)])
        cmdCabRefresh_Click();
    ShowCabStatus(address);
}

// A page read runs from the engine's start to its end; before the start, the link may still wait for the station.
bool frmNCEHandSetup::refreshRunning() const
{
    // True while the attachment reports a refresh running. It is also true from this window's own
    // request until the engine starts, while the link is still starting the transfer.
    return m_linkAttach.cabRefreshRunning() || (m_refreshAsked && m_link.transferStarting());
}

void frmNCEHandSetup::keyPressEvent(QKeyEvent *event)
{
    // Pause triggers the main window's emergency stop and is not passed on.
    if (event->key() == Qt::Key_Pause) {
        m_main.InitiateEmStop();
        return;
    }
    QDialog::keyPressEvent(event);
}
