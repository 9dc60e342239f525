#include "ncedata/frmNCEMacroSetup.h"

#include "backup/FileDialogs.h"
#include "core/MorvaneState.h"
#include "items/Windows1252.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/MacroRun.h"
#include "ncedata/frmNCEMacroRange.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "transfer/MemoryDecoders.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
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
#include <QSaveFile>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kEntryError = QStringLiteral("Entry Value Error");
const QString kAccessoryRange = QStringLiteral("Accessory Address must be less than 2044");
const QString kLinkRange = QStringLiteral("Macro Address must be between 0 and 255");
const QString kNotConnected = QStringLiteral("NCE Command Station Not Connected  ");
const QString kMacroCaption = QStringLiteral("NCE Data Transfer - Macro Status");
const QString kDemoName = QStringLiteral("RouteList-000-063-Demo-44.rbk");
constexpr int kFramed = Qt::UserRole + 1;
constexpr QRgb kSelected = 0xFFFF01;
constexpr QRgb kRunCell = 0xFFCC66;

const char *const kButtons[] = {"cmdLoadFile",   "cmdSaveFile",   "cmdRetrieveSet", "cmdUpdateSet", "cmdCopySelMac",
                                "cmdClearMacro", "cmdPasteSelMac", "cmdRunSelMac",  "cmdGotoLink",  "cmdMacroQuit"};

// The description cell of the selected macro carries a two-pixel black frame.
class FrameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        if (index.data(kFramed).toBool()) {
            p->save();
            p->setPen(QPen(Qt::black, 2));
            p->drawRect(option.rect.adjusted(1, 1, -1, -1));
            p->restore();
        }
    }
};

QString setRangeText(int set)
{
    return QStringLiteral("Macro Set %1 - %2").arg(macro::threeDigits(64 * set), macro::threeDigits(64 * set + 63));
}

} // namespace

