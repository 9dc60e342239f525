/*
 * Shows the working allocation as an 8×8 grid of the 64 AIU addresses beside 14 input rows for the
 * selected address, each row having a number box, a Blk box and a read-only description, plus a
 * floating move box, a file label line and five buttons. Every edit goes to the
 * AllocationWorkingCopy m_copy first; the window then repaints from it through showGrid (cell
 * colours), fillFrame (the selected address's rows) and showLabels (labels and which buttons are
 * enabled). The event filter routes grid clicks, the move box's keys and the number boxes' keys,
 * focus and mouse presses. The file buttons pause the polls and ask their questions through ask,
 * so a close request waits for open message boxes before the window is deleted. Only Load Alloc
 * makes the working copy current, and only the Close button or the program's exit closes the
 * window.
 */
#include "aiu/frmAIUAllocView.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "aiu/AiuAllocation.h"
#include "platform/EntryGuard.h"
#include "platform/FileDialogs.h"
#include "platform/OpenMessages.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "platform/CheckedFile.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "platform/WholeFile.h"
#include "core/TextFormat.h"
#include "core/CommonTexts.h"

#include <QSignalBlocker>
#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

using Mark = AllocationWorkingCopy::Mark;
using Refusal = AllocationWorkingCopy::Refusal;

namespace {

// Pairs of description and pattern separated by "|", giving three choices: allocation files, plain
// text files and all files; the open and save file boxes both use it.
const QString kFilter = QStringLiteral("Allocation Files (Plain Text) (*.abk)|*.abk|Plain Text Files (*.txt)|*.txt|"
                                       "All Files (*.*)|*.*");
constexpr int kColumnWidth = 42; // 630 twips
constexpr int kRowHeight = 20;   // 240 twips, and room for the font

// A style sheet replaces whatever style sheet the widget had, so every call sets the whole look:
// the background given and black text.
void paint(QWidget *w, const QColor &back)
{
    w->setStyleSheet(QStringLiteral("background-color: %1; color: black;").arg(back.name()));
}

// The absolute folder of a file, stored as LastAIUDir so the next file box opens there.
QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

} // namespace

