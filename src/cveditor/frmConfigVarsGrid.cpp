// The CV grid's mouse and keys, and the value editor of one CV.

#include "cveditor/frmConfigVars.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/VerifyRun.h"
#include "cveditor/frmConfigVarsUi.h"
#include "platform/MessageService.h"
#include "platform/SelectOnFocus.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

using namespace cvui;

// Turns mouse and key events on the CV grid into selection changes, tooltips and the opening of a
// one-CV value editor. Presses, moves and releases on the grid's viewport go to gridPress,
// gridMove and programColour, and keys on the focused grid are mapped onto the same gridPress
// calls. The value editor panel is built once and stays hidden until openValueEditor fills it for
// a cell; its decimal, hex and bit views are kept in step, with signals blocked while each is
// written. OK stores the value through the edit session. The methods share m_currK, m_anchorK,
// m_rangeDone, m_currValue and m_tipK.
bool frmConfigVars::eventFilter(QObject *watched, QEvent *event)
{
    // Boxes that stand for CV bits change a CV on a mouse click only, never on a key.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        watched->property("cvBit").toBool())
        return true;
    // Mouse events arrive on the table's viewport, not on the table, so the filter must be
    // installed there for this branch to run.
    if (m_grid && watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
            event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            // k is -1 for the header row and column (row or column 0) and for a point outside
            // every cell, so gridPress and gridMove treat it as no CV.
            const QModelIndex idx = m_grid->indexAt(me->position().toPoint());
            const int k =
                idx.isValid() && idx.row() >= 1 && idx.column() >= 1 ? CvGrids::position(idx.column(), idx.row()) : -1;
            if (event->type() == QEvent::MouseButtonPress) {
                // The pressed cell is where the grid's keys go on from: the arrows move from it, Enter opens it.
                if (m_s.grids.isCvCell(m_currGrid, k)) {
                    m_grid->setFocus(Qt::MouseFocusReason);
                    // NoUpdate moves only the current cell; the CV selection lives in m_s.grids,
                    // not in the table's own selection model.
                    m_grid->setCurrentCell(idx.row(), idx.column(), QItemSelectionModel::NoUpdate);
                }
                gridPress(k, me->button(), me->modifiers());
            }
            else if (event->type() == QEvent::MouseMove)
                gridMove(k);
            else if (!m_s.isConsist())
                programColour();
            // Presses and releases are consumed so that the table's own click selection never
            // runs; moves go on so that the tooltip still shows.
            return event->type() != QEvent::MouseMove;
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress && !m_s.isConsist()) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const QModelIndex at = m_grid->currentIndex();
        const int k = at.isValid() && at.row() >= 1 && at.column() >= 1 ? CvGrids::position(at.column(), at.row()) : -1;
        // The keypad flag is stripped so that the keypad Enter key matches NoModifier just as the
        // main Enter key does.
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        // Enter, F2, the Menu key or Shift+F10 on a CV cell opens its value editor, as a right-click does: the way a
        // CV, and a bit of one, is changed by keys.
        const bool opens = ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_F2 ||
                             ke->key() == Qt::Key_Menu) &&
                            mods == Qt::NoModifier) ||
                           (ke->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
        if (opens) {
            // A right press is what opens the editor in gridPress, so keys and the mouse share one
            // path.
            gridPress(k, Qt::RightButton, Qt::NoModifier);
            return true;
        }
        // Space chooses the cell's CV for a run on the "Selected" CVs as a click does; with Ctrl it adds or takes
        // out that one CV, with Shift it chooses the CVs from the last one chosen alone, as those clicks do.
        if (ke->key() == Qt::Key_Space && !(mods & ~(Qt::ControlModifier | Qt::ShiftModifier))) {
            gridPress(k, Qt::LeftButton, mods);
            programColour();
            return true;
        }
        // The full modifiers are tested here, so Ctrl with the keypad flag still counts. Any other
        // Ctrl key returns false and goes on to the table.
        if (ke->modifiers() & Qt::ControlModifier) {
            if (ke->key() == Qt::Key_A)
                m_s.grids.selectAll(m_currGrid);
            else if (ke->key() == Qt::Key_I)
                m_s.grids.invertAll(m_currGrid);
            else if (ke->key() == Qt::Key_L)
                selectFailedCVs();
            else
                return false;
            // The grid is repainted once, after any of the three whole-grid changes.
            showGrid();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Left presses choose CVs for a run, and right presses open the value editor. A consist, or a k
// that is not a CV cell of the current grid, is ignored.
void frmConfigVars::gridPress(int k, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    if (m_s.isConsist())
        return;
    // While the editor is open, a left click changes nothing, but a right click still opens the
    // editor on another cell.
    if (button == Qt::LeftButton && valueEditorOpen())
        return;
    if (!m_s.grids.isCvCell(m_currGrid, k))
        return;
    if (button == Qt::RightButton) {
        openValueEditor(k);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    // Every press without Ctrl clears the selection and the range flag. A plain click on CV 5 then
    // a Shift-click on CV 9 leaves 5 to 9 chosen, with the anchor still on 5.
    if (!ctrl) {
        m_s.grids.deselectAll(m_currGrid);
        m_rangeDone = false;
    }
    if (!shift && !ctrl) {
        m_currK = m_anchorK = k;
        m_s.grids.select(m_currGrid, k);
        // A plain click recolours a cell that a run marked done or in progress, so it shows as
        // chosen again.
        if (m_s.grids.colour(m_currGrid, k) == CvGrids::Done || m_s.grids.colour(m_currGrid, k) == CvGrids::InProgress)
            m_s.grids.setColour(m_currGrid, k, CvGrids::Selected);
    }
    if (ctrl) {
        m_currK = k;
        m_s.grids.toggle(m_currGrid, k);
    }
    if (shift && !m_rangeDone) {
        // The anchor can be below 1 before any plain click, so the range starts at CV 1 at the
        // least. Ctrl+Shift presses after a range add no second range until a press without Ctrl
        // resets m_rangeDone.
        m_s.grids.selectRange(m_currGrid, std::max(1, m_anchorK), k);
        m_rangeDone = true;
    }
    showGrid();
}

void frmConfigVars::gridMove(int k)
{
    // m_tipK keeps the last cell hovered, so the tooltip is rebuilt only when the pointer crosses
    // into another cell.
    if (k == m_tipK)
        return;
    m_tipK = k;
    // A move off the CV cells clears the tooltip rather than leaving the last CV's text showing.
    if (k < 1 || k > 128 || !m_s.grids.isCvCell(m_currGrid, k)) {
        m_grid->setToolTip(QString());
        return;
    }
    m_grid->setToolTip(CvGrids::tipText(m_cat, m_currDescList, m_currGrid, k, m_s.bNMRAIndex()));
}

QWidget *frmConfigVars::buildValueEditor()
{
    m_valueEditor = new QGroupBox(QStringLiteral("Configuration Variable Value"), this);
    m_valueEditor->setObjectName(QStringLiteral("fraCVValue"));
    HelpKeyFilter::setHelpContext(m_valueEditor, HelpTopic::CvValueEditor);
    auto *g = new QGridLayout(m_valueEditor);
    m_lblCVVNum = new QLabel(m_valueEditor);
    m_lblCVVNum->setObjectName(QStringLiteral("lblCVVNum"));
    m_lblCVVDesc = new QLabel(m_valueEditor);
    m_lblCVVDesc->setObjectName(QStringLiteral("lblCVVDesc"));
    g->addWidget(new QLabel(QStringLiteral("CV"), m_valueEditor), 0, 0);
    g->addWidget(m_lblCVVNum, 0, 1);
    g->addWidget(m_lblCVVDesc, 0, 2, 1, 8);
    // The decimal field takes at most three digits; the hex field below takes only hex digits, and
    // hexEdited keeps its last two.
    m_txtDec = numberField(3, m_valueEditor);
    m_txtDec->setObjectName(QStringLiteral("txtCVVal0"));
    m_txtDec->setAccessibleName(QStringLiteral("CV Value Dec"));
    m_txtHex = new QLineEdit(m_valueEditor);
    m_txtHex->setObjectName(QStringLiteral("txtCVVal1"));
    m_txtHex->setAccessibleName(QStringLiteral("CV Value Hex"));
    m_txtHex->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), m_txtHex));
    m_txtHex->setMaximumWidth(40);
    SelectOnFocus::install(m_txtHex);
    g->addWidget(new QLabel(QStringLiteral("Dec"), m_valueEditor), 1, 0);
    g->addWidget(m_txtDec, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Hex"), m_valueEditor), 2, 0);
    g->addWidget(m_txtHex, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Bits"), m_valueEditor), 1, 2);
    for (int i = 0; i < 8; ++i) {
        auto *c = new QCheckBox(QString::number(i), m_valueEditor);
        c->setObjectName(QStringLiteral("chkCVVBit%1").arg(i));
        c->setAccessibleName(QStringLiteral("Bit %1").arg(i));
        m_bits[size_t(i)] = c;
        // Bits are laid out at column 10 - i, so bit 7 sits leftmost at column 3 and bit 0
        // rightmost at column 10.
        g->addWidget(c, 1, 10 - i);
        // Every user toggle rebuilds the value from all eight boxes; showBits blocks this signal
        // while it sets them.
        connect(c, &QCheckBox::toggled, this, [this] { bitClicked(); });
    }
    auto *ok = button("OK", "cmdCVValOK", "Store the value", m_valueEditor);
    m_cmdCVVQuit = button("Cancel", "cmdCVVQuit", "Leave the value as it was", m_valueEditor);
    g->addWidget(ok, 2, 7, 1, 2);
    g->addWidget(m_cmdCVVQuit, 2, 9, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { valueOk(); });
    connect(m_cmdCVVQuit, &QPushButton::clicked, this, [this] { valueCancel(); });
    connect(m_txtDec, &QLineEdit::textEdited, this, [this](const QString &t) { decEdited(t); });
    connect(m_txtHex, &QLineEdit::textEdited, this, [this](const QString &t) { hexEdited(t); });
    // The panel starts hidden; valueEditorOpen reads this visibility as the editor's open state.
    m_valueEditor->hide();
    return m_valueEditor;
}

bool frmConfigVars::valueEditorOpen() const
{
    // Visibility is judged relative to this window, so the editor counts as open even while the
    // window itself is hidden.
    return m_valueEditor && m_valueEditor->isVisibleTo(const_cast<frmConfigVars *>(this));
}

void frmConfigVars::openValueEditor(int k)
{
    // Any editor already open is closed first, which repaints its cell and returns focus before
    // the new cell is taken.
    closeValueEditor();
    if (k < 1 || k > 128)
        return;
    m_currK = k;
    m_currValue = CvGrids::value(m_s.EditItem, m_currGrid, k, m_host.showAcsyCVs());
    const int list = m_currDescList;
    // For description lists 12 to 17, 42 and 43, the number label is built from three parts that
    // splitQsi takes out of the catalogue value; other lists take it from the cell's tooltip text.
    const bool qsi = (list >= 12 && list <= 17) || list == 42 || list == 43;
    if (qsi) {
        const auto a = CvCatalogue::splitQsi(m_cat.cvValue(list, k));
        m_lblCVVNum->setText(QStringLiteral("%1.%2.%3").arg(a.targetCV).arg(a.cv49).arg(a.cv50));
    } else {
        const QString tip = CvGrids::tipText(m_cat, list, m_currGrid, k, m_s.bNMRAIndex());
        // The label takes the first word after the tooltip's first three characters.
        m_lblCVVNum->setText(tip.mid(3).section(u' ', 0, 0));
    }
    m_lblCVVDesc->setText(m_cat.cvName(list, k));
    {
        // The three views are filled from one value; for example, 10 shows as 010, 0A and bits 1
        // and 3 checked.
        const QSignalBlocker b1(m_txtDec), b2(m_txtHex);
        m_txtDec->setText(d3(m_currValue));
        m_txtHex->setText(QStringLiteral("%1").arg(m_currValue, 2, 16, QLatin1Char('0')).toUpper());
        showBits(m_currValue);
    }
    // The panel is shown before applyRules and paintCell so that both see the editor as open.
    m_valueEditor->show();
    applyRules();
    paintCell(k);
    m_txtDec->setFocus();
    // Selecting the whole text lets the first digit typed replace the old value.
    m_txtDec->selectAll();
}

void frmConfigVars::closeValueEditor()
{
    // Closing an editor that is already hidden does nothing, so openValueEditor can call this on
    // every open.
    if (!m_valueEditor || m_valueEditor->isHidden())
        return;
    // The keys go back to the grid the editor was opened from, on the cell it edited.
    const bool hadFocus = m_valueEditor->isAncestorOf(QApplication::focusWidget());
    m_valueEditor->hide();
    if (hadFocus && m_grid->isVisible())
        m_grid->setFocus(Qt::OtherFocusReason);
    // Rules and the cell's paint are redone after the hide, so they see the editor as closed.
    applyRules();
    if (m_currK >= 1 && m_currK <= 128)
        paintCell(m_currK);
    // The window gives back the room the panel took instead of leaving it blank under the grid.
    adjustSize();
}

void frmConfigVars::resetValueFields()
{
    // Called after a refused decimal entry: all three views go back to zero, and focus moves to
    // Cancel.
    const QSignalBlocker b1(m_txtDec), b2(m_txtHex);
    m_txtDec->setText(QStringLiteral("000"));
    m_txtHex->setText(QStringLiteral("00"));
    showBits(0);
    m_cmdCVVQuit->setFocus();
}

void frmConfigVars::decEdited(const QString &text)
{
    // An emptied field changes nothing, so the hex field and the bits keep the last value until a
    // digit is typed.
    if (text.isEmpty())
        return;
    // Only the last three digits are kept; typing 4 after 123 gives 1234, which becomes 234.
    const QString cut = text.right(3);
    if (cut != text) {
        const QSignalBlocker b(m_txtDec);
        m_txtDec->setText(cut);
    }
    const int v = cut.toInt();
    // A three-digit value above 255 (300, for example) is refused with a message, and every view
    // is reset to zero.
    if (v > 255) {
        entryError(QStringLiteral("CV Value must be between 0 and 255"), QStringLiteral("CV Value Error"));
        resetValueFields();
        return;
    }
    const QSignalBlocker b(m_txtHex);
    // For example, 200 shows as C8 in the hex field and as bits 3, 6 and 7.
    m_txtHex->setText(QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper());
    showBits(v);
}

void frmConfigVars::hexEdited(const QString &text)
{
    if (text.isEmpty())
        return;
    // The last two hex digits are kept in upper case; typing F after 0A gives 0AF, which becomes
    // AF, or 175 decimal. Two hex digits never exceed 255, so no range check is needed.
    const QString cut = text.right(2).toUpper();
    {
        const QSignalBlocker b(m_txtHex);
        m_txtHex->setText(cut);
    }
    const int v = cut.toInt(nullptr, 16);
    const QSignalBlocker b(m_txtDec);
    m_txtDec->setText(d3(v));
    showBits(v);
}

void frmConfigVars::showBits(int value)
{
    for (int i = 0; i < 8; ++i) {
        // Each box is blocked while it is set, so bitClicked is not run eight times with partial
        // values.
        const QSignalBlocker quiet(m_bits[size_t(i)]);
        m_bits[size_t(i)]->setChecked(value & (1 << i));
    }
}

void frmConfigVars::bitClicked()
{
    // For example, only bits 0 and 7 checked gives 129, shown as 129 and 81.
    int v = 0;
    for (int i = 0; i < 8; ++i)
        if (m_bits[size_t(i)]->isChecked())
            v |= 1 << i;
    const QSignalBlocker b1(m_txtDec), b2(m_txtHex);
    m_txtDec->setText(d3(v));
    m_txtHex->setText(QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper());
}

void frmConfigVars::valueOk()
{
    // A stray OK after the editor has closed stores nothing.
    if (!valueEditorOpen())
        return;
    // An empty decimal field reads as 0, and the clamp keeps the stored byte within 0 to 255.
    const int v = std::clamp(m_txtDec->text().toInt(), 0, 255);
    m_currValue = quint8(v);
    // The editor is closed before the store, and the item is redrawn only when setCV reports a
    // change.
    closeValueEditor();
    if (m_s.setCV(m_currGrid, m_currK, m_currValue, m_host.showAcsyCVs()))
        DisplayItemCfig();
}

void frmConfigVars::valueCancel() { closeValueEditor(); }

void frmConfigVars::selectFailedCVs()
{
    // Every CV whose read or write failed in the last run, on the base, extended and index grids.
    const int last = std::min(2 * int(m_s.EditItem.IndexPages()) + 3, CvGrids::SusiGrid - 1);
    for (int g = 0; g <= last; ++g)
        for (int k = 1; k <= 128; ++k) {
            // Either source may be absent: cellFailed is set only while a program dialog exists,
            // and m_verifyRun only once the verify panel is built.
            const bool failed = (cellFailed && cellFailed(g, k)) || (m_verifyRun && m_verifyRun->struck(g, k));
            if (failed && m_s.grids.isCvCell(g, k))
                m_s.grids.setColour(g, k, CvGrids::Selected);
        }
}