frmNCEMacroSetup::frmNCEMacroSetup(MacroState &macros, MorvaneState &state, LinkController &link, Settings &settings,
                                   MessageService &messages, Services services, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m(macros)
    , ms(state)
    , m_link(link)
    , m_settings(settings)
    , m_messages(messages)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmNCEMacroSetup"));
    setWindowTitle(QStringLiteral("Route Macros - Review, Edit and Run"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    build();

    // Load: an empty copy buffer, the set of the last load chosen, nothing else selected.
    m_init = true;
    if (m.SelectedMacroSet < 0) {
        for (QRadioButton *r : m_sets) {
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
        button(QStringLiteral("cmdSaveFile"))->setEnabled(false);
    } else {
        m_sets[m.SelectedMacroSet]->setChecked(true);
    }
    m_boldMacro = 0;
    m_boldEntry = 1;
    DisplayBlankTable();
    iLoadBegin = m.iStartMacro;
    iLoadEnd = m.iEndMacro;
    if (m.SelectedMacroSet >= 0) {
        const int touched = macro::setsTouched(iLoadBegin, iLoadEnd);
        for (int k = 0; k < 4; ++k)
            if (touched & macro::setBit(k))
                setStatus(k, QStringLiteral("Loaded"));
        m.SelectedMacroSet = iLoadBegin / 64;
    }
    m.SelectedMacro = 0;
    m.SelectedEntry = 1;
    m_init = false;
    for (const char *name : {"cmdRetrieveSet", "cmdUpdateSet", "cmdRunSelMac"})
        button(QLatin1String(name))->setEnabled(false);

    connect(&m_link, &LinkController::transferFailed, this, [this] {
        if (m_transfer != Transfer::None)
            transferStartFailed();
    });
    connect(&m_link, &LinkController::macroCellMarked, this, &frmNCEMacroSetup::markRunCell);
    // The transfer and run buttons follow the connection once the first display has run.
    connect(&m_link, &LinkController::linkChanged, this, [this] {
        if (!m_firstDisplayDone || m_transfer != Transfer::None || m_editor->isVisible())
            return;
        applyTransferRule();
        button(QStringLiteral("cmdRunSelMac"))->setEnabled(ms.bConnected || ms.bNCEUSB);
    });
}

frmNCEMacroSetup::~frmNCEMacroSetup()
{
    ms.bMacroFormOpen = false;
}

void frmNCEMacroSetup::build()
{
    resize(674, 522);
    auto *top = new QVBoxLayout(this);
    auto *upper = new QHBoxLayout;

    m_setFrame = new QGroupBox(QStringLiteral("Select Macro Set"), this);
    m_setFrame->setObjectName(QStringLiteral("fraMacroSet"));
    auto *setGrid = new QGridLayout(m_setFrame);
    for (int k = 0; k < 4; ++k) {
        m_sets[k] = new QRadioButton(QStringLiteral("Macro  %1 - %2").arg(macro::threeDigits(64 * k), macro::threeDigits(64 * k + 63)),
                                     m_setFrame);
        m_sets[k]->setObjectName(QStringLiteral("optMacSet%1").arg(k));
        m_loaded[k] = new QLabel(m_setFrame);
        m_loaded[k]->setObjectName(QStringLiteral("lblLoaded%1").arg(k));
        m_loaded[k]->setVisible(false);
        setGrid->addWidget(m_sets[k], k, 0);
        setGrid->addWidget(m_loaded[k], k, 1);
        connect(m_sets[k], &QRadioButton::clicked, this, [this, k] { optMacSet_Click(k); });
    }
    upper->addWidget(m_setFrame);

    m_cmdFrame = new QGroupBox(this);
    m_cmdFrame->setObjectName(QStringLiteral("fraMacroCmnds"));
    auto *cmdGrid = new QGridLayout(m_cmdFrame);
    struct B {
        const char *name, *caption, *tip;
        void (frmNCEMacroSetup::*click)();
    };
    const B buttons[] = {
        {"cmdLoadFile", "Load File", "Fetch Macro data from Backup File", &frmNCEMacroSetup::cmdLoadFile_Click},
        {"cmdSaveFile", "Save File", "Save data for specified Macro range to Backup File", &frmNCEMacroSetup::cmdSaveFile_Click},
        {"cmdRetrieveSet", "Retrieve Set", "Fetch data for selected Macro Range from Command Station",
         &frmNCEMacroSetup::cmdRetrieveSet_Click},
        {"cmdUpdateSet", "Update Set", "Save data for selected Macro Range to Command Station", &frmNCEMacroSetup::cmdUpdateSet_Click},
        {"cmdCopySelMac", "Copy Sel Macros", "Copy data for all selected Macros to Buffer", &frmNCEMacroSetup::cmdCopySelMac_Click},
        {"cmdClearMacro", "Clear Sel Macros", "Delete all data from selected Macro", &frmNCEMacroSetup::cmdClearMacro_Click},
        {"cmdPasteSelMac", "Paste Sel Macros", "Paste all Macro data from Buffer starting at selected Macro",
         &frmNCEMacroSetup::cmdPasteSelMac_Click},
        {"cmdRunSelMac", "Run Sel Macros", "Execute all selected Macros in sequence, first to last", &frmNCEMacroSetup::cmdRunSelMac_Click},
        {"cmdGotoLink", "Go To Linked", "Go to Macro linked from selected Macro", &frmNCEMacroSetup::cmdGotoLink_Click},
        {"cmdMacroQuit", "Close", "Quit Editing and Hide Table - All changes preserved", &frmNCEMacroSetup::cmdMacroQuit_Click},
    };
    int i = 0;
    for (const B &b : buttons) {
        QWidget *owner = b.click == &frmNCEMacroSetup::cmdMacroQuit_Click ? static_cast<QWidget *>(this) : m_cmdFrame;
        auto *p = new QPushButton(QLatin1String(b.caption), owner);
        p->setObjectName(QLatin1String(b.name));
        p->setToolTip(QLatin1String(b.tip));
        p->setAccessibleName(QLatin1String(b.caption));
        const bool onAtStart = b.click == &frmNCEMacroSetup::cmdLoadFile_Click || b.click == &frmNCEMacroSetup::cmdSaveFile_Click
                               || b.click == &frmNCEMacroSetup::cmdMacroQuit_Click;
        p->setEnabled(onAtStart);
        connect(p, &QPushButton::clicked, this, b.click);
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

    m_grid = new QTableWidget(MacroState::Macros, 12, this);
    m_grid->setObjectName(QStringLiteral("fxgMacros"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(16);
    m_grid->setItemDelegate(new FrameDelegate(m_grid));
    QStringList headers{QStringLiteral("Mac"), QStringLiteral("Description")};
    for (int k = 1; k <= 10; ++k)
        headers << QString::number(k);
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setColumnWidth(0, 33);
    m_grid->setColumnWidth(1, 134);
    for (int c = 2; c < 12; ++c)
        m_grid->setColumnWidth(c, 48);
    m_grid->setToolTip(QStringLiteral("Left-click to Select Macro or Right-click to Edit Address / Link Entry"));
    m_grid->viewport()->installEventFilter(this);
    m_grid->viewport()->setMouseTracking(true);
    m_grid->installEventFilter(this);
    top->addWidget(m_grid);
    buildEditor();
}

void frmNCEMacroSetup::buildEditor()
{
    m_editor = new QFrame(this);
    m_editor->setObjectName(QStringLiteral("pbxEditRoute"));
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
    m_setAddr->setToolTip(QStringLiteral("Enter Accessory Address followed by N or R to set direction, or Macro number "
                                         "followed by 'Return'"));
    m_setAddr->installEventFilter(this);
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
        connect(m_kind[i], &QRadioButton::clicked, this, [this, i] {
            m_entryKind = i;
            m_dir[0]->setEnabled(i == 0);
            m_dir[1]->setEnabled(i == 0);
            m_setAddr->setText(i == 0 ? QStringLiteral("0000") : QStringLiteral("000"));
            m_setAddr->selectAll();
            if (m_editor->isVisible())
                m_setAddr->setFocus();
        });
        connect(m_dir[i], &QRadioButton::clicked, this, [this] {
            m_setAddr->selectAll();
            if (m_editor->isVisible())
                m_setAddr->setFocus();
        });
    }
    m_kind[0]->setChecked(true);
    m_dir[0]->setChecked(true);
    auto *bg = new QButtonGroup(m_editor);
    bg->addButton(m_dir[0]);
    bg->addButton(m_dir[1]);
    m_desc = new QLineEdit(QStringLiteral("Macro Description"), m_editor);
    m_desc->setObjectName(QStringLiteral("txtMacrDesc"));
    m_desc->installEventFilter(this);
    v->addWidget(m_desc);
    m_colour = new QComboBox(m_editor);
    m_colour->setObjectName(QStringLiteral("icbDescColour"));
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

QPushButton *frmNCEMacroSetup::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

int frmNCEMacroSetup::msg(const QString &text, int style, const QString &title)
{
    return m_messages.MsgBoxCentre(text, style, title);
}

bool frmNCEMacroSetup::memoryGate() const
{
    return (ms.bConnected && !ms.bNCEUSB) || ms.bUSBMemAccess;
}

void frmNCEMacroSetup::applyTransferRule()
{
    const bool on = (ms.bConnected && !ms.bNCEUSB) || (ms.bUSBMemAccess && m.SelectedMacroSet == 0);
    button(QStringLiteral("cmdRetrieveSet"))->setEnabled(on);
    button(QStringLiteral("cmdUpdateSet"))->setEnabled(on);
}

void frmNCEMacroSetup::setStatus(int set, const QString &caption)
{
    m_loaded[set]->setText(caption);
    m_loaded[set]->setVisible(true);
}

void frmNCEMacroSetup::markEdited(int macroNo)
{
    m.markEdited(macroNo);
    const int set = macro::setOf(macroNo);
    setStatus(set, QStringLiteral("Edited"));
    button(QStringLiteral("cmdSaveFile"))->setEnabled(true);
    if (memoryGate())
        button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
}

int frmNCEMacroSetup::topRow() const
{
    return m_grid->verticalScrollBar()->value() + 1;
}

void frmNCEMacroSetup::setTopRow(int row)
{
    m_grid->verticalScrollBar()->setValue(std::clamp(row, 1, MacroState::Macros) - 1);
}

// ---- the grid ---------------------------------------------------------------------------------------------

void frmNCEMacroSetup::DisplayBlankTable()
{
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
    m.rebuildLinkCache();
    for (int r = 0; r < MacroState::Macros; ++r) {
        for (int k = 1; k <= MacroState::Entries; ++k) {
            const MacroEntryBytes e = m.entry(r, k);
            const DecodedMacroEntry d = macro::DecodeMacroEntry(e.t, e.u);
            QTableWidgetItem *item = m_grid->item(r, k + 1);
            item->setText(d.text);
            item->setBackground(QColor::fromRgb(d.colour));
        }
        QTableWidgetItem *desc = m_grid->item(r, 1);
        desc->setText(m.MacroDescription[size_t(r)]);
        desc->setBackground(QColor::fromRgb(macro::colourRgb(m.MacroColour[size_t(r)])));
    }
    if (current.isValid())
        m_grid->setCurrentIndex(current);
    setTopRow(top);
    m_grid->setUpdatesEnabled(true);
}

void frmNCEMacroSetup::paintSelection(int macroNo, bool selected)
{
    m_selected.set(size_t(macroNo), selected);
    m_grid->item(macroNo, 0)->setBackground(selected ? QBrush(QColor::fromRgb(kSelected)) : palette().button());
}

void frmNCEMacroSetup::clearSelectionMarks()
{
    for (int r = 0; r < MacroState::Macros; ++r) {
        paintSelection(r, false);
        m_grid->item(r, 1)->setData(kFramed, false);
    }
}

void frmNCEMacroSetup::setBoldCell(int macroNo, int entry)
{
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
    const MacroEntryText p = macro::ParseMacroEntryText(m_grid->item(macroNo, entry + 1)->text());
    m_entryKind = p.link ? 1 : 0;
    m_kind[m_entryKind]->setChecked(true);
    m_dir[0]->setEnabled(!p.link);
    m_dir[1]->setEnabled(!p.link);
    m_setAddr->setText(p.value);
    m_dir[p.normal ? 0 : 1]->setChecked(true);
}

void frmNCEMacroSetup::HighlightSelectedMacro()
{
    button(QStringLiteral("cmdGotoLink"))->setEnabled(false);
    clearSelectionMarks();
    m_macrAcsy->setText(QString::number(m.SelectedEntry));
    m_desc->setText(m.MacroDescription[size_t(m.SelectedMacro)].trimmed());
    paintSelection(m.SelectedMacro, true);
    m_grid->item(m.SelectedMacro, 1)->setData(kFramed, true);
    button(QStringLiteral("cmdGotoLink"))->setEnabled(m.hasLink(m.SelectedMacro));
    setBoldCell(m.SelectedMacro, m.SelectedEntry);
    m_anchorMacro = m.SelectedMacro;
    fillEditorFromCell(m.SelectedMacro, m.SelectedEntry);
    m_macrAddr->setText(macro::threeDigits(m.SelectedMacro));
    setTopRow((m.SelectedMacro / 16) * 16 + 1);
}

void frmNCEMacroSetup::optMacSet_Click(int index)
{
    if (m_init)
        return;
    m.SelectedMacroSet = index;
    m_sets[index]->setChecked(true);
    applyTransferRule();
    if ((m.MacroSetEdited & macro::setBit(index)) && memoryGate())
        button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
    m.SelectedMacro = 64 * index;
    m.SelectedEntry = 1;
    button(QStringLiteral("cmdCopySelMac"))->setEnabled(true);
    button(QStringLiteral("cmdClearMacro"))->setEnabled(true);
    button(QStringLiteral("cmdPasteSelMac"))->setEnabled(m_copyReady);
    DisplayMacroData();
    HighlightSelectedMacro();
}

void frmNCEMacroSetup::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ms.bMacroFormOpen = true;
    if (!m_firstShown) {
        m_firstShown = true;
        QTimer::singleShot(20, this, &frmNCEMacroSetup::LoadTimer_Timer);
    }
}

void frmNCEMacroSetup::LoadTimer_Timer()
{
    if (m_firstDisplayDone)
        return;
    m_firstDisplayDone = true;
    if (!m.bFromBackupFile)
        m_logo->setToolTip(QStringLiteral("No Macros Loaded"));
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
    if (ms.bConnected || ms.bNCEUSB)
        button(QStringLiteral("cmdRunSelMac"))->setEnabled(true);
    DisplayMacroData();
    HighlightSelectedMacro();
    m_setFrame->setEnabled(true);
}

// ---- mouse and keys ---------------------------------------------------------------------------------------

std::vector<int> frmNCEMacroSetup::selectedMacros() const
{
    std::vector<int> out;
    for (int r = 0; r < MacroState::Macros; ++r)
        if (m_selected.test(size_t(r)))
            out.push_back(r);
    return out;
}

bool frmNCEMacroSetup::editorOpen() const
{
    return m_editor->isVisible();
}

void frmNCEMacroSetup::pressCell(int macroNo, int column, Qt::MouseButton buttonPressed, Qt::KeyboardModifiers mods)
{
    endMacroEntryEdit();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool right = buttonPressed == Qt::RightButton;
    if (!shift && !ctrl) {
        // One cell: the set follows the macro.
        clearSelectionMarks();
        m.SelectedMacroSet = macro::setOf(macroNo);
        m_init = true;
        m_sets[m.SelectedMacroSet]->setChecked(true);
        m_init = false;
        applyTransferRule();
        const bool description = column == 1;
        int col = std::max(column, 2);
        m.SelectedMacro = macroNo;
        const MacroEntryBytes e = m.entry(macroNo, col - 1);
        if (e.t == 0) {
            int last = 0;
            for (int k = col - 2; k >= 1 && last == 0; --k)
                if (m.entry(macroNo, k).t != 0)
                    last = k;
            col = last == 0 ? 2 : (right ? last + 2 : last + 1);
            col = std::min(col, 11);
        }
        setBoldCell(macroNo, col - 1);
        m_anchorMacro = macroNo;
        m_grid->item(macroNo, 1)->setData(kFramed, true);
        m.SelectedEntry = col - 1;
        m_macrAcsy->setText(description ? QStringLiteral("Desc") : QString::number(m.SelectedEntry));
        m_macrAddr->setText(macro::threeDigits(macroNo));
        fillEditorFromCell(macroNo, m.SelectedEntry);
        paintSelection(macroNo, true);
        m_desc->setText(m.MacroDescription[size_t(macroNo)].trimmed());
        button(QStringLiteral("cmdGotoLink"))->setEnabled(m.hasLink(macroNo));
        if (right) {
            m_descFocus = description;
            openEditor(macroNo, m.SelectedEntry);
        }
        return;
    }
    if (ctrl && !shift && !right) {
        m_grid->item(m_boldMacro, 1)->setData(kFramed, false);
        if (m_selected.test(size_t(macroNo))) {
            paintSelection(macroNo, false);
            if (m_boldMacro == macroNo) {
                const std::vector<int> rest = selectedMacros();
                const int next = rest.empty() ? 0 : rest.front();
                m.SelectedMacro = next;
                m.SelectedEntry = 1;
                m_macrAcsy->setText(QStringLiteral("1"));
                setBoldCell(next, 1);
            }
        } else {
            paintSelection(macroNo, true);
            const int col = std::max(column, 2);
            setBoldCell(macroNo, col - 1);
            m.SelectedMacro = macroNo;
            m.SelectedEntry = col - 1;
            m_macrAcsy->setText(QString::number(m.SelectedEntry));
        }
        m_anchorMacro = m_boldMacro;
        m.SelectedMacro = m_boldMacro;
        m_grid->item(m_boldMacro, 1)->setData(kFramed, true);
        m_macrAddr->setText(macro::threeDigits(m.SelectedMacro));
        button(QStringLiteral("cmdGotoLink"))->setEnabled(m.hasLink(m.SelectedMacro));
        return;
    }
    if (shift && !right) {
        for (int r = 0; r < MacroState::Macros; ++r)
            paintSelection(r, false);
        const int lo = std::min(m_anchorMacro, macroNo), hi = std::max(m_anchorMacro, macroNo);
        for (int r = lo; r <= hi; ++r)
            paintSelection(r, true);
        if (macroNo + 1 < topRow())
            setTopRow(macroNo);
        setBoldCell(m_boldMacro, m_boldEntry);
        button(QStringLiteral("cmdGotoLink"))->setEnabled(m.hasLink(m.SelectedMacro));
    }
}

void frmNCEMacroSetup::moveEditorTo(int macroNo, int entry)
{
    const QRect cell = m_grid->visualRect(m_grid->model()->index(macroNo, entry + 1));
    QPoint at = m_grid->viewport()->mapTo(this, cell.bottomRight() + QPoint(8, 4));
    if (at.x() + m_editor->width() > width())
        at.setX(m_grid->viewport()->mapTo(this, cell.topLeft()).x() - m_editor->width() - 8);
    if (at.y() + m_editor->height() > height())
        at.setY(m_grid->viewport()->mapTo(this, cell.topLeft()).y() - m_editor->height() - 4);
    m_editor->move(std::max(0, at.x()), std::max(0, at.y()));
}

void frmNCEMacroSetup::openEditor(int macroNo, int entry)
{
    m_grid->setCurrentCell(macroNo, entry + 1);
    const MacroEntryBytes e = m.entry(macroNo, entry);
    if (e.t == macro::kLinkByte) {
        m_entryKind = 1;
        m_kind[1]->setChecked(true);
        m_dir[0]->setEnabled(false);
        m_dir[1]->setEnabled(false);
    } else {
        m_entryKind = 0;
        m_kind[0]->setChecked(true);
        m_dir[0]->setEnabled(true);
        m_dir[1]->setEnabled(true);
        const bool route = !(e.u & 1) && !macro::isEmpty(e.t, e.u);
        m_dir[route ? 1 : 0]->setChecked(true);
    }
    m_desc->setText(m.MacroDescription[size_t(macroNo)].trimmed());
    m_colour->setCurrentIndex(m_colour->findData(macro::effectiveColour(m.MacroColour[size_t(macroNo)])));
    m_grid->setEnabled(false);
    m_setFrame->setEnabled(false);
    m_cmdFrame->setEnabled(false);
    moveEditorTo(macroNo, entry);
    m_editor->show();
    m_editor->raise();
    QLineEdit *focus = m_descFocus ? m_desc : m_setAddr;
    focus->setFocus();
    focus->selectAll();
}

void frmNCEMacroSetup::endMacroEntryEdit()
{
    m_editor->hide();
    m_grid->setEnabled(true);
    m_setFrame->setEnabled(true);
    m_cmdFrame->setEnabled(true);
}

void frmNCEMacroSetup::descriptionCheck()
{
    if (m_desc->text().size() > 24) {
        msg(QStringLiteral("Macro Description is limited to 24 Characters"), Msg::Exclamation, kEntryError);
        m_desc->setText(m_desc->text().left(24));
        m_desc->selectAll();
    }
}

void frmNCEMacroSetup::addressKeyUp()
{
    const int width = m_entryKind == 1 ? 3 : 4;
    QString text = m_setAddr->text();
    if (text.isEmpty()) {
        m_setAddr->setText(QString(width, u'0'));
        m_setAddr->selectAll();
        return;
    }
    if (text.size() > width) {
        text = text.right(width);
        m_setAddr->setText(text);
        m_setAddr->setCursorPosition(width);
    }
    bool ok = false;
    text.toInt(&ok);
    if (!ok) {
        // Pasted text is held to the same rule as typed digits.
        msg(m_entryKind == 1 ? kLinkRange : kAccessoryRange, Msg::Exclamation, kEntryError);
        m_setAddr->setText(QString(width, u'0'));
        m_setAddr->selectAll();
    }
}

void frmNCEMacroSetup::cmdAcceptEdit_Click()
{
    const bool link = m_entryKind == 1;
    const int width = link ? 3 : 4;
    QString text = m_setAddr->text();
    if (text.isEmpty())
        text = QString(width, u'0');
    text = text.right(width);
    m_setAddr->setText(text);
    bool ok = false;
    const int value = text.toInt(&ok);
    std::optional<MacroEntryBytes> bytes;
    if (ok)
        bytes = link ? macro::EncodeLink(value) : macro::EncodeAccessory(value, m_dir[0]->isChecked());
    const int macroNo = m.SelectedMacro;
    if (!bytes) {
        msg(link ? kLinkRange : kAccessoryRange, Msg::Exclamation, kEntryError);
        m_setAddr->setText(QString(width, u'0'));
        m_setAddr->selectAll();
        m_entryError = true;
    } else if (!(*bytes == m.entry(macroNo, m.SelectedEntry))) {
        m.setEntry(macroNo, m.SelectedEntry, *bytes);
        markEdited(macroNo);
    }
    descriptionCheck();
    const QString code = m_colour->currentData().toString();
    if (m_desc->text() != m.MacroDescription[size_t(macroNo)].trimmed() || code != m.MacroColour[size_t(macroNo)]) {
        m.MacroDescription[size_t(macroNo)] = m_desc->text();
        m.MacroColour[size_t(macroNo)] = code;
        markEdited(macroNo);
    }
    DisplayMacroData();
    if ((bytes && macro::isEmpty(bytes->t, bytes->u)) || m.SelectedEntry == MacroState::Entries)
        m_autoAdvance = false;
    if (link || m_entryError || !m_autoAdvance) {
        m_editor->hide();
        m_entryError = false;
        int entry = m.SelectedEntry;
        if (m.entry(macroNo, entry).t == 0) {
            int last = 0;
            for (int k = entry - 1; k >= 1 && last == 0; --k)
                if (m.entry(macroNo, k).t != 0)
                    last = k;
            entry = last == 0 ? 1 : last;
        }
        m.SelectedEntry = entry;
        HighlightSelectedMacro();
        endMacroEntryEdit();
        m_grid->setFocus();
        return;
    }
    // N or R typed: straight on to the next entry.
    m_autoAdvance = false;
    m.SelectedEntry += 1;
    setBoldCell(macroNo, m.SelectedEntry);
    m_macrAcsy->setText(QString::number(m.SelectedEntry));
    fillEditorFromCell(macroNo, m.SelectedEntry);
    m_descFocus = false;
    openEditor(macroNo, m.SelectedEntry);
}

void frmNCEMacroSetup::cmdQuitEdit_Click()
{
    if (macro::isEmpty(m.entry(m.SelectedMacro, m.SelectedEntry).t, m.entry(m.SelectedMacro, m.SelectedEntry).u))
        m.SelectedEntry = std::max(1, m.SelectedEntry - 1);
    HighlightSelectedMacro();
    m_setAddr->setText(m_entryKind == 1 ? QStringLiteral("000") : QStringLiteral("0000"));
    endMacroEntryEdit();
    m_grid->setFocus();
}

void frmNCEMacroSetup::homeEnd(int entry)
{
    if (m.SelectedEntry == entry)
        return;
    m.SelectedEntry = entry;
    m_macrAcsy->setText(QString::number(entry));
    setBoldCell(m.SelectedMacro, entry);
    fillEditorFromCell(m.SelectedMacro, entry);
}

bool frmNCEMacroSetup::handleKey(QKeyEvent *k)
{
    if (k->key() == Qt::Key_Pause) {
        if (m_services.emergencyStop)
            m_services.emergencyStop();
        return true;
    }
    if (m_editor->isVisible())
        return false;
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    auto enabled = [this](const char *name) { return button(QLatin1String(name))->isEnabled(); };
    switch (k->key()) {
    case Qt::Key_PageUp:
        setTopRow(std::max(1, topRow() - 24));
        return true;
    case Qt::Key_PageDown:
        setTopRow(std::min(232, topRow() + 24));
        return true;
    case Qt::Key_Home:
        homeEnd(1);
        return true;
    case Qt::Key_End:
        homeEnd(10);
        return true;
    default:
        break;
    }
    if (!ctrl)
        return false;
    switch (k->key()) {
    case Qt::Key_C:
        if (enabled("cmdCopySelMac"))
            cmdCopySelMac_Click();
        return true;
    case Qt::Key_V:
        if (enabled("cmdPasteSelMac"))
            cmdPasteSelMac_Click();
        return true;
    case Qt::Key_X:
        if (enabled("cmdCopySelMac") && enabled("cmdClearMacro")) {
            cmdCopySelMac_Click();
            cmdClearMacro_Click();
        }
        return true;
    case Qt::Key_Delete:
        if (enabled("cmdClearMacro"))
            cmdClearMacro_Click();
        return true;
    case Qt::Key_R:
        if (enabled("cmdRunSelMac"))
            cmdRunSelMac_Click();
        return true;
    case Qt::Key_L:
        if (enabled("cmdGotoLink"))
            cmdGotoLink_Click();
        return true;
    default:
        return false;
    }
}

bool frmNCEMacroSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *e = static_cast<QMouseEvent *>(event);
            const QModelIndex idx = m_grid->indexAt(e->position().toPoint());
            if (idx.isValid() && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton))
                pressCell(idx.row(), idx.column(), e->button(), e->modifiers());
            return true;
        }
        case QEvent::MouseMove: {
            const QModelIndex idx = m_grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            m_grid->setToolTip(QStringLiteral("Left-click to Select Macro ")
                               + (idx.column() == 1 ? QStringLiteral("or Right-click to Edit Macro Description")
                                                    : QStringLiteral("or Right-click to Edit Address / Link Entry")));
            return false;
        }
        case QEvent::Wheel: {
            auto *w = static_cast<QWheelEvent *>(event);
            const bool shiftOnly = w->modifiers() == Qt::ShiftModifier;
            const int delta = w->angleDelta().y() != 0 ? w->angleDelta().y() : w->angleDelta().x();
            int top = topRow();
            if (shiftOnly)
                top = delta < 0 ? (top + 16 > 256 ? 240 : top + 16) : std::max(1, top - 16);
            else
                top = delta < 0 ? std::min(240, top + 1) : std::max(1, top - 1);
            setTopRow(top);
            return true;
        }
        default:
            return false;
        }
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent *>(event));
    if (watched == m_setAddr) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Pause)
                return handleKey(k);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                cmdAcceptEdit_Click();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                cmdQuitEdit_Click();
                return true;
            }
            const QString t = k->text().toUpper();
            if (t == QLatin1String("N") || t == QLatin1String("R")) {
                if (m_entryKind == 0) {
                    m_dir[t == QLatin1String("N") ? 0 : 1]->setChecked(true);
                    m_autoAdvance = true;
                    cmdAcceptEdit_Click();
                }
                return true;
            }
            if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit())
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            addressKeyUp();
        } else if (event->type() == QEvent::FocusIn) {
            m_descFocus = false;
        }
        return false;
    }
    if (watched == m_desc) {
        if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
            descriptionCheck();
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                descriptionCheck();
                cmdAcceptEdit_Click();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                cmdQuitEdit_Click();
                return true;
            }
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void frmNCEMacroSetup::closeEvent(QCloseEvent *event)
{
    // The window closes through its Close button only; the platform's close does the same.
    cmdMacroQuit_Click();
    QWidget::closeEvent(event);
}