// The window asks only for a title hint, so it has no close button; it stays modeless so the main
// window can still be used. build must run before loadFromCurrent and the three repaints, because
// those fill widgets that build creates.
frmAIUAllocView::frmAIUAllocView(MainWindowHost &main, MorvaneState &state, AiuAllocation &allocation,
                                 Settings &settings, AutoLoadIndicator &indicator)
    : QDialog(&main.widget(), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_main(main), m_ms(state),
      m_allocation(allocation), m_settings(settings), m_indicator(indicator), m_copy(state)
{
    setObjectName(QStringLiteral("frmAIUAllocView"));
    setWindowTitle(QStringLiteral("AIU Turnout / Block Detect Allocation"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::AiuAllocation);
    setModal(false);
    build();
    m_ms.windows.add(this, QStringLiteral("AIUAllocView"));
    m_copy.loadFromCurrent();
    showGrid();
    fillFrame();
    showLabels();
}

frmAIUAllocView::~frmAIUAllocView() = default;

// Creates every widget once and connects their signals; later changes only update their contents.
void frmAIUAllocView::build()
{
    auto *top = new QHBoxLayout(this);

    auto *select = new QGroupBox(QStringLiteral("AIU Select"), this);
    select->setObjectName(QStringLiteral("fraCabSelect"));
    auto *selLayout = new QVBoxLayout(select);
    // Address a sits at row a/8, column a%8; address 19, for example, is at row 2, column 3.
    // Editing and the table's own selection are off, so the copy's colours and bold text alone
    // show which cell is selected.
    m_grid = new QTableWidget(8, 8, select);
    m_grid->setObjectName(QStringLiteral("fxgCabs"));
    m_grid->setToolTip(QStringLiteral("Left-click to View/Edit Allocations - Right-click to Move Allocations"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::StrongFocus);
    // Tab and Shift+Tab leave the grid for the next control; the arrows move from cell to cell.
    m_grid->setTabKeyNavigation(false);
    m_grid->setAccessibleName(QStringLiteral("AIU Numbers"));
    m_grid->horizontalHeader()->setMinimumSectionSize(kColumnWidth);
    m_grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    m_grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    for (int a = 0; a < 64; ++a) {
        auto *item = new QTableWidgetItem(QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0')));
        item->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(a / 8, a % 8, item);
    }
    // The frame is counted on both sides, so all eight columns and rows fit at the fixed size with
    // no scroll bars.
    const int frame = 2 * m_grid->frameWidth();
    m_grid->setFixedSize(kColumnWidth * 8 + frame, kRowHeight * 8 + frame);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse presses on the cells arrive at the viewport; key presses such as Pause arrive at the
    // table itself. That is why both get the filter.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    selLayout->addWidget(m_grid);
    selLayout->addStretch();

    // The move box floats over the grid's frame next to the cell clicked.
    m_moveBox = new QFrame(select);
    m_moveBox->setObjectName(QStringLiteral("pbxSelAddr"));
    m_moveBox->setFrameShape(QFrame::Box);
    m_moveBox->setAutoFillBackground(true);
    m_moveBox->setPalette(QToolTip::palette());
    auto *mv = new QGridLayout(m_moveBox);
    auto *mvLabel = new QLabel(QStringLiteral("Move to AIU"), m_moveBox);
    mvLabel->setObjectName(QStringLiteral("lblAIUAddr"));
    m_target = new QLineEdit(QStringLiteral("63"), m_moveBox);
    m_target->setObjectName(QStringLiteral("txtAIUAddr"));
    m_target->setToolTip(QStringLiteral("Destination AIU"));
    m_target->setFixedWidth(32);
    mvLabel->setBuddy(m_target);
    auto *move = new QPushButton(QStringLiteral("Move"), m_moveBox);
    move->setObjectName(QStringLiteral("cmdMoveAIU"));
    move->setToolTip(QStringLiteral("Move allocations to Selected AIU"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_moveBox);
    cancel->setObjectName(QStringLiteral("cmdQuitMove"));
    cancel->setToolTip(QStringLiteral("Cancel Move"));
    mv->addWidget(mvLabel, 0, 0);
    mv->addWidget(m_target, 0, 1);
    mv->addWidget(move, 1, 0);
    mv->addWidget(cancel, 1, 1);
    m_moveBox->adjustSize();
    m_moveBox->hide();
    connect(move, &QPushButton::clicked, this, &frmAIUAllocView::moveAiu);
    connect(cancel, &QPushButton::clicked, this, &frmAIUAllocView::hideMoveBox);
    // textEdited fires only for the user's own edits, so the setText here does not call this
    // handler again. The caret goes back to the end so the next digit is appended.
    connect(m_target, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_target->setText(normaliseTarget(t));
        m_target->setCursorPosition(int(m_target->text().size()));
    });
    // Pads the value to two digits, so "7" becomes "07"; text that does not parse as a number
    // becomes "00".
    connect(m_target, &QLineEdit::editingFinished, this,
            [this] { m_target->setText(QStringLiteral("%1").arg(m_target->text().toInt(), 2, 10, QLatin1Char('0'))); });
    m_target->installEventFilter(this);
    top->addWidget(select);

    auto *inputs = new QGroupBox(QStringLiteral("Allocated Turnouts / Blocks"), this);
    inputs->setObjectName(QStringLiteral("fraAllocated"));
    auto *g = new QGridLayout(inputs);
    // The rows are split into two halves of four columns each: number label, Addr, Blk and
    // Description, at columns 0–3 and 4–7.
    for (int half = 0; half < 2; ++half) {
        const int col = half * 4;
        auto heading = [&](const QString &name, const QString &text, int c) {
            auto *l = new QLabel(text, inputs);
            l->setObjectName(name + QString::number(half));
            g->addWidget(l, 0, col + c);
        };
        heading(QStringLiteral("lblAuxTurn"), QStringLiteral("Addr"), 1);
        heading(QStringLiteral("lblAuxBlock"), QStringLiteral("Blk"), 2);
        heading(QStringLiteral("lblAuxDesc"), QStringLiteral("Description"), 3);
    }
    // Inputs 0–6 fill rows 1–7 of the left half and inputs 7–13 the right half; input 9, for
    // example, goes to row 3 starting at column 4.
    for (int i = 0; i < aiu::kInputs; ++i) {
        const int row = i % 7 + 1;
        const int col = i / 7 * 4;
        auto *num = new QLabel(QString::number(i + 1), inputs);
        num->setObjectName(QStringLiteral("lblAuxNum%1").arg(i));
        auto *turn = new QLineEdit(QStringLiteral("0000"), inputs);
        turn->setObjectName(QStringLiteral("txtAuxTurn%1").arg(i));
        turn->setAccessibleName(QStringLiteral("Input %1 Address").arg(i + 1));
        turn->setFixedWidth(48);
        turn->installEventFilter(this);
        // Only a number the user typed is checked; a refusal's message shows once the handler has returned.
        new EntryGuard(turn, [this](const QString &text, const QString &title) { ask(text, Msg::Exclamation, title); });
        auto *blk = new QCheckBox(inputs);
        blk->setObjectName(QStringLiteral("chkBlock%1").arg(i));
        blk->setAccessibleName(QStringLiteral("Input %1 Block").arg(i + 1));
        // The description is only shown and never takes focus, so Tab moves straight from one
        // number box to the next.
        auto *desc = new QLineEdit(QStringLiteral(" - - - - - - - - - - - -"), inputs);
        desc->setObjectName(QStringLiteral("txtAuxDesc%1").arg(i));
        desc->setAccessibleName(QStringLiteral("Input %1 Description").arg(i + 1));
        desc->setReadOnly(true);
        desc->setFocusPolicy(Qt::NoFocus);
        desc->setMinimumWidth(150);
        g->addWidget(num, row, col);
        g->addWidget(turn, row, col + 1);
        g->addWidget(blk, row, col + 2);
        g->addWidget(desc, row, col + 3);
        m_turn[size_t(i)] = turn;
        m_block[size_t(i)] = blk;
        m_desc[size_t(i)] = desc;
        connect(turn, &QLineEdit::textEdited, this, [this, i] { checkTyped(i); });
        // Toggles made while fillFrame sets the rows are ignored; a user's tick is stored and the
        // rows are repainted, and then focus returns to the input's number box.
        connect(blk, &QCheckBox::toggled, this, [this, i](bool ticked) {
            if (m_filling)
                return;
            m_copy.setBlock(i, ticked);
            fillFrame();
            showLabels();
            selectInput(i);
        });
    }
    auto *up = new QPushButton(QStringLiteral("Move Up"), inputs);
    up->setObjectName(QStringLiteral("cmdMoveUp"));
    auto *down = new QPushButton(QStringLiteral("Move Down"), inputs);
    down->setObjectName(QStringLiteral("cmdMoveDn"));
    g->addWidget(up, 8, 1, 1, 2);
    g->addWidget(down, 8, 5, 1, 2);
    // After the move, the input the copy now records as current for the address is selected, and
    // its box gets the focus.
    for (auto [button, isUp] : {std::pair{up, true}, std::pair{down, false}})
        connect(button, &QPushButton::clicked, this, [this, isUp = isUp] {
            m_copy.moveInput(isUp);
            fillFrame();
            showLabels();
            selectInput(m_copy.ViewCurrentInput[size_t(m_copy.iSelAIU)]);
        });
    auto *fileLine = new QHBoxLayout;
    auto *curr = new QLabel(QStringLiteral("Alloc File"), inputs);
    curr->setObjectName(QStringLiteral("lblCurrFile"));
    m_fileView = new QLabel(inputs);
    m_fileView->setObjectName(QStringLiteral("lblFileView"));
    m_fileView->setFrameShape(QFrame::Box);
    m_fileView->setMinimumWidth(260);
    m_allocLoaded = new QLabel(inputs);
    m_allocLoaded->setObjectName(QStringLiteral("lblAllocLoaded"));
    fileLine->addWidget(curr);
    fileLine->addWidget(m_fileView, 1);
    fileLine->addWidget(m_allocLoaded);
    // The file line spans all eight columns of row 9, under the two halves and their move buttons.
    g->addLayout(fileLine, 9, 0, 1, 8);
    top->addWidget(inputs, 1);

    auto *buttons = new QVBoxLayout;
    // With autoDefault off, a focused button does not become the dialog's default, so a Return
    // pressed in a number box never presses it.
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_open = button(QStringLiteral("cmdViewAIUOpen"), QStringLiteral("Open File"));
    m_merge = button(QStringLiteral("cmdViewAIUMerge"), QStringLiteral("Merge File"));
    m_save = button(QStringLiteral("cmdViewAIUSave"), QStringLiteral("Save File"));
    m_load = button(QStringLiteral("cmdViewAIULoad"), QStringLiteral("Load Alloc"));
    m_quit = button(QStringLiteral("cmdViewAIUQuit"), QStringLiteral("Close"));
    buttons->addStretch();
    top->addLayout(buttons);
    connect(m_open, &QPushButton::clicked, this, &frmAIUAllocView::cmdViewAIUOpen_Click);
    connect(m_merge, &QPushButton::clicked, this, &frmAIUAllocView::cmdViewAIUMerge_Click);
    // A lambda because the slot returns whether the file was written; a click has no use for that
    // result.
    connect(m_save, &QPushButton::clicked, this, [this] { cmdViewAIUSave_Click(); });
    connect(m_load, &QPushButton::clicked, this, &frmAIUAllocView::cmdViewAIULoad_Click);
    connect(m_quit, &QPushButton::clicked, this, &frmAIUAllocView::cmdViewAIUQuit_Click);
}

// The Hold keeps the window counted as having an open message while the box runs its own loop, so
// closeEvent delays deleting the window until the box is answered.
Msg::Answer frmAIUAllocView::ask(const QString &text, Msg::Style style, const QString &title)
{
    const OpenMessages::Hold hold(OpenMessages::of(this));
    return m_main.messages().MsgBoxCentre(text, style, title);
}

// The pause and resume hooks may be unset; in that case these calls do nothing.
void frmAIUAllocView::pollPause()
{
    if (m_pollPause)
        m_pollPause();
}

void frmAIUAllocView::resumePolls()
{
    if (m_pollResume)
        m_pollResume();
}

// Updates stay off while all 64 items change, so the grid repaints once instead of once per cell.
void frmAIUAllocView::showGrid()
{
    m_grid->setUpdatesEnabled(false);
    for (int a = 0; a < 64; ++a) {
        QTableWidgetItem *item = m_grid->item(a / 8, a % 8);
        item->setBackground(m_copy.cellBack(a));
        item->setForeground(m_copy.cellText(a));
        QFont f = item->font();
        f.setBold(m_copy.cellBold(a));
        item->setFont(f);
    }
    m_grid->setUpdatesEnabled(true);
}

// m_filling makes the Blk toggle handler ignore the boxes set here, and the blocker also silences
// each box while it is set. Each row's number and description get the same mark colour. m_typed is
// cleared at the end because the boxes now match the copy, so a later Return or loss of focus has
// nothing to store.
void frmAIUAllocView::fillFrame()
{
    m_filling = true;
    const int a = m_copy.iSelAIU;
    for (int i = 0; i < aiu::kInputs; ++i) {
        {
            const QSignalBlocker shown(m_block[size_t(i)]);
            m_block[size_t(i)]->setChecked(m_copy.isBlock(i));
        }
        m_turn[size_t(i)]->setText(m_copy.numberText(i));
        m_desc[size_t(i)]->setText(m_copy.ViewInputNames[size_t(a)][size_t(i)]);
        const QColor c = AllocationWorkingCopy::markColour(m_copy.shownMark(i));
        paint(m_turn[size_t(i)], c);
        paint(m_desc[size_t(i)], c);
    }
    m_filling = false;
    m_typed = false;
}

// The non-alert branch also sets the whole style sheet, so clearing the alert removes the pink
// left by paint.
void frmAIUAllocView::showLabels()
{
    m_fileView->setText(m_copy.lblFileView);
    if (m_copy.fileLabelAlert)
        paint(m_fileView, QColor(0xFF, 0xCC, 0xCC));
    else
        m_fileView->setStyleSheet(
            QStringLiteral("background-color: %1;").arg(QToolTip::palette().color(QPalette::ToolTipBase).name()));
    m_allocLoaded->setText(m_copy.lblAllocLoaded);
    m_save->setEnabled(m_copy.saveEnabled);
    m_merge->setEnabled(m_copy.mergeLoadEnabled);
    m_load->setEnabled(m_copy.mergeLoadEnabled);
}

QString frmAIUAllocView::fileLabelText() const { return m_fileView->text(); }
QString frmAIUAllocView::loadedLabelText() const { return m_allocLoaded->text(); }

// The copy records the new input first, so fillFrame paints its changed mark. The box's whole text
// is then selected, so the next digit replaces the number.
void frmAIUAllocView::selectInput(int input)
{
    m_copy.SelectInput(input);
    fillFrame();
    QLineEdit *box = m_turn[size_t(input)];
    box->setFocus();
    box->selectAll();
}

// A click on 00 or 01 is refused by the copy and changes nothing, and an open move box stays where
// it is. Any other click closes the move box and repaints; a right click then reopens it next to
// the new cell.
void frmAIUAllocView::clickAddress(int address, bool right)
{
    if (!m_copy.selectAddress(address))
        return;
    hideMoveBox();
    showGrid();
    fillFrame();
    if (right)
        openMoveBox(address / 8, address % 8);
}

// Cells in columns 0–3 get the box to their right and those in columns 4–7 to their left; rows 0–3
// get it below the row and rows 4–7 above it. For row 1, column 2: x = 42×3+8 = 134 and y = 20×3 =
// 60. For column 5, the box's right edge lands near x = 42×5+9 = 219. The target starts at "63"
// each time.
void frmAIUAllocView::openMoveBox(int r, int c)
{
    m_target->setText(QStringLiteral("63"));
    const QPoint origin = m_grid->geometry().topLeft();
    const QSize box = m_moveBox->sizeHint();
    int x = c < 4 ? kColumnWidth * (c + 1) + 8 : kColumnWidth * c - box.width() + 9;
    int y = r < 4 ? kRowHeight * (r + 2) : kRowHeight * (r + 1) - box.height() + 1;
    m_moveBox->move(origin + QPoint(x, y));
    m_moveBox->show();
    m_moveBox->raise();
    m_target->setFocus();
    m_target->selectAll();
}

void frmAIUAllocView::hideMoveBox() { m_moveBox->hide(); }

// Only digits are kept. Empty text gives "2". Any value below 2 gives "00", so "1" and "01" give
// "00". Longer text keeps its last two digits, so "123" becomes "23". Values above 63 give "63",
// for example "70". A trimmed "01", as from "101", gives "2". Results are not padded here; "2"
// becomes "02" only when editing finishes.
QString frmAIUAllocView::normaliseTarget(const QString &typed)
{
    QString t;
    for (QChar ch : typed)
        if (ch.isDigit())
            t += ch; // pasted text keeps its digits only
    if (t.isEmpty())
        return QStringLiteral("2");
    if (t.toInt() < 2)
        return QStringLiteral("00");
    if (t.size() > 2)
        t = t.right(2);
    const int v = t.toInt();
    if (v > 63)
        return QStringLiteral("63");
    if (v == 1)
        return QStringLiteral("2");
    return t;
}

// The target is normalised again because the box may still hold unfinished text. The box closes
// whatever the result. For CabInUse only the message is shown; Moved, Cleared and Unchanged all
// repaint the grid, rows and labels.
void frmAIUAllocView::moveAiu()
{
    const int target = normaliseTarget(m_target->text()).toInt();
    const auto result = m_copy.moveAiu(target);
    hideMoveBox();
    if (result == AllocationWorkingCopy::MoveResult::CabInUse) {
        ask(QStringLiteral("Unable to move AIU Allocations      ") + TextFormat::CrLf + TextFormat::CrLf +
                QStringLiteral("Selected Address is currently       ") + TextFormat::CrLf +
                QStringLiteral("in use by another Cab Bus Device     "),
            Msg::Exclamation, QStringLiteral("Cab Address in Use"));
        return;
    }
    showGrid();
    fillFrame();
    showLabels();
}

// While the address is in use, every edit is undone by putting back the stored number. Otherwise
// the text is normalised before it is checked; "12345", for example, becomes "2345". m_typed tells
// Return and focus-out that there is something to store, and the caret moves to the end so typing
// continues after the last digit.
void frmAIUAllocView::checkTyped(int input)
{
    QLineEdit *box = m_turn[size_t(input)];
    if (m_copy.bAddrInUse) {
        box->setText(m_copy.numberText(input));
        return;
    }
    m_typed = true;
    const QString text = AllocationWorkingCopy::normalise(box->text());
    box->setText(text);
    EntryGuard::of(box)->keepTyped(text);
    box->setCursorPosition(int(text.size()));
    const Refusal r = m_copy.checkTyped(input, text, m_block[size_t(input)]->isChecked());
    if (r != Refusal::None)
        refuse(input, r);
}

// Clearing m_typed means the refused text is never stored by a later Return or focus-out. The
// box's EntryGuard shows the message and puts "0000" back.
void frmAIUAllocView::refuse(int input, Refusal kind)
{
    m_typed = false;
    const QString text = kind == Refusal::Block
                             ? QStringLiteral(" Block Numbers must be between 0001 and 2047   ") + TextFormat::CrLf
                             : QStringLiteral(" Turnout Address must be between 0001 and 2044   ") + TextFormat::CrLf +
                                   QStringLiteral(" or between 3001 and 5044 for Linked Turnouts    ") + TextFormat::CrLf;
    m_desc[size_t(input)]->clear();
    EntryGuard::of(m_turn[size_t(input)])->refuse(text, QStringLiteral("0000"));
}

// Nothing is stored while the address is in use or when nothing has been typed since the last
// fill. m_typed is cleared before the store, so a second call for the same text does nothing.
// After a successful store the grid cell and labels are repainted, because the address may now be
// marked changed.
void frmAIUAllocView::storeEntry(int input)
{
    if (m_copy.bAddrInUse || !m_typed)
        return;
    m_typed = false;
    const Refusal r = m_copy.storeEntry(input, m_turn[size_t(input)]->text(), m_block[size_t(input)]->isChecked());
    if (r != Refusal::None) {
        refuse(input, r);
        return;
    }
    showGrid();
    showLabels();
    selectInput(m_copy.ViewCurrentInput[size_t(m_copy.iSelAIU)]);
}

// Plays text into an input as keystrokes through the same filter a user's keys take. A digit is
// sent as its digit key and any other character as B. A key the filter does not consume goes on to
// the box, where it fires textEdited and so checkTyped. "123" therefore ends with a Return that
// stores it, while "12B" stores and ticks Blk on its B.
void frmAIUAllocView::typeEntry(int input, const QString &text)
{
    selectInput(input);
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_B, Qt::NoModifier,
                        QString(ch));
        if (!eventFilter(m_turn[size_t(input)], &press))
            QCoreApplication::sendEvent(m_turn[size_t(input)], &press);
    }
    // "B" has stored the entry already.
    if (!text.endsWith(QLatin1Char('B'))) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        eventFilter(m_turn[size_t(input)], &enter);
    }
}

// Presses on the grid are always consumed, so the table never handles them itself. A right click
// with Shift or Ctrl held acts as a left click, and a press outside any cell does nothing.
bool frmAIUAllocView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex idx = m_grid->indexAt(me->position().toPoint());
        if (idx.isValid())
            clickAddress(idx.row() * 8 + idx.column(),
                         me->button() == Qt::RightButton &&
                             !(me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)));
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Pause) {
        m_main.InitiateEmStop();
        return true;
    }
    // In the move box, Return and Enter only pad the target to two digits; Move does the move.
    // Escape closes the box. Printable non-digit characters are dropped, while digits, Backspace
    // and keys without text reach the box.
    if (watched == m_target && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            m_target->setText(QStringLiteral("%1").arg(m_target->text().toInt(), 2, 10, QLatin1Char('0')));
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            hideMoveBox();
            return true;
        }
        const QString t = ke->text();
        if (!t.isEmpty() && t.at(0).unicode() >= 32 && !t.at(0).isDigit())
            return true;
        return false;
    }
    // Any other object goes to the base filter. For the 14 number boxes, i is the input's index.
    const auto it = std::find(m_turn.begin(), m_turn.end(), watched);
    if (it == m_turn.end())
        return QDialog::eventFilter(watched, event);
    const int i = int(it - m_turn.begin());
    QLineEdit *box = *it;
    switch (event->type()) {
    // The selection is queued so that it runs after the box has handled the focus change itself;
    // otherwise that handling could undo it. While the address is in use, nothing is selected.
    case QEvent::FocusIn:
        if (!m_copy.bAddrInUse)
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    case QEvent::MouseButtonPress:
        // A press selects the whole text even in the box that has the focus, so that what is typed next
        // replaces the number instead of going in where the caret landed.
        if (!m_copy.bAddrInUse)
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    // Clicking an input other than the current one makes it current, which repaints the rows and
    // moves the focus.
    case QEvent::MouseButtonRelease:
        if (m_copy.ViewCurrentInput[size_t(m_copy.iSelAIU)] != i)
            selectInput(i);
        return false;
    case QEvent::FocusOut:
        // Leaving stores only a number the user typed.
        if (EntryGuard::of(box)->typed())
            storeEntry(i);
        return false;
    // Tab and Shift+Tab always pass, so focus can leave and the FocusOut case stores what was
    // typed. While the address is in use, all other keys are swallowed, which leaves the box
    // read-only.
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int key = ke->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        if (m_copy.bAddrInUse)
            return true;
        // B ticks Blk through the copy, with the box's signals blocked so the toggle handler does
        // not store and repaint a second time. Setting m_typed forces the store even when nothing
        // was typed, so B alone turns the present number into a block.
        if (key == Qt::Key_B) {
            if (!m_block[size_t(i)]->isChecked()) {
                m_copy.setBlock(i, true);
                {
                    const QSignalBlocker shown(m_block[size_t(i)]);
                    m_block[size_t(i)]->setChecked(true);
                }
                showLabels();
            }
            m_typed = true;
            storeEntry(i);
            return true;
        }
        // With nothing typed, Return moves to the next input, wrapping from 13 back to 0.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_typed)
                storeEntry(i);
            else
                selectInput((i + 1) % aiu::kInputs);
            return true;
        }
        // Up and Down throw away typed text and show the stored number again; Up from input 0 goes
        // to 13.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            m_typed = false;
            box->setText(m_copy.numberText(i));
            selectInput(key == Qt::Key_Up ? (i + aiu::kInputs - 1) % aiu::kInputs : (i + 1) % aiu::kInputs);
            return true;
        }
        if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(ke->modifiers() & Qt::ControlModifier))
            return false;
        if (key == Qt::Key_Backspace || key == Qt::Key_Escape)
            return false;
        return true; // cursor keys, Delete, letters and shortcuts do nothing here
    }
    default:
        return false;
    }
}

