/*
 * Shows a window with one row per macro, where the user selects, edits, copies, pastes, clears and
 * runs macros held in the shared MacroState. The constructor builds the widgets and restores the
 * set of the last load. The first display then happens once, in LoadTimer_Timer, after the window
 * is first shown or when showSavedRoute runs, whichever comes first. Redrawing always follows the
 * same order: DisplayBlankTable makes fresh items, DisplayMacroData fills them from MacroState,
 * and HighlightSelectedMacro marks the selected macro and entry. The transfer and run buttons
 * follow the link state through applyTransferRule and memoryGate. A run turns the selection into a
 * plan, queues its commands in runStep, and reports commands the station did not confirm once they
 * have all settled.
 */
#include "ncedata/frmNCEMacroSetup.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "platform/FileDialogs.h"
#include "core/MorvaneState.h"
#include "items/Windows1252.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/MacroRun.h"
#include "ncedata/MacroRunTurnouts.h"
#include "ncedata/frmNCEMacroRange.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"
#include "platform/OpenMessages.h"
#include "platform/Settings.h"
#include "transfer/MemoryDecoders.h"
#include "core/CommonTexts.h"
#include "core/TextFormat.h"
#include "platform/SelectOnFocus.h"
#include "platform/Announcer.h"

#include <QSignalBlocker>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The background of the selected macro's number cell (paintSelection) and of an entry cell while
// it runs (markRunCell).
constexpr QRgb kSelected = 0xFFFF01;
constexpr QRgb kRunCell = 0xFFCC66;
constexpr int kDescriptionChars = 24; // the most the entry editor takes

// The description cell of the selected macro carries a two-pixel black frame.
class FrameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the normal cell first and then the frame over it. Pulling the rectangle in by one
    // pixel keeps the two-pixel pen inside the cell.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        if (index.data(frmNCEMacroSetup::FramedRole).toBool()) {
            p->save();
            p->setPen(QPen(Qt::black, 2));
            p->drawRect(option.rect.adjusted(1, 1, -1, -1));
            p->restore();
        }
    }
};

} // namespace