// ---- copy, paste, clear, Go To Linked, run -------------------------------------------------------------------

void frmNCEMacroSetup::cmdCopySelMac_Click()
{
    m_copyBuffer.clear();
    for (int r : selectedMacros())
        m_copyBuffer.push_back({m.MacroTable[size_t(r)], m.MacroDescription[size_t(r)], m.MacroColour[size_t(r)]});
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
    if (msg(QStringList{QStringLiteral("Do you wish to remove all data  "),
                        QStringLiteral("permanently from the selected Macros ?   "), QString(),
                        QStringLiteral("This action cannot be Undone ")}
                .join(kCrLf),
            Msg::YesNo | Msg::Exclamation, QStringLiteral("Confirm Action"))
        != Msg::Yes)
        return;
    for (int r : selectedMacros()) {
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
    m.SelectedMacro = m.firstLink(m.SelectedMacro);
    HighlightSelectedMacro();
    m_grid->setCurrentCell(m_boldMacro, m_boldEntry + 1);
}

bool frmNCEMacroSetup::demoRefused(int sets, const QString &title)
{
    if (!(m.demoSets & sets))
        return false;
    msg(QStringLiteral("The displayed Macros are Demonstration data  \r\n\r\nThey are not sent to a Command Station   "),
        Msg::Exclamation, title);
    return true;
}

void frmNCEMacroSetup::cmdRunSelMac_Click()
{
    if (!ms.bSystemFound || !ms.bConnected) {
        msg(kNotConnected, Msg::Exclamation, QStringLiteral("Run Macro - Error"));
        return;
    }
    const std::vector<int> selected = selectedMacros();
    int sets = 0;
    for (int r : selected)
        sets |= macro::setBit(macro::setOf(r));
    if (demoRefused(sets, QStringLiteral("Run Macro - Error")))
        return;
    MacroRunContext context;
    context.usb = ms.bNCEUSB;
    context.usbMemAccess = ms.bUSBMemAccess;
    context.askEditedNotUpdated = [this](const QString &text) {
        return msg(text, Msg::YesNo | Msg::Exclamation, QStringLiteral("Macros Edited but Not Updated")) == Msg::Yes;
    };
    const MacroRunPlan plan = macrorun::plan(m, selected, context);
    if (plan.cancelled)
        return;
    // Commands not yet sent are never overwritten: a run the queue cannot take whole is refused.
    const int room = CommandQueue::Size - ms.queue.waiting();
    if (int(plan.commands.size()) > room) {
        msg(QStringLiteral("The selected Macros need %1 commands, but the Command Queue has room   \r\n"
                           "for %2 only  -  nothing has been sent   \r\n\r\n"
                           "Please run the Macros again when the queued commands have gone   ")
                .arg(plan.commands.size())
                .arg(room),
            Msg::Exclamation, QStringLiteral("Run Macro - Error"));
        return;
    }
    for (const MacroRunCommand &c : plan.commands)
        ms.queue.GenCmdPkt(c.command, c.turnout, c.row, c.column);
    if (!selected.empty())
        m_grid->setCurrentCell(selected.back(), 1);
    if (!plan.linkError.isEmpty())
        msg(plan.linkError, Msg::Exclamation, QStringLiteral("Linked Macro Error"));
}

void frmNCEMacroSetup::markRunCell(int row, int column, bool marked)
{
    if (row < 1 || row > MacroState::Macros || column < 2 || column > 11)
        return;
    QTableWidgetItem *cell = m_grid->item(row - 1, column);
    if (!marked) {
        QFont f = cell->font();
        f.setBold(row - 1 == m_boldMacro && column - 1 == m_boldEntry);
        cell->setFont(f);
        DisplayMacroData();
        return;
    }
    m_grid->setCurrentCell(row - 1, column);
    if (row < topRow() || row > topRow() + 16)
        setTopRow(((row - 1) / 16) * 16 + 1);
    QFont f = cell->font();
    f.setBold(true);
    cell->setFont(f);
    cell->setBackground(QColor::fromRgb(kRunCell));
}

void frmNCEMacroSetup::cmdMacroQuit_Click()
{
    ms.bCabAutoPoll = true;
    m.bFromBackupFile = false;
    ms.bMacroFormOpen = false;
    m_editor->hide();
    endMacroEntryEdit();
    hide();
    if (m_services.showMainWindow)
        m_services.showMainWindow();
    emit closed();
}

// ---- files ----------------------------------------------------------------------------------------------------

void frmNCEMacroSetup::cmdSaveFile_Click()
{
    const int proposed = (m.SelectedMacro / 64) * 64;
    const auto choice = frmNCEMacroRange::ask(frmNCEMacroRange::Mode::Save, proposed, m_messages, this);
    if (!choice)
        return;
    m.iRouteSaveType = int(choice->kind);
    const int first = choice->first;
    const int last = first + (choice->kind == MacroFileKind::SmallBackup ? 15 : 63);
    // The colour codes a route list fills in are only kept once the file is written.
    MacroState copy;
    copy.MacroTable = m.MacroTable;
    copy.MacroDescription = m.MacroDescription;
    copy.MacroColour = m.MacroColour;
    const QString text = macrofile::fileText(copy, choice->kind, first);

    SaveRequest req;
    const bool route = choice->kind == MacroFileKind::RouteList;
    req.title = route ? QStringLiteral("Save Route List Data") : QStringLiteral("Save Macro Backup Data");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), ms.sItemListDir);
    req.filter = route ? QStringLiteral("Route List Files (Plain Text) (*.rbk)|*.rbk|Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*")
                       : QStringLiteral("Macro Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = route ? QStringLiteral("rbk") : QStringLiteral("mbk");
    req.fileName = macrofile::defaultName(choice->kind, first, ms.iSystemType, QDate::currentDate());
    const QString path = FileDialogs::savePath(*this, req);
    if (path.isEmpty()) {
        if (bSystemClose)
            cmdMacroQuit_Click();
        return;
    }
    sCurrRouteList = path;
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), QFileInfo(path).absolutePath());
    QSaveFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly))
        error = QStringLiteral("Bad Filename or Cannot Access Selected File");
    else {
        const QByteArray bytes = Windows1252::encode(text);
        if (file.write(bytes) != bytes.size() || !file.commit())
            error = QStringLiteral("Device I/O Error or Disk Full");
    }
    if (!error.isEmpty()) {
        msg(error, Msg::Exclamation, QStringLiteral("Save Error"));
        if (bSystemClose)
            cmdMacroQuit_Click();
        return;
    }
    if (route)
        m.MacroColour = copy.MacroColour;
    const int touched = macro::setsTouched(first, last);
    m.clearEdited(first, last);
    for (int k = 0; k < 4; ++k)
        if (touched & macro::setBit(k))
            setStatus(k, (m.MacroSetEdited & macro::setBit(k)) ? QStringLiteral("Edited") : QStringLiteral("Saved"));
    m_logo->setToolTip(QStringLiteral("Last Saved : ") + QFileInfo(path).fileName());
    msg(QStringLiteral("Macro Data Saved to File "), Msg::Information, QStringLiteral("Save Complete"));
    if (bSystemClose)
        cmdMacroQuit_Click();
}