void frmAIUAllocView::keyPressEvent(QKeyEvent *event)
{
    // Pause stops everything when the grid or no widget has focus. Escape never reaches QDialog,
    // whose default handling would reject and so close the window.
    if (event->key() == Qt::Key_Pause && (!focusWidget() || focusWidget() == m_grid)) {
        m_main.InitiateEmStop();
        return;
    }
    if (event->key() == Qt::Key_Escape)
        return; // no close box: only "Close" closes the window
    QDialog::keyPressEvent(event);
}

// m_closing is set only by the Close button. Even then, deleteLater waits until every message box
// is closed, because a file button's handler may still be running. Any other close request is
// ignored.
void frmAIUAllocView::closeEvent(QCloseEvent *event)
{
    // The program's exit unloads the window; the user closes it with its "Close" button.
    if (m_closing || m_ms.link().bShutDown) {
        event->accept();
        OpenMessages::of(this).whenNone([this] { deleteLater(); });
        return;
    }
    event->ignore();
}

// The wording depends on whether the failure happened while saving or opening. A non-empty reason
// follows after a blank line.
void frmAIUAllocView::showError(int code, bool saving, const QString &reason)
{
    const FileErrorMessage m = fileErrorMessage(code, AiuAllocation::fileErrorWording(saving));
    ask(reason.isEmpty() ? m.text : m.text + TextFormat::CrLf + TextFormat::CrLf + reason, Msg::Exclamation, m.title);
}