frmNCEMacroSetup::frmNCEMacroSetup(MacroState &macros, MorvaneState &state, LinkController &link, Settings &settings,
                                   MessageService &messages, Services services, QWidget *parent)
    : QWidget(parent, Qt::Window), m(macros), ms(state), m_link(link), m_settings(settings), m_messages(messages),
      m_services(std::move(services)), m_runWrites(state.queue),
      m_updateAskedOn(link, state)
{
    // Fires once every followed write has settled. Writes that were not confirmed are gathered
    // into one message, and nothing is shown when all were confirmed.
    connect(&m_runWrites, &PendingWrites::allSettled, this, [this] {
        const QStringList lines = PendingWrites::lostLines(m_runWrites.takeLost());
        if (!lines.isEmpty())
            msg(QStringLiteral("Not confirmed by the NCE Command Station:   \r\n\r\n   ") +
                    lines.join(QStringLiteral("\r\n   ")) + QStringLiteral("\r\n\r\nPlease run the Macros again   "),
                Msg::Exclamation, QStringLiteral("Run Macro - Error"));
    });
    setObjectName(QStringLiteral("frmNCEMacroSetup"));
    setWindowTitle(QStringLiteral("Route Macros - Review, Edit and Run"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::MacroAccessory);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    build();

    // Load: an empty copy buffer, the set of the last load chosen, nothing else selected.
    m_init = true;
    // A negative set means nothing was loaded. Auto-exclusivity is switched off for a moment
    // because an auto-exclusive radio button cannot uncheck itself. Save stays disabled because
    // there is no data to save.
    if (m.SelectedMacroSet < 0) {
        for (QRadioButton *r : m_sets) {
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
        button(QStringLiteral("cmdSaveFile"))->setEnabled(false);
    } else {
        {
            // Both the signal blocker and m_init keep optMacSet_Click from running while the radio
            // button is restored.
            const QSignalBlocker shown(m_sets[m.SelectedMacroSet]);
            m_sets[m.SelectedMacroSet]->setChecked(true);
        }
    }
    m_boldMacro = 0;
    m_boldEntry = 1;
    // The grid needs its items before anything writes into them.
    DisplayBlankTable();
    iLoadBegin = m.iStartMacro;
    iLoadEnd = m.iEndMacro;
    if (m.SelectedMacroSet >= 0) {
        // Each set whose bit is in the result of setsTouched for the load range is labelled
        // "Loaded".
        const int touched = macro::setsTouched(iLoadBegin, iLoadEnd);
        for (int k = 0; k < 4; ++k)
            if (touched & macro::setBit(k))
                setStatus(k, QStringLiteral("Loaded"));
        // The selected set is recomputed from where the load began. For example, a load starting
        // at macro 130 selects set 130 / 64 = 2.
        m.SelectedMacroSet = iLoadBegin / 64;
    }
    m.SelectedMacro = 0;
    m.SelectedEntry = 1;
    m_init = false;
    // These stay off until the first display or a link change decides whether they apply.
    for (const char *name : {"cmdRetrieveSet", "cmdUpdateSet", "cmdRunSelMac"})
        button(QLatin1String(name))->setEnabled(false);

    connect(&m_link, &LinkController::transferFailed, this, [this] {
        // A failure is acted on only while this window has a transfer in progress.
        if (m_transfer != Transfer::None)
            transferStartFailed();
    });
    connect(&m_link, &LinkController::macroCellMarked, this, &frmNCEMacroSetup::markRunCell);
    // The transfer and run buttons follow the connection once the first display has run.
    connect(&m_link, &LinkController::linkChanged, this, [this] {
        // Link changes are ignored before the first display, during a transfer, and while the
        // entry editor is open.
        if (!m_firstDisplayDone || m_transfer != Transfer::None || m_editor->isVisible())
            return;
        applyTransferRule();
        button(QStringLiteral("cmdRunSelMac"))->setEnabled(ms.link().bConnected || ms.link().bNCEUSB);
    });
}

// Clears the open flag that showEvent sets, in case the window is destroyed without being closed
// first.
frmNCEMacroSetup::~frmNCEMacroSetup() { ms.bMacroFormOpen = false; }

void frmNCEMacroSetup::build()
{
    resize(674, 522);
    auto *top = new QVBoxLayout(this);
    auto *upper = new QHBoxLayout;

    m_setFrame = new QGroupBox(QStringLiteral("Select Macro Set"), this);
    m_setFrame->setObjectName(QStringLiteral("fraMacroSet"));
    auto *setGrid = new QGridLayout(m_setFrame);
    // Set k covers macros 64k to 64k+63. For example, k = 2 is labelled "Macro 128 - 191".
    for (int k = 0; k < 4; ++k) {
        m_sets[k] = new QRadioButton(
            QStringLiteral("Macro  %1 - %2").arg(macro::threeDigits(64 * k), macro::threeDigits(64 * k + 63)),
            m_setFrame);
        m_sets[k]->setObjectName(QStringLiteral("optMacSet%1").arg(k));
        m_loaded[k] = new QLabel(m_setFrame);
        m_loaded[k]->setObjectName(QStringLiteral("lblLoaded%1").arg(k));
        m_loaded[k]->setVisible(false);
        setGrid->addWidget(m_sets[k], k, 0);
        setGrid->addWidget(m_loaded[k], k, 1);
        connect(m_sets[k], &QRadioButton::toggled, this, [this, k](bool on) {
            if (on)
                optMacSet_Click(k);
        });
    }
    upper->addWidget(m_setFrame);

    m_cmdFrame = new QGroupBox(this);
    m_cmdFrame->setObjectName(QStringLiteral("fraMacroCmnds"));
    auto *cmdGrid = new QGridLayout(m_cmdFrame);
    struct B {
        const char *name, *caption, *tip;
        void (frmNCEMacroSetup::*click)();
    };
    // Each button's name, caption, tooltip and click slot sit in one row, so a single loop creates
    // and connects all of them.
    const B buttons[] = {
        {"cmdLoadFile", "Load File", "Fetch Macro data from Backup File", &frmNCEMacroSetup::cmdLoadFile_Click},
        {"cmdSaveFile", "Save File", "Save data for specified Macro range to Backup File",
         &frmNCEMacroSetup::cmdSaveFile_Click},
        {"cmdRetrieveSet", "Retrieve Set", "Fetch data for selected Macro Range from Command Station",
         &frmNCEMacroSetup::cmdRetrieveSet_Click},
        {"cmdUpdateSet", "Update Set", "Save data for selected Macro Range to Command Station",
         &frmNCEMacroSetup::cmdUpdateSet_Click},
        {"cmdCopySelMac", "Copy Sel Macros", "Copy data for all selected Macros to Buffer",
         &frmNCEMacroSetup::cmdCopySelMac_Click},
        {"cmdClearMacro", "Clear Sel Macros", "Delete all data from selected Macro",
         &frmNCEMacroSetup::cmdClearMacro_Click},
        {"cmdPasteSelMac", "Paste Sel Macros", "Paste all Macro data from Buffer starting at selected Macro",
         &frmNCEMacroSetup::cmdPasteSelMac_Click},
        {"cmdRunSelMac", "Run Sel Macros", "Execute all selected Macros in sequence, first to last",
         &frmNCEMacroSetup::cmdRunSelMac_Click},
        {"cmdGotoLink", "Go To Linked", "Go to Macro linked from selected Macro", &frmNCEMacroSetup::cmdGotoLink_Click},
        {"cmdMacroQuit", "Close", "Quit Editing and Hide Table - All changes preserved",
         &frmNCEMacroSetup::cmdMacroQuit_Click},
    };
    int i = 0;
    for (const B &b : buttons) {
        QWidget *owner = b.click == &frmNCEMacroSetup::cmdMacroQuit_Click ? static_cast<QWidget *>(this) : m_cmdFrame;
        auto *p = new QPushButton(QLatin1String(b.caption), owner);
        p->setObjectName(QLatin1String(b.name));
        p->setToolTip(QLatin1String(b.tip));
        p->setAccessibleName(QLatin1String(b.caption));
        // Only Load File, Save File and Close start enabled. The others are turned on by set
        // selection, the first display, the link state and copy.
        const bool onAtStart = b.click == &frmNCEMacroSetup::cmdLoadFile_Click ||
                               b.click == &frmNCEMacroSetup::cmdSaveFile_Click ||
                               b.click == &frmNCEMacroSetup::cmdMacroQuit_Click;
        p->setEnabled(onAtStart);
        connect(p, &QPushButton::clicked, this, b.click);
        // Five buttons per row. For example, the eighth button (i = 7) lands in row 1, column 2.
        cmdGrid->addWidget(p, i / 5, i % 5);
        ++i;
    }
    upper->addWidget(m_cmdFrame);

    auto *labels = new QVBoxLayout;
    m_logo = new QLabel(QStringLiteral("NCE"), this);
    m_logo->setObjectName(QStringLiteral("imgNCELogoM"));
    m_logo->setToolTip(QStringLiteral("Editing Route Macros"));
    labels->addWidget(m_logo);
    auto *addrRow = new QHBoxLayout;
    addrRow->addWidget(new QLabel(QStringLiteral("Selected Macro Number"), this));
    m_macrAddr = new QLabel(QStringLiteral("000"), this);
    m_macrAddr->setObjectName(QStringLiteral("lblMacrAddr"));
    addrRow->addWidget(m_macrAddr);
    addrRow->addWidget(new QLabel(QStringLiteral("Selected Macro Entry "), this));
    m_macrAcsy = new QLabel(QStringLiteral("1"), this);
    m_macrAcsy->setObjectName(QStringLiteral("lblMacrAcsy"));
    addrRow->addWidget(m_macrAcsy);
    labels->addLayout(addrRow);
    upper->addLayout(labels);
    top->addLayout(upper);

    // Column 0 holds the macro number, column 1 the description, and columns 2 to 11 entries 1 to
    // 10, so entry k is always in column k + 1.
    m_grid = new QTableWidget(MacroState::Macros, 12, this);
    m_grid->setObjectName(QStringLiteral("fxgMacros"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab and Shift+Tab leave the grid for the buttons; the arrows move from cell to cell.
    m_grid->setTabKeyNavigation(false);
    m_grid->setAccessibleName(QStringLiteral("Route Macro Table"));
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_grid->verticalHeader()->setVisible(false);
    // Rows are 16 pixels high. setTopRow pages the view in blocks of 16 macros.
    m_grid->verticalHeader()->setDefaultSectionSize(16);
    m_grid->setItemDelegate(new FrameDelegate(m_grid));
    QStringList headers{QStringLiteral("Mac"), QStringLiteral("Description")};
    for (int k = 1; k <= 10; ++k)
        headers << QString::number(k);
    m_grid->setHorizontalHeaderLabels(headers);
    // A screen reader reads the headers beside a cell: the macro of its row and what its column holds.
    m_grid->horizontalHeaderItem(0)->setData(Qt::AccessibleTextRole, QStringLiteral("Macro"));
    for (int k = 1; k <= 10; ++k)
        m_grid->horizontalHeaderItem(k + 1)->setData(Qt::AccessibleTextRole, QStringLiteral("Entry %1").arg(k));
    QStringList macros;
    for (int r = 0; r < MacroState::Macros; ++r)
        macros << QStringLiteral("Macro ") + macro::threeDigits(r);
    m_grid->setVerticalHeaderLabels(macros);
    sizeColumns();
    m_grid->setToolTip(QStringLiteral("Left-click to Select Macro or Right-click to Edit Address / Link Entry"));
    // Mouse moves and clicks reach eventFilter through the viewport, and keys through the grid
    // itself.
    m_grid->viewport()->installEventFilter(this);
    m_grid->viewport()->setMouseTracking(true);
    m_grid->installEventFilter(this);
    top->addWidget(m_grid);
    buildEditor();

    // Key preview: the window sees every key before the control that has the focus, wherever that is.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // The window filters its own events as well as every child's, so every key passes through it.
    installEventFilter(this);
}

int frmNCEMacroSetup::cellMargin() const
{
    // The item view's text margin on both sides, the grid line and a little air.
    return 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 6;
}

void frmNCEMacroSetup::sizeColumns()
{
    QFont bold = m_grid->font();
    bold.setBold(true);
    const QFontMetrics plain(m_grid->font()), strong(bold), header(m_grid->horizontalHeader()->font());
    auto widest = [](const QFontMetrics &fm, std::initializer_list<const char *> texts) {
        int w = 0;
        for (const char *t : texts)
            w = std::max(w, fm.horizontalAdvance(QLatin1String(t)));
        return w;
    };
    // The macro number is bold; so is the selected entry, whatever it holds.
    m_grid->setColumnWidth(0, std::max(widest(strong, {"000", "255"}), widest(header, {"Mac"})) + cellMargin());
    // The entry columns are sized for the widest of these sample texts in bold, so an entry does
    // not overflow when it becomes the bold selected cell.
    const int entry = std::max(widest(strong, {"2044 N", "2044 R", "0000 N", "> 255", "ERR!"}), widest(header, {"10"}));
    for (int c = 2; c < 12; ++c)
        m_grid->setColumnWidth(c, entry + cellMargin());
    // A description of the longest length the editor takes; DisplayMacroData widens it for longer ones.
    m_grid->setColumnWidth(1, std::max(plain.averageCharWidth() * kDescriptionChars, widest(header, {"Description"})) +
                                  cellMargin());
}

// Builds the entry editor as a boxed frame that stays hidden until an entry is edited. It holds
// the entry kind, the value with its direction, the description, the colour, and Accept and Cancel
// buttons.
void frmNCEMacroSetup::buildEditor()
{
    m_editor = new QFrame(this);
    m_editor->setObjectName(QStringLiteral("pbxEditRoute"));
    m_editor->setAccessibleName(QStringLiteral("Macro Entry Editor"));
    m_editor->setFrameShape(QFrame::Box);
    m_editor->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(m_editor);
    auto *fra = new QGroupBox(QStringLiteral("Route Addresses"), m_editor);
    fra->setObjectName(QStringLiteral("fraEditMacro"));
    auto *fv = new QGridLayout(fra);
    m_kind[0] = new QRadioButton(QStringLiteral("Turnout Addr"), fra);
    m_kind[1] = new QRadioButton(QStringLiteral("Link to Route"), fra);
    auto *value = new QGroupBox(QStringLiteral("Enter Value"), fra);
    value->setObjectName(QStringLiteral("fraAcsyDetail"));
    auto *vv = new QGridLayout(value);
    m_setAddr = new QLineEdit(QStringLiteral("0000"), value);
    m_setAddr->setObjectName(QStringLiteral("txtSetAddr"));
    SelectOnFocus::install(m_setAddr);
    m_setAddr->setToolTip(QStringLiteral("Enter Accessory Address followed by N or R to set direction, or Macro number "
                                         "followed by 'Return'"));
    m_setAddr->setAccessibleName(QStringLiteral("Entry Value"));
    m_setAddr->installEventFilter(this);
    auto *addrGuard = new EntryGuard(m_setAddr, [this]() -> MessageService & { return m_messages; });
    // A value refused by Accept closes the editor: the grid keeps the focus once the message is answered.
    connect(addrGuard, &EntryGuard::refused, this, [this] {
        if (!m_editor->isVisible())
            m_grid->setFocus();
    });
    m_dir[0] = new QRadioButton(QStringLiteral("Normal"), value);
    m_dir[1] = new QRadioButton(QStringLiteral("Route"), value);
    vv->addWidget(m_setAddr, 0, 0, 1, 2);
    vv->addWidget(m_dir[0], 1, 0);
    vv->addWidget(m_dir[1], 1, 1);
    fv->addWidget(m_kind[0], 0, 0);
    fv->addWidget(m_kind[1], 0, 1);
    fv->addWidget(value, 1, 0, 1, 2);
    v->addWidget(fra);
    for (int i = 0; i < 2; ++i) {
        m_kind[i]->setObjectName(QStringLiteral("optEntry%1").arg(i));
        m_dir[i]->setObjectName(QStringLiteral("optAcsyDir%1").arg(i));
        // Choosing a kind resets the value to "0000" for a turnout or "000" for a link, and allows
        // a direction only for a turnout. It also switches the help topic. Focus moves into the
        // field only while the editor is visible.
        connect(m_kind[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_entryKind = i;
            HelpKeyFilter::setHelpContext(this, i == 0 ? HelpTopic::MacroAccessory : HelpTopic::MacroLink);
            m_dir[0]->setEnabled(i == 0);
            m_dir[1]->setEnabled(i == 0);
            m_setAddr->setText(i == 0 ? QStringLiteral("0000") : QStringLiteral("000"));
            m_setAddr->selectAll();
            if (m_editor->isVisible())
                m_setAddr->setFocus();
        });
        connect(m_dir[i], &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            m_setAddr->selectAll();
            if (m_editor->isVisible())
                m_setAddr->setFocus();
        });
    }
    // These run the handlers above while the editor is still hidden, so they set the defaults
    // without moving the focus.
    m_kind[0]->setChecked(true);
    m_dir[0]->setChecked(true);
    // The group keeps the two direction buttons exclusive with each other.
    auto *bg = new QButtonGroup(m_editor);
    bg->addButton(m_dir[0]);
    bg->addButton(m_dir[1]);
    m_desc = new QLineEdit(QStringLiteral("Macro Description"), m_editor);
    m_desc->setObjectName(QStringLiteral("txtMacrDesc"));
    m_desc->setAccessibleName(QStringLiteral("Macro Description"));
    SelectOnFocus::install(m_desc);
    m_desc->installEventFilter(this);
    new EntryGuard(m_desc, [this]() -> MessageService & { return m_messages; });
    v->addWidget(m_desc);
    m_colour = new QComboBox(m_editor);
    m_colour->setObjectName(QStringLiteral("icbDescColour"));
    m_colour->setAccessibleName(QStringLiteral("Description Colour"));
    // Nine colour codes, C1 to C9. Each item shows a swatch filled from colourRgb and keeps the
    // code as its item data. The C1 swatch alone gets a black outline.
    for (int c = 1; c <= 9; ++c) {
        const QString code = QStringLiteral("C%1").arg(c);
        QPixmap swatch(24, 12);
        swatch.fill(QColor::fromRgb(macro::colourRgb(code)));
        if (c == 1) {
            QPainter p(&swatch);
            p.setPen(Qt::black);
            p.drawRect(0, 0, 23, 11);
        }
        m_colour->addItem(QIcon(swatch), macro::colourName(code), code);
    }
    v->addWidget(m_colour);
    auto *h = new QHBoxLayout;
    auto *accept = new QPushButton(QStringLiteral("Accept Edit"), m_editor);
    accept->setObjectName(QStringLiteral("cmdAcceptEdit"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_editor);
    cancel->setObjectName(QStringLiteral("cmdQuitEdit"));
    h->addWidget(accept);
    h->addWidget(cancel);
    v->addLayout(h);
    connect(accept, &QPushButton::clicked, this, &frmNCEMacroSetup::cmdAcceptEdit_Click);
    connect(cancel, &QPushButton::clicked, this, &frmNCEMacroSetup::cmdQuitEdit_Click);
    m_editor->adjustSize();
    m_editor->hide();
}

// Looks a button up by its object name at each call, so the names in the table in build must match
// the names used elsewhere.
QPushButton *frmNCEMacroSetup::button(const QString &name) const { return findChild<QPushButton *>(name); }

Msg::Answer frmNCEMacroSetup::msg(const QString &text, Msg::Style style, const QString &title)
{
    // The window is a top-level one of its own: its boxes count as open on it, wherever they are placed.
    const OpenMessages::Hold hold(OpenMessages::of(this));
    return m_messages.MsgBoxCentre(text, style, title);
}

bool frmNCEMacroSetup::memoryGate() const
{
    // Memory access needs a connection that is not through NCE USB, or a USB connection that
    // reports memory access.
    return (ms.link().bConnected && !ms.link().bNCEUSB) || ms.link().bUSBMemAccess;
}

void frmNCEMacroSetup::applyTransferRule()
{
    // Over USB memory access alone, Retrieve and Update are allowed only while set 0 is selected.
    const bool on =
        (ms.link().bConnected && !ms.link().bNCEUSB) || (ms.link().bUSBMemAccess && m.SelectedMacroSet == 0);
    button(QStringLiteral("cmdRetrieveSet"))->setEnabled(on);
    button(QStringLiteral("cmdUpdateSet"))->setEnabled(on);
}

// Shows the set's status label. When said is true, it also announces the set's caption with the
// status to assistive technology.
void frmNCEMacroSetup::setStatus(int set, const QString &caption, bool said)
{
    m_loaded[set]->setText(caption);
    m_loaded[set]->setVisible(true);
    if (said)
        Announcer::say(m_loaded[set], m_sets[set]->text() + QLatin1Char(' ') + caption);
}

// Records the edit in MacroState, marks the macro's set as "Edited", and enables Save. Update is
// enabled only when memoryGate allows it.
void frmNCEMacroSetup::markEdited(int macroNo)
{
    m.markEdited(macroNo);
    const int set = macro::setOf(macroNo);
    setStatus(set, QStringLiteral("Edited"));
    button(QStringLiteral("cmdSaveFile"))->setEnabled(true);
    if (memoryGate())
        button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
}

// Row numbers here start at 1: a scroll value of 0 means row 1 is at the top.
int frmNCEMacroSetup::topRow() const { return m_grid->verticalScrollBar()->value() + 1; }

void frmNCEMacroSetup::setTopRow(int row)
{
    // The row is clamped to the table before the scroll bar is set. For example, setTopRow(65)
    // sets a scroll value of 64.
    m_grid->verticalScrollBar()->setValue(std::clamp(row, 1, MacroState::Macros) - 1);
}

// ---- the grid ---------------------------------------------------------------------------------------------

void frmNCEMacroSetup::DisplayBlankTable()
{
    // Each call replaces every item with a new one. This drops bold fonts, frames and run colours,
    // and the selection bitset is reset to match.
    m_grid->setUpdatesEnabled(false);
    QFont bold = m_grid->font();
    bold.setBold(true);
    const QBrush face = palette().button();
    for (int r = 0; r < MacroState::Macros; ++r) {
        auto *num = new QTableWidgetItem(macro::threeDigits(r));
        num->setFont(bold);
        num->setTextAlignment(Qt::AlignCenter);
        num->setBackground(face);
        m_grid->setItem(r, 0, num);
        auto *desc = new QTableWidgetItem;
        desc->setBackground(Qt::white);
        desc->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->setItem(r, 1, desc);
        for (int c = 2; c < 12; ++c) {
            auto *e = new QTableWidgetItem;
            e->setTextAlignment(Qt::AlignCenter);
            e->setBackground(Qt::white);
            m_grid->setItem(r, c, e);
        }
    }
    m_selected.reset();
    m_grid->setUpdatesEnabled(true);
}

void frmNCEMacroSetup::DisplayMacroData()
{
    m_grid->setUpdatesEnabled(false);
    const int top = topRow();
    const QModelIndex current = m_grid->currentIndex();
    // The link cache is rebuilt from MacroState before drawing.
    m.rebuildLinkCache();
    const QFontMetrics descMetrics(m_grid->font());
    int descWidth = 0;
    for (int r = 0; r < MacroState::Macros; ++r) {
        for (int k = 1; k <= MacroState::Entries; ++k) {
            const MacroEntryBytes e = m.entry(r, k);
            // Each entry's two bytes are decoded into the text and background colour shown in its
            // cell.
            const DecodedMacroEntry d = macro::DecodeMacroEntry(e.t, e.u);
            QTableWidgetItem *item = m_grid->item(r, k + 1);
            item->setText(d.text);
            item->setBackground(QColor::fromRgb(d.colour));
        }
        QTableWidgetItem *desc = m_grid->item(r, 1);
        desc->setText(m.MacroDescription[size_t(r)]);
        desc->setBackground(QColor::fromRgb(macro::colourRgb(m.MacroColour[size_t(r)])));
        descWidth = std::max(descWidth, descMetrics.horizontalAdvance(desc->text()));
    }
    // The description column only grows to fit the widest description. It never shrinks back.
    if (descWidth + cellMargin() > m_grid->columnWidth(1))
        m_grid->setColumnWidth(1, descWidth + cellMargin());
    // The current cell and the scroll position are restored because updating items could move
    // them.
    if (current.isValid())
        m_grid->setCurrentIndex(current);
    setTopRow(top);
    m_grid->setUpdatesEnabled(true);
}

void frmNCEMacroSetup::paintSelection(int macroNo, bool selected)
{
    m_selected.set(size_t(macroNo), selected);
    QTableWidgetItem *number = m_grid->item(macroNo, 0);
    number->setBackground(selected ? QBrush(QColor::fromRgb(kSelected)) : palette().button());
    // A selected number cell is read aloud with ", selected" appended. The override is removed
    // when the macro is unselected.
    number->setData(Qt::AccessibleTextRole, selected ? number->text() + QStringLiteral(", selected") : QVariant());
}

void frmNCEMacroSetup::clearSelectionMarks()
{
    for (int r = 0; r < MacroState::Macros; ++r) {
        paintSelection(r, false);
        m_grid->item(r, 1)->setData(frmNCEMacroSetup::FramedRole, false);
    }
}

void frmNCEMacroSetup::setBoldCell(int macroNo, int entry)
{
    // The previous bold cell goes back to a normal font first, so only one entry cell is bold at a
    // time. Entries are numbered from 1, so the cell is in column entry + 1.
    if (QTableWidgetItem *old = m_grid->item(m_boldMacro, m_boldEntry + 1)) {
        QFont f = old->font();
        f.setBold(false);
        old->setFont(f);
    }
    m_boldMacro = macroNo;
    m_boldEntry = entry;
    QTableWidgetItem *cell = m_grid->item(macroNo, entry + 1);
    QFont f = cell->font();
    f.setBold(true);
    cell->setFont(f);
}

void frmNCEMacroSetup::fillEditorFromCell(int macroNo, int entry)
{
    // The editor is filled by parsing the cell's displayed text, not by reading the stored bytes.
    const MacroEntryText p = macro::ParseMacroEntryText(m_grid->item(macroNo, entry + 1)->text());
    m_entryKind = p.link ? 1 : 0;
    {
        // The signals are blocked because the kind handler would overwrite the parsed value with
        // "0000" or "000".
        const QSignalBlocker shown(m_kind[m_entryKind]);
        m_kind[m_entryKind]->setChecked(true);
    }
    m_dir[0]->setEnabled(!p.link);
    m_dir[1]->setEnabled(!p.link);
    m_setAddr->setText(p.value);
    {
        const QSignalBlocker shown(m_dir[p.normal ? 0 : 1]);
        m_dir[p.normal ? 0 : 1]->setChecked(true);
    }
}

void frmNCEMacroSetup::HighlightSelectedMacro()
{
    button(QStringLiteral("cmdGotoLink"))->setEnabled(false);
    // Old marks are cleared before the new ones are painted, and Go To Linked is off until hasLink
    // confirms a link.
    clearSelectionMarks();
    m_macrAcsy->setText(QString::number(m.SelectedEntry));
    m_desc->setText(m.MacroDescription[size_t(m.SelectedMacro)].trimmed());
    paintSelection(m.SelectedMacro, true);
    m_grid->item(m.SelectedMacro, 1)->setData(frmNCEMacroSetup::FramedRole, true);
    button(QStringLiteral("cmdGotoLink"))->setEnabled(m.hasLink(m.SelectedMacro));
    setBoldCell(m.SelectedMacro, m.SelectedEntry);
    m_anchorMacro = m.SelectedMacro;
    fillEditorFromCell(m.SelectedMacro, m.SelectedEntry);
    m_macrAddr->setText(macro::threeDigits(m.SelectedMacro));
    // Scrolls to the block of 16 that holds the macro. For example, macro 70 gives (70 / 16) * 16
    // + 1 = 65, which puts row 64 at the top.
    setTopRow((m.SelectedMacro / 16) * 16 + 1);
}

void frmNCEMacroSetup::optMacSet_Click(int index)
{
    // Ignored while m_init is set, so restoring a set's radio button programmatically does not
    // count as a user choice.
    if (m_init)
        return;
    m.SelectedMacroSet = index;
    {
        const QSignalBlocker shown(m_sets[index]);
        m_sets[index]->setChecked(true);
    }
    applyTransferRule();
    if ((m.MacroSetEdited & macro::setBit(index)) && memoryGate())
        button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
    // Selecting a set always starts at its first macro and first entry. For example, set 3 selects
    // macro 192.
    m.SelectedMacro = 64 * index;
    m.SelectedEntry = 1;
    button(QStringLiteral("cmdCopySelMac"))->setEnabled(true);
    button(QStringLiteral("cmdClearMacro"))->setEnabled(true);
    button(QStringLiteral("cmdPasteSelMac"))->setEnabled(m_copyReady);
    DisplayMacroData();
    HighlightSelectedMacro();
}

void frmNCEMacroSetup::showSavedRoute(int first, int count)
{
    // The first display is done now, so that it does not move the selection afterwards.
    LoadTimer_Timer();
    // A count below 1 is treated as 1, and the last macro is clamped to the table. For example,
    // first 60 with count 10 gives last 69, so sets 0 and 1 are both marked "Edited".
    const int last = std::min(first + std::max(count, 1) - 1, MacroState::Macros - 1);
    for (int set = macro::setOf(first); set <= macro::setOf(last); ++set) {
        m_loaded[set]->setText(QStringLiteral("Edited"));
        m_loaded[set]->setVisible(true);
    }
    button(QStringLiteral("cmdSaveFile"))->setEnabled(true);
    const int set = macro::setOf(first);
    // Both the m_init flag and the signal blocker keep optMacSet_Click from resetting the
    // selection to the start of the set.
    m_init = true;
    {
        const QSignalBlocker shown(m_sets[set]);
        m_sets[set]->setChecked(true);
    }
    m_init = false;
    m.SelectedMacroSet = set;
    applyTransferRule();
    if (memoryGate())
        button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
    m.SelectedMacro = first;
    m.SelectedEntry = 1;
    // Fresh items come first, so earlier bold cells, frames and run colours are dropped before the
    // saved route is drawn.
    DisplayBlankTable();
    DisplayMacroData();
    HighlightSelectedMacro();
    m_macrAddr->setText(macro::threeDigits(first));
    m_macrAcsy->setText(QStringLiteral("1"));
}

void frmNCEMacroSetup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ms.bMacroFormOpen = true;
    // Only the first show schedules the initial display. The short timer lets the window appear
    // before the table is filled.
    if (!m_firstShown) {
        m_firstShown = true;
        QTimer::singleShot(20, this, &frmNCEMacroSetup::LoadTimer_Timer);
    }
}

void frmNCEMacroSetup::LoadTimer_Timer()
{
    // Runs only once, whether it is called by the timer or first by showSavedRoute.
    if (m_firstDisplayDone)
        return;
    m_firstDisplayDone = true;
    if (!m.bFromBackupFile)
        m_logo->setToolTip(QStringLiteral("No Macros Loaded"));
    // With a loaded set, selection starts at that set's first macro. Without one, set 0 is
    // selected through optMacSet_Click.
    if (m.SelectedMacroSet >= 0) {
        m.SelectedMacro = 64 * m.SelectedMacroSet;
        m.SelectedEntry = 1;
    } else {
        m.SelectedMacro = 0;
        m.SelectedEntry = 1;
        m.SelectedMacroSet = 0;
        m_sets[0]->setChecked(true);
        optMacSet_Click(0);
    }
    applyTransferRule();
    if (ms.link().bConnected || ms.link().bNCEUSB)
        button(QStringLiteral("cmdRunSelMac"))->setEnabled(true);
    DisplayMacroData();
    HighlightSelectedMacro();
    m_setFrame->setEnabled(true);
}

// ---- copy, paste, clear, Go To Linked, run -------------------------------------------------------------------

void frmNCEMacroSetup::cmdCopySelMac_Click()
{
    // The buffer takes the bytes, description and colour of each selected macro, in the order
    // selectedMacros returns them.
    m_copyBuffer.clear();
    for (int r : selectedMacros())
        m_copyBuffer.push_back({m.MacroTable[size_t(r)], m.MacroDescription[size_t(r)], m.MacroColour[size_t(r)]});
    // Once set, the flag also enables Paste whenever the user switches sets later.
    m_copyReady = true;
    button(QStringLiteral("cmdPasteSelMac"))->setEnabled(true);
}

void frmNCEMacroSetup::redrawAfterChange()
{
    const int top = topRow();
    m_grid->setUpdatesEnabled(false);
    DisplayBlankTable();
    DisplayMacroData();
    HighlightSelectedMacro();
    setTopRow(top);
    m_grid->setUpdatesEnabled(true);
    if (memoryGate())
        button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
}

void frmNCEMacroSetup::cmdPasteSelMac_Click()
{
    m_editor->hide();
    int t = m.SelectedMacro;
    // Pasting writes records into consecutive macros from the selected one and stops after macro
    // 255. For example, five records pasted at 253 fill 253, 254 and 255 only.
    for (const CopyRecord &rec : m_copyBuffer) {
        if (t > 255)
            break;
        m.MacroTable[size_t(t)] = rec.bytes;
        m.MacroDescription[size_t(t)] = rec.description;
        m.MacroColour[size_t(t)] = rec.colour;
        markEdited(t);
        ++t;
    }
    redrawAfterChange();
}

void frmNCEMacroSetup::cmdClearMacro_Click()
{
    m_editor->hide();
    // Any answer other than Yes leaves the data untouched.
    if (msg(QStringList{QStringLiteral("Do you wish to remove all data  "),
                        QStringLiteral("permanently from the selected Macros ?   "), QString(),
                        QStringLiteral("This action cannot be Undone ")}
                .join(TextFormat::CrLf),
            Msg::YesNo | Msg::Exclamation, QStringLiteral("Confirm Action")) != Msg::Yes)
        return;
    for (int r : selectedMacros()) {
        // A cleared macro has every byte set to zero, and an empty description and colour.
        m.MacroTable[size_t(r)].fill(0);
        m.MacroDescription[size_t(r)].clear();
        m.MacroColour[size_t(r)].clear();
        markEdited(r);
    }
    redrawAfterChange();
}

void frmNCEMacroSetup::cmdGotoLink_Click()
{
    m_editor->hide();
    if (!m.hasLink(m.SelectedMacro))
        return;
    m.SelectedEntry = 1;
    // Moves to the first macro linked from the selected one, starting at entry 1.
    m.SelectedMacro = m.firstLink(m.SelectedMacro);
    HighlightSelectedMacro();
    // The current cell follows the bold cell, so arrow keys start from the new selection.
    m_grid->setCurrentCell(m_boldMacro, m_boldEntry + 1);
}

bool frmNCEMacroSetup::demoRefused(int sets, const QString &title)
{
    // Each bit in sets stands for a macro set. The run is refused when any of those sets holds
    // demonstration data.
    if (!(m.demoSets & sets))
        return false;
    msg(QStringLiteral(
            "The displayed Macros are Demonstration data  \r\n\r\nThey are not sent to a Command Station   "),
        Msg::Exclamation, title);
    return true;
}

void frmNCEMacroSetup::cmdRunSelMac_Click()
{
    // A run needs both a found system and a connection. Otherwise nothing is planned.
    if (!ms.link().bSystemFound || !ms.link().bConnected) {
        msg(CommonTexts::NotConnected, Msg::Exclamation, QStringLiteral("Run Macro - Error"));
        return;
    }
    const std::vector<int> selected = selectedMacros();
    int sets = 0;
    // Collects one bit per set touched by the selection, for the demonstration check above.
    for (int r : selected)
        sets |= macro::setBit(macro::setOf(r));
    if (demoRefused(sets, QStringLiteral("Run Macro - Error")))
        return;
    MacroRunContext context;
    context.usb = ms.link().bNCEUSB;
    context.usbMemAccess = ms.link().bUSBMemAccess;
    // The plan calls this to confirm running macros that were edited but not updated. Yes lets the
    // run continue.
    context.askEditedNotUpdated = [this](const QString &text) {
        return msg(text, Msg::YesNo | Msg::Exclamation, QStringLiteral("Macros Edited but Not Updated")) == Msg::Yes;
    };
    const MacroRunPlan plan = macrorun::plan(m, selected, context);
    if (plan.cancelled)
        return;
    // Commands not yet sent are never overwritten: a run the queue cannot take whole is refused.
    const int room = CommandQueue::Size - ms.queue.waiting();
    // For example, with 10 free places and a plan needing 12 commands, the run is refused and
    // nothing is queued.
    if (plan.queued() > room) {
        msg(QStringLiteral("The selected Macros need %1 commands, but the Command Queue has room   \r\n"
                           "for %2 only  -  nothing has been sent   \r\n\r\n"
                           "Please run the Macros again when the queued commands have gone   ")
                .arg(plan.queued())
                .arg(room),
            Msg::Exclamation, QStringLiteral("Run Macro - Error"));
        return;
    }
    for (const MacroRunCommand &c : plan.commands)
        runStep(c, context.usb);
    // Afterwards the view rests on the description cell of the last selected macro.
    if (!selected.empty())
        m_grid->setCurrentCell(selected.back(), 1);
    // A link error from the plan is reported only after the plan's commands have been handed to
    // runStep.
    if (!plan.linkError.isEmpty())
        msg(plan.linkError, Msg::Exclamation, QStringLiteral("Linked Macro Error"));
}

void frmNCEMacroSetup::runStep(const MacroRunCommand &c, bool usb)
{
    using Kind = MacroRunCommand::Kind;
    // Rows in a command start at 1, so one is subtracted for the number shown. For example, row 5,
    // turnout 12 and direction 'R' give "Macro 004 - Turnout 0012 Reverse".
    const QString label = c.turnout != 0
                              ? QStringLiteral("Macro %1 - Turnout %2 %3")
                                    .arg(c.row - 1, 3, 10, QLatin1Char('0'))
                                    .arg(c.turnout, 4, 10, QLatin1Char('0'))
                                    .arg(c.direction == u'R' ? QStringLiteral("Reverse") : QStringLiteral("Normal"))
                              : QStringLiteral("Macro %1").arg(c.row - 1, 3, 10, QLatin1Char('0'));
    // A pause is an entry the link skips: nothing to follow.
    auto queue = [&](const QueueResult &r) {
        if (!c.command.startsWith('\xFF'))
            m_runWrites.follow(r, 0, label);
    };
    if (!m_turnouts) {
        // Without a turnout view, Show steps are dropped and every other step is queued directly.
        if (c.kind != Kind::Show)
            queue(ms.queue.GenCmdPkt(c.command, c.turnout, c.row, c.column));
        return;
    }
    switch (c.kind) {
    case Kind::Queue: {
        const QueueResult r = ms.queue.GenCmdPkt(c.command, c.turnout, c.row, c.column);
        queue(r);
        // The turnouts the station's own macro sets are shown with the command that runs it.
        if (!m_stationShows.empty())
            m_turnouts->showStationMacro(r.queued ? r.serial : 0, std::exchange(m_stationShows, {}));
        break;
    }
    case Kind::Show:
        // Show steps only collect turnouts, which are shown with the next Queue step.
        m_stationShows.emplace_back(c.turnout, c.direction);
        break;
    case Kind::Accessory:
        // Over USB the turnout view sends the command itself, and its last command serial is
        // followed. Otherwise the command it returns is queued and followed.
        if (usb) {
            int turnout = c.turnout;
            m_turnouts->UpdateTurnoutState(turnout, c.direction, c.row, c.column);
            m_runWrites.follow(m_turnouts->lastCommandSerial(), 0, label);
        } else {
            queue(m_turnouts->runAccessory(c.command, c.turnout, c.direction, c.row, c.column));
        }
        break;
    }
}

void frmNCEMacroSetup::markRunCell(int row, int column, bool marked)
{
    // row counts from 1 and column is a grid column (2 to 11 hold entries). Anything outside those
    // ranges is ignored.
    if (row < 1 || row > MacroState::Macros || column < 2 || column > 11)
        return;
    QTableWidgetItem *cell = m_grid->item(row - 1, column);
    if (!marked) {
        QFont f = cell->font();
        // Clearing a mark keeps the cell bold if it is the selected entry. The full redraw then
        // restores the cell's decoded background colour.
        f.setBold(row - 1 == m_boldMacro && column - 1 == m_boldEntry);
        cell->setFont(f);
        DisplayMacroData();
        return;
    }
    m_grid->setCurrentCell(row - 1, column);
    // The view pages to the cell's block of 16 when the row lies outside the range this test
    // treats as visible.
    if (row < topRow() || row > topRow() + 16)
        setTopRow(((row - 1) / 16) * 16 + 1);
    QFont f = cell->font();
    f.setBold(true);
    cell->setFont(f);
    cell->setBackground(QColor::fromRgb(kRunCell));
}

void frmNCEMacroSetup::cmdMacroQuit_Click()
{
    // Closing hands the link hold back, clears the backup-file and open flags, ends any entry
    // edit, and hides the window rather than destroying it. It then shows the main window when
    // that service is given.
    m_link.giveBack(m_linkHold);
    m.bFromBackupFile = false;
    ms.bMacroFormOpen = false;
    m_editor->hide();
    endMacroEntryEdit();
    hide();
    if (m_services.showMainWindow)
        m_services.showMainWindow();
    emit closed();
}