void frmNCEMacroSetup::cmdLoadFile_Click()
{
    m_setFrame->setEnabled(false);
    button(QStringLiteral("cmdLoadFile"))->setEnabled(false);
    SaveRequest req;
    req.title = QStringLiteral("Load Route List / Macro Backup Data");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), ms.sItemListDir);
    req.filter = QStringLiteral("Route List Files (Plain Text) (*.rbk)|*.rbk|Macro Backup Files (Plain Text) (*.mbk)|*.mbk|"
                                "Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    const QString path = FileDialogs::openPath(*this, req);
    if (path.isEmpty()) {
        m_setFrame->setEnabled(true);
        button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
        if (memoryGate())
            button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
        m_grid->setFocus();
        return;
    }
    sCurrRouteList = path;
    loadPath(path);
}

void frmNCEMacroSetup::TutorialLoadFile(const QString &path)
{
    m_setFrame->setEnabled(false);
    button(QStringLiteral("cmdLoadFile"))->setEnabled(false);
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), QFileInfo(path).absolutePath());
    if (QFileInfo(path).fileName().compare(kDemoName, Qt::CaseInsensitive) != 0) {
        msg(QStringList{QStringLiteral("This file is not the correct Route List  "),
                        QStringLiteral("( RouteList-000-063-Demo-44.rbk ) required    "),
                        QStringLiteral("to proceed with the Tutorial    "), QString(),
                        QStringLiteral("Please click Back, then Next, to restart the     "),
                        QStringLiteral("Tutorial, and then Open the correct Item List    ")}
                .join(kCrLf),
            Msg::Exclamation, QStringLiteral("Incorrect Tutorial File"));
        m_setFrame->setEnabled(true);
        button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
        return;
    }
    if (loadPath(path, true)) {
        m.demoSets |= std::uint8_t(macro::setsTouched(m.iStartMacro, m.iEndMacro));
        raise();
    }
}