// The file box opens in LastAIUDir, or in the item list folder when that setting is missing. An
// empty path means the box was cancelled and gives false with no message. For error number 53 the
// reason text is left out of the message.
bool frmAIUAllocView::readFile(const QString &title, aiu::ParsedAllocation &out, QString &path)
{
    SaveRequest req;
    req.title = title;
    req.initialDir = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastAIUDir"), m_ms.sItemListDir);
    req.filter = kFilter;
    req.helpTopic = HelpTopic::AiuAllocation;
    path = FileDialogs::openPath(m_main.widget(), req);
    if (path.isEmpty())
        return false;
    const CheckedRead file = checkedfile::read(path, checkedfile::kAllocationMax);
    if (!file.ok()) {
        showError(file.errorNumber, false, file.errorNumber == 53 ? QString() : file.reason);
        return false;
    }
    const aiu::ParseResult parsed = aiu::parseAllocation(file.bytes);
    if (!parsed.ok()) {
        // The working copy stays as it was: a file is taken whole or not at all.
        if (parsed.error.kind == aiu::AllocationError::Kind::Refused)
            ask(QStringLiteral("Unable to Open AIU Allocation File") + TextFormat::CrLf + TextFormat::CrLf +
                    QStringLiteral("Selected File is Incorrect or Corrupt"),
                Msg::Exclamation, QStringLiteral("Load Error"));
        else
            showError(parsed.error.code(), false);
        return false;
    }
    out = *parsed.value;
    return true;
}

// The save question is asked only when the allocation has changed. Whatever the save's outcome,
// the open goes on, and the guard resumes the polls on every return.
void frmAIUAllocView::cmdViewAIUOpen_Click()
{
    // Its questions, file boxes and poll pause run loops of their own: a close meanwhile frees the window after.
    const OpenMessages::Hold busy(OpenMessages::of(this));
    pollPause();
    const auto resume = qScopeGuard([this] { resumePolls(); });
    if (m_ms.aiu().bAIUAllocChanged &&
        ask(QStringLiteral(" AIU Allocations have been changed   ") + TextFormat::CrLf + TextFormat::CrLf +
                QStringLiteral("  - Save Changed Allocations to File ? "),
            Msg::YesNo | Msg::Exclamation, QStringLiteral("Allocation Settings Changed")) == Msg::Yes)
        cmdViewAIUSave_Click();
    aiu::ParsedAllocation file;
    QString path;
    if (!readFile(QStringLiteral("Open AIU Allocation File"), file, path))
        return;
    hideMoveBox();
    // The grid, rows and labels all change with the file, so all three are repainted.
    m_copy.open(file, path);
    showGrid();
    fillFrame();
    showLabels();
}

void frmAIUAllocView::cmdViewAIUMerge_Click()
{
    // Its questions, file boxes and poll pause run loops of their own: a close meanwhile frees the window after.
    const OpenMessages::Hold busy(OpenMessages::of(this));
    pollPause();
    const auto resume = qScopeGuard([this] { resumePolls(); });
    aiu::ParsedAllocation file;
    QString path;
    if (!readFile(QStringLiteral("Merge AIU Allocation File"), file, path))
        return;
    hideMoveBox();
    // A merge asks no save question; the file is read into the existing working copy instead of
    // replacing it.
    m_copy.merge(file, path);
    showGrid();
    fillFrame();
    showLabels();
}