bool frmNCEMacroSetup::loadPath(const QString &path, bool tutorial)
{
    auto giveBack = [this] {
        m_setFrame->setEnabled(true);
        button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
        if (memoryGate())
            button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
        m_grid->setFocus();
    };
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        msg(QStringLiteral("Error 53\r\nBad Filename or Cannot Access Selected File"), Msg::Exclamation,
            QStringLiteral("Load Error"));
        giveBack();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        msg(QStringLiteral("Device I/O Error"), Msg::Exclamation, QStringLiteral("Load Error"));
        giveBack();
        return false;
    }
    // The whole file is read and checked before the table is touched.
    const macrofile::ReadResult r = macrofile::read(Windows1252::decode(bytes));
    if (!r.content) {
        msg(r.error, Msg::Exclamation, r.title);
        giveBack();
        return false;
    }
    const macrofile::Content &c = *r.content;
    const int touched = macro::setsTouched(c.first, c.last);
    if (!tutorial && (m.MacroSetEdited & touched)
        && msg(QStringList{QStringLiteral("Range of Macros in selected Macro Backup File   "),
                           QStringLiteral("overlaps Macro Sets which have been edited   "), QString(),
                           QStringLiteral("Do you wish to continue, and possibly overwrite    "),
                           QStringLiteral("any edits that have been made to these Sets ?    ")}
                   .join(kCrLf),
               Msg::YesNo | Msg::Exclamation, QStringLiteral("Overwrite Macro Changes ?"))
               != Msg::Yes) {
        giveBack();
        return false;
    }
    macrofile::apply(m, c);
    iLoadBegin = std::min(iLoadBegin, c.first);
    iLoadEnd = std::max(iLoadEnd, c.last);
    m_logo->setToolTip(QStringLiteral("Last Loaded : ") + QFileInfo(path).fileName());
    m.SelectedMacroSet = c.first / 64;
    for (int k = 0; k < 4; ++k)
        if (touched & macro::setBit(k))
            setStatus(k, (m.MacroSetEdited & macro::setBit(k)) ? QStringLiteral("Edited") : QStringLiteral("Loaded"));
    m_init = true;
    m_sets[m.SelectedMacroSet]->setChecked(true);
    m_init = false;
    optMacSet_Click(m.SelectedMacroSet);
    m_setFrame->setEnabled(true);
    button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
    if (!tutorial) {
        button(QStringLiteral("cmdSaveFile"))->setEnabled(true);
        button(QStringLiteral("cmdCopySelMac"))->setEnabled(true);
        button(QStringLiteral("cmdClearMacro"))->setEnabled(true);
        button(QStringLiteral("cmdPasteSelMac"))->setEnabled(m_copyReady);
        applyTransferRule();
        if (ms.bConnected || ms.bNCEUSB)
            button(QStringLiteral("cmdRunSelMac"))->setEnabled(true);
    } else if (memoryGate()) {
        button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
    }
    m_grid->setFocus();
    return true;
}