bool frmAIUAllocView::cmdViewAIUSave_Click()
{
    // Its questions, file boxes and poll pause run loops of their own: a close meanwhile frees the window after.
    const OpenMessages::Hold busy(OpenMessages::of(this));
    // During the program's exit the polls are neither paused nor resumed.
    const bool exiting = m_ms.link().bShutDown;
    if (!exiting)
        pollPause();
    const auto resume = qScopeGuard([this, exiting] {
        if (!exiting)
            resumePolls();
    });
    // A text field still being typed into is stored first, as leaving it would.
    for (int i = 0; i < aiu::kInputs; ++i)
        if (m_turn[size_t(i)]->hasFocus())
            storeEntry(i);
    // At exit, the copy does not look for inputs allocated twice.
    const auto built = m_copy.saveText(m_ms.link().bShutDown);
    if (const auto *d = std::get_if<aiu::Duplicate>(&built)) {
        ask(AllocationWorkingCopy::duplicateMessage(*d), Msg::Exclamation,
            d->block ? QStringLiteral("Track Block Allocated Twice") : QStringLiteral("Turnout Allocated Twice"));
        return false;
    }
    SaveRequest req;
    req.title = QStringLiteral("Save AIU Allocation File");
    req.initialDir = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastAIUDir"), m_ms.sItemListDir);
    req.filter = kFilter;
    req.defaultExt = QStringLiteral("abk");
    // The file box offers a name built from today's date. m_saveCancelled is set only when the box
    // is cancelled; Load Alloc reads it to stop.
    req.fileName = aiu::defaultFileName(QDate::currentDate());
    m_saveCancelled = false;
    req.helpTopic = HelpTopic::AiuAllocation;
    const QString path = FileDialogs::savePath(m_main.widget(), req);
    if (path.isEmpty()) {
        m_saveCancelled = true;
        return false;
    }
    const WholeFileResult written = WholeFile::write(path, std::get<QByteArray>(built));
    if (!written.ok()) {
        showError(written.errorNumber, true);
        return false;
    }
    // Recorded only once the file is whole, so that the automatic load never points at a failed save.
    m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastAIUFile"), path);
    m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastAIUDir"), folderOf(path));
    m_copy.saved(path);
    fillFrame();
    showLabels();
    return true;
}

// Records a file under the same two keys that a save writes.
void frmAIUAllocView::makeAutomatic(const QString &path)
{
    m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastAIUFile"), path);
    m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastAIUDir"), folderOf(path));
}

// There are three cases: the allocation has changed and must be saved first; it is unchanged and
// auto-load is on but points at another file; or auto-load is off. With auto-load on and pointing
// at the viewed file, nothing is asked. Answering No to the save question still makes the working
// copy current, but under the allocation's present file name.
void frmAIUAllocView::cmdViewAIULoad_Click()
{
    // Its questions, file boxes and poll pause run loops of their own: a close meanwhile frees the window after.
    const OpenMessages::Hold busy(OpenMessages::of(this));
    pollPause();
    const auto resume = qScopeGuard([this] { resumePolls(); });
    const QString replaceSaved = QStringLiteral(" Automatic loading of AIU Allocation is    ") + TextFormat::CrLf +
                                 QStringLiteral(" currently performed when Morvane starts   ") + TextFormat::CrLf + TextFormat::CrLf;
    bool makeCurrentFile = true;
    if (m_ms.aiu().bAIUAllocChanged) {
        const Msg::Answer save = ask(QStringLiteral(" AIU Allocation List has been updated,   ") + TextFormat::CrLf +
                                         QStringLiteral(" and must be saved before it can be Loaded   ") + TextFormat::CrLf + TextFormat::CrLf +
                                         QStringLiteral("   - Save AIU Allocation List to File ? "),
                                     Msg::YesNo | Msg::Exclamation, QStringLiteral("Allocation List Updated"));
        if (save == Msg::Yes) {
            // Only a cancelled file box stops the load; a save that fails in another way still
            // lets the copy become current.
            cmdViewAIUSave_Click();
            if (m_saveCancelled) {
                m_saveCancelled = false;
                return;
            }
            if (m_ms.aiu().bAutoLoadAIU &&
                ask(replaceSaved + QStringLiteral(" Do you wish this Saved Allocation to     ") + TextFormat::CrLf +
                        QStringLiteral(" replace the current autoloaded file ?    "),
                    Msg::YesNo | Msg::Question, CommonTexts::AiuAutoLoadTitle) == Msg::Yes) {
                makeAutomatic(m_copy.sViewFile);
                m_allocation.LoadAIUAllocation(m_copy.sViewFile, m_main.messages(), m_indicator);
            }
        } else {
            makeCurrentFile = false;
        }
    } else {
        // "None" stands in for a missing LastAIUFile, so it differs from any viewed file name.
        const QString last = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastAIUFile"), QStringLiteral("None"));
        if (m_ms.aiu().bAutoLoadAIU && m_copy.sViewFile != last) {
            if (ask(replaceSaved + QStringLiteral(" Do you wish this Loaded Allocation to    ") + TextFormat::CrLf +
                        QStringLiteral(" replace the current autoloaded file ?    "),
                    Msg::YesNo | Msg::Question, CommonTexts::AiuAutoLoadTitle) == Msg::Yes) {
                makeAutomatic(m_copy.sViewFile);
                m_allocation.LoadAIUAllocation(m_copy.sViewFile, m_main.messages(), m_indicator);
            }
        } else if (!m_ms.aiu().bAutoLoadAIU) {
            if (ask(QStringLiteral(" Automatic loading of AIU Allocation is not   ") + TextFormat::CrLf +
                        QStringLiteral(" currently performed when Morvane starts      ") + TextFormat::CrLf + TextFormat::CrLf +
                        QStringLiteral(" Do you wish this Loaded Allocation to be     ") + TextFormat::CrLf +
                        QStringLiteral(" loaded automatically when Morvane starts ?   "),
                    Msg::YesNo | Msg::Question, CommonTexts::AiuAutoLoadTitle) == Msg::Yes) {
                makeAutomatic(m_copy.sViewFile);
                // Agreeing here also turns on loading at start.
                m_ms.aiuOwned().bStartAIUAuto = true;
                m_allocation.LoadAIUAllocation(m_copy.sViewFile, m_main.messages(), m_indicator);
            }
        }
    }
    // The unsaved working copy becomes current without taking the file's name.
    const QString file = makeCurrentFile ? m_copy.sViewFile : m_ms.aiu().sAIUAllocFile;
    const QString label = m_copy.lblAllocLoaded;
    const QString shown = m_copy.sViewFile;
    m_copy.sViewFile = file;
    m_copy.makeCurrent(m_allocation);
    m_copy.sViewFile = shown;
    if (!makeCurrentFile)
        m_copy.lblAllocLoaded = label;
    else
        m_copy.fileLabelAlert = false;
    // The tooltip names the viewed file even when the allocation kept its old file name.
    m_indicator.setAutoLoadToolTip(QStringLiteral("Loaded - ") + AiuAllocation::fileNamePart(shown));
    // Every AIU reports its inputs again, against the allocation now current.
    if (m_ms.link().bConnected && m_forceReport)
        m_forceReport(2 * m_ms.transfers().iNumDetAIUs);
    showLabels();
}