// ---- transfers with the command station ---------------------------------------------------------------------

void frmNCEMacroSetup::setCommandsEnabled(bool on)
{
    m_setFrame->setEnabled(on);
    for (const char *name : kButtons)
        if (QLatin1String(name) != QLatin1String("cmdMacroQuit") && QLatin1String(name) != QLatin1String("cmdGotoLink"))
            button(QLatin1String(name))->setEnabled(on);
}

void frmNCEMacroSetup::enableAfterTransfer()
{
    m_setFrame->setEnabled(true);
    button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
    button(QStringLiteral("cmdSaveFile"))->setEnabled(true);
    applyTransferRule();
    button(QStringLiteral("cmdRunSelMac"))->setEnabled(ms.bConnected || ms.bNCEUSB);
    button(QStringLiteral("cmdCopySelMac"))->setEnabled(true);
    button(QStringLiteral("cmdClearMacro"))->setEnabled(true);
    button(QStringLiteral("cmdPasteSelMac"))->setEnabled(m_copyReady);
    unsetCursor();
}

void frmNCEMacroSetup::giveBackPolls()
{
    if (!ms.bPollSuspended)
        return;
    if (CommandServer *s = m_link.server()) {
        s->setNumberAIUs(ms.iNumDetAIUs);
        s->setNumberCabs(ms.iNumDetCabs);
    }
    ms.bPollSuspended = false;
}