// The polls are paused for the questions and resumed just before closing, with no guard; there is
// no early return. The window closes whatever the save's outcome.
void frmAIUAllocView::cmdViewAIUQuit_Click()
{
    // Its questions, file boxes and poll pause run loops of their own: a close meanwhile frees the window after.
    const OpenMessages::Hold busy(OpenMessages::of(this));
    pollPause();
    if (m_ms.aiu().bAIUAllocChanged) {
        if (ask(QStringLiteral(" AIU Allocation List has been updated   ") + TextFormat::CrLf + TextFormat::CrLf +
                    QStringLiteral("   - Save AIU Allocation List to File ? "),
                Msg::YesNo | Msg::Exclamation, QStringLiteral("Allocation List Updated")) == Msg::Yes)
            cmdViewAIUSave_Click();
        else
            m_ms.aiuOwned().bAIUAllocChanged = false; // the edits are dropped
    }
    // bViewSaved comes from a save made in this window; auto-load must also be on for the question
    // to be asked.
    if (m_ms.aiu().bAutoLoadAIU && m_copy.bViewSaved &&
        ask(QStringLiteral(" Automatic loading of AIU Allocation is    ") + TextFormat::CrLf +
                QStringLiteral(" currently performed when Morvane starts    ") + TextFormat::CrLf + TextFormat::CrLf +
                QStringLiteral(" Do you wish the last Saved Allocation to    ") + TextFormat::CrLf +
                QStringLiteral(" replace the current autoloaded file ?       "),
            Msg::YesNo | Msg::Question, CommonTexts::AiuAutoLoadTitle) == Msg::Yes) {
        makeAutomatic(m_copy.sViewFile);
        m_allocation.LoadAIUAllocation(m_copy.sViewFile, m_main.messages(), m_indicator);
    }
    if (m_cabDeallocEnd)
        m_cabDeallocEnd();
    // The selected address is kept in the state and in the settings so later openings can start
    // from it.
    m_ms.aiuOwned().iLastAIUAlloc = m_copy.iSelAIU;
    m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastAIUAlloc"), m_copy.iSelAIU);
    // m_closing must be set before close, because closeEvent ignores every other close request.
    m_closing = true;
    resumePolls();
    close();
    m_main.widget().raise();
}