void frmNCEMacroSetup::cmdRetrieveSet_Click()
{
    if (!ms.bSystemFound || !ms.bConnected) {
        msg(kNotConnected, Msg::Exclamation, QStringLiteral("Connection Error"));
        return;
    }
    if (m_transfer != Transfer::None || m_link.transferBusy())
        return;
    m_editor->hide();
    m_setFrame->setEnabled(false);
    const int k = ms.bUSBMemAccess ? 0 : std::max(0, m.SelectedMacroSet);
    if ((m.MacroSetEdited & macro::setBit(k))
        && msg(QStringLiteral("Selected Macro Set has been edited  -  \r\n\r\nDo you wish to continue, and discard all   \r\n"
                              "edits that have been made to this Set ?    "),
               Msg::YesNo | Msg::Exclamation, QStringLiteral("Abandon Macro Changes ?"))
               != Msg::Yes) {
        m_setFrame->setEnabled(true);
        return;
    }
    setCommandsEnabled(false);
    m_loaded[k]->setVisible(false);
    setCursor(Qt::WaitCursor);
    m_transfer = Transfer::Retrieve;
    m_transferSet = k;
    if (!ms.bCabAutoPoll) {
        retrieveGranted();
        return;
    }
    QPointer<frmNCEMacroSetup> self(this);
    m_link.requestExclusiveAccess([self](bool granted) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, granted] {
                if (granted)
                    self->retrieveGranted();
                else
                    self->transferStartFailed();
            },
            Qt::QueuedConnection);
    });
}

void frmNCEMacroSetup::retrieveGranted()
{
    if (!ms.bPollSuspended && m_link.server()) {
        m_link.server()->setNumberAIUs(0);
        m_link.server()->setNumberCabs(0);
        ms.bPollSuspended = true;
    }
    std::uint32_t start = 0, end = 0;
    if (ms.bUSBMemAccess) {
        start = macrofile::kSmallArea;
        end = macrofile::kSmallAreaEnd;
        m.SelectedMacroSet = 0;
        m_init = true;
        m_sets[0]->setChecked(true);
        m_init = false;
        m.SelectedMacro = 0;
    } else {
        start = macrofile::kPowerProArea + 0x500u * std::uint32_t(m_transferSet);
        end = start + 0x4FF;
    }
    ms.iNCEMemArea = 2;
    ms.bGoNBackup = true;
    if (m_services.showTransferWait)
        m_services.showTransferWait(kMacroCaption);
    if (!m_link.nceMacroRead(start, end, true, 64 * m_transferSet, QString()))
        transferStartFailed();
}

void frmNCEMacroSetup::transferStartFailed()
{
    // Nothing reached the station: the window, the polls and the pointer come back as they were.
    const Transfer was = m_transfer;
    m_transfer = Transfer::None;
    ms.bGoNBackup = false;
    ms.iNCEMemArea = 0;
    ms.bMacroRest = false;
    ms.bCabAutoPoll = true;
    if (m_services.showTransferWait)
        m_services.showTransferWait(QString());
    giveBackPolls();
    enableAfterTransfer();
    if (was == Transfer::Retrieve && (m.MacroSetRead & macro::setBit(m_transferSet)))
        setStatus(m_transferSet, QStringLiteral("Retrieved"));
}

void frmNCEMacroSetup::macrosRetrieved(int first, int count, int bytesPerMacro, const QString &rawHex)
{
    if (m_transfer != Transfer::Retrieve)
        return;
    m_transfer = Transfer::None;
    const int k = m_transferSet;
    decode::fillMacros(m.MacroTable, first, count, bytesPerMacro, rawHex);
    if (bytesPerMacro == macrofile::kSmallMacroBytes) {
        for (int r = 0; r < 16; ++r)
            for (size_t j = 16; j < 20; ++j)
                m.MacroTable[size_t(r)][j] = 0;
        m.setStationFirst(0);
    }
    DisplayBlankTable();
    m.MacroSetRead |= std::uint8_t(macro::setBit(k));
    m.SelectedMacro = 64 * k;
    m.SelectedEntry = 1;
    m_logo->setToolTip(QStringLiteral("Last Loaded : ") + setRangeText(k));
    m.clearSetEdited(k);
    m.MacroSetUpdated &= std::uint8_t(~macro::setBit(k));
    m.demoSets &= std::uint8_t(~macro::setBit(k));
    setStatus(k, QStringLiteral("Retrieved"));
    DisplayMacroData();
    HighlightSelectedMacro();
    enableAfterTransfer();
    ms.bCabAutoPoll = true;
    m_grid->setFocus();
}

void frmNCEMacroSetup::macroRetrieveFailed()
{
    // The engine showed its message; the table stays as it was and the window comes back.
    if (m_transfer != Transfer::Retrieve)
        return;
    transferStartFailed();
}

void frmNCEMacroSetup::cmdUpdateSet_Click()
{
    if (!ms.bSystemFound || !ms.bConnected) {
        msg(kNotConnected, Msg::Exclamation, QStringLiteral("Connection Error"));
        return;
    }
    if (m_transfer != Transfer::None || m_link.transferBusy())
        return;
    const int k = std::max(0, m.SelectedMacroSet);
    if (msg(QStringLiteral("Please ensure that all locomotives under control   \r\nare stopped before proceeding with the "
                           "restoration   \r\nof the selected Macro parameters  \r\n\r\nNo NCE Cabs should be operated "
                           "during this period   \r\n\r\nDo you wish to proceed ? "),
            Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action"))
        != Msg::Yes)
        return;
    m_transferSet = k;
    if (ms.bUSBMemAccess) {
        const auto choice = frmNCEMacroRange::ask(frmNCEMacroRange::Mode::Upload, std::min(m.SelectedMacro, 240),
                                                  m_messages, this);
        if (!choice) {
            ms.bCabAutoPoll = true;
            return;
        }
        m_uploadFirst = choice->first;
        if (demoRefused(macro::setsTouched(m_uploadFirst, m_uploadFirst + 15), QStringLiteral("Connection Error")))
            return;
    } else if (demoRefused(macro::setBit(k), QStringLiteral("Connection Error"))) {
        return;
    }
    m_editor->hide();
    setCommandsEnabled(false);
    setCursor(Qt::WaitCursor);
    m_transfer = Transfer::Update;
    if (!ms.bCabAutoPoll) {
        updateGranted();
        return;
    }
    QPointer<frmNCEMacroSetup> self(this);
    m_link.requestExclusiveAccess([self](bool granted) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, granted] {
                if (granted)
                    self->updateGranted();
                else
                    self->transferStartFailed();
            },
            Qt::QueuedConnection);
    });
}

void frmNCEMacroSetup::updateGranted()
{
    if (!ms.bPollSuspended && m_link.server()) {
        m_link.server()->setNumberAIUs(0);
        m_link.server()->setNumberCabs(0);
        ms.bPollSuspended = true;
    }
    QString text;
    std::uint32_t start = 0, end = 0;
    if (ms.bUSBMemAccess) {
        text = macrofile::smallLines(m, m_uploadFirst) + kCrLf;
        start = macrofile::kSmallArea;
        end = macrofile::kSmallAreaEnd;
    } else {
        text = macrofile::powerProLines(m, 64 * m_transferSet) + kCrLf;
        start = macrofile::startAddress(MacroFileKind::PowerProBackup, 64 * m_transferSet);
        end = start + 1279;
    }
    m_restoreOk = false;
    ms.iNCEMemArea = 2;
    ms.bMacroRest = true;
    if (m_services.showTransferWait)
        m_services.showTransferWait(kMacroCaption);
    if (!m_link.nceMemoryWrite(text, start, end))
        transferStartFailed();
}

void frmNCEMacroSetup::macroRestoreComplete(bool ok)
{
    if (m_transfer != Transfer::Update)
        return;
    m_restoreOk = ok;
    CompleteRestore();
}

void frmNCEMacroSetup::CompleteRestore()
{
    m_transfer = Transfer::None;
    ms.bMacroRest = false;
    const int k = m_transferSet;
    if (m_restoreOk) {
        m_restoreOk = false;
        if (!ms.bUSBMemAccess)
            m.MacroSetRead |= std::uint8_t(macro::setBit(k));
        else
            m.setStationFirst(m_uploadFirst);
        m.MacroSetUpdated |= std::uint8_t(macro::setBit(k));
        setStatus(k, QStringLiteral("Updated"));
    }
    enableAfterTransfer();
}
