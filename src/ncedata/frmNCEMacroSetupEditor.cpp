// The route macro window's mouse and keys: selecting macros and entries, the floating entry editor, the wheel.
#include "ncedata/frmNCEMacroSetup.h"

#include "platform/FileDialogs.h"
#include "core/MorvaneState.h"
#include "items/Windows1252.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/MacroRun.h"
#include "ncedata/frmNCEMacroRange.h"
#include "platform/EntryGuard.h"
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
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared by the address field's own check and by Accept: refused text is replaced by zeros of the
// field's width and this message is shown.
const QString kAccessoryRange = QStringLiteral("Accessory Address must be less than 2044");
const QString kLinkRange = QStringLiteral("Macro Address must be between 0 and 255");

} // namespace

// ---- mouse and keys ---------------------------------------------------------------------------------------

std::vector<int> frmNCEMacroSetup::selectedMacros() const
{
    // Scans the bitset from macro 0 upward, so the result is in ascending order and empty when
    // nothing is selected.
    std::vector<int> out;
    for (int r = 0; r < MacroState::Macros; ++r)
        if (m_selected.test(size_t(r)))
            out.push_back(r);
    return out;
}

// The floating editor is open exactly while its frame is visible; the key handlers test this to
// step aside while it is open.
bool frmNCEMacroSetup::editorOpen() const { return m_editor->isVisible(); }

// Column 1 is the description and columns 2 to 11 are entries 1 to 10 (entry = column − 1); a
// press on column 0 or 1 counts as entry 1.
void frmNCEMacroSetup::pressCell(int macroNo, int column, Qt::MouseButton buttonPressed, Qt::KeyboardModifiers mods)
{
    // The window's first display (set, selection, editor filled from entry 1) runs before the first cell is chosen:
    // run later it would fill an entry being edited with another macro's values, and Accept would write them there.
    LoadTimer_Timer();
    // Any editor still open is closed without its values being accepted.
    endMacroEntryEdit();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool right = buttonPressed == Qt::RightButton;
    if (!shift && !ctrl) {
        // One cell: the set follows the macro.
        clearSelectionMarks();
        // A plain press makes a one-macro selection, and the set choice follows the macro; m_init
        // is raised only around the programmatic check of the set's button.
        m.SelectedMacroSet = macro::setOf(macroNo);
        m_init = true;
        m_sets[m.SelectedMacroSet]->setChecked(true);
        m_init = false;
        applyTransferRule();
        const bool description = column == 1;
        int col = std::max(column, 2);
        m.SelectedMacro = macroNo;
        const MacroEntryBytes e = m.entry(macroNo, col - 1);
        // An empty entry is never selected past the filled ones. For example, with entries 1–3
        // filled, a press on column 9 (entry 8) searches back, finds last = 3, and selects entry 3
        // on a left press or entry 4, the first free one, on a right press. When nothing is
        // filled, entry 1 is selected.
        if (e.t == 0) {
            int last = 0;
            for (int k = col - 2; k >= 1 && last == 0; --k)
                if (m.entry(macroNo, k).t != 0)
                    last = k;
            col = last == 0 ? 2 : (right ? last + 2 : last + 1);
            // last is at most 9, so only a right press after a filled entry 9 reaches column 11.
            // The cap keeps the selection at entry 10.
            col = std::min(col, 11);
        }
        setBoldCell(macroNo, col - 1);
        m_anchorMacro = macroNo;
        m_grid->item(macroNo, 1)->setData(frmNCEMacroSetup::FramedRole, true);
        m.SelectedEntry = col - 1;
        m_macrAcsy->setText(description ? QStringLiteral("Desc") : QString::number(m.SelectedEntry));
        m_macrAddr->setText(macro::threeDigits(macroNo));
        fillEditorFromCell(macroNo, m.SelectedEntry);
        paintSelection(macroNo, true);
        m_desc->setText(m.MacroDescription[size_t(macroNo)].trimmed());
        button(QStringLiteral("cmdGotoLink"))->setEnabled(m.hasLink(macroNo));
        // A right press opens the editor. Focus goes to the description when the press was on
        // column 1, and to the address otherwise.
        if (right) {
            m_descFocus = description;
            openEditor(macroNo, m.SelectedEntry);
        }
        return;
    }
    // Ctrl toggles one macro in or out of the selection. The frame is taken off the bold macro
    // first and put back on whichever macro is bold afterwards.
    if (ctrl && !shift && !right) {
        m_grid->item(m_boldMacro, 1)->setData(frmNCEMacroSetup::FramedRole, false);
        if (m_selected.test(size_t(macroNo))) {
            paintSelection(macroNo, false);
            // When the bold macro is removed, bold moves to the lowest macro still selected at
            // entry 1. If none is left, it moves to macro 0.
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
        // The bold macro after the toggle becomes both the selected macro and the anchor for a
        // later Shift press.
        m_anchorMacro = m_boldMacro;
        m.SelectedMacro = m_boldMacro;
        m_grid->item(m_boldMacro, 1)->setData(frmNCEMacroSetup::FramedRole, true);
        m_macrAddr->setText(macro::threeDigits(m.SelectedMacro));
        button(QStringLiteral("cmdGotoLink"))->setEnabled(m.hasLink(m.SelectedMacro));
        return;
    }
    // Shift replaces the selection with the inclusive range between the anchor and the pressed
    // macro; anchor 10 and a press on 4 select 4–10. Right presses with Shift or Ctrl are ignored.
    if (shift && !right) {
        for (int r = 0; r < MacroState::Macros; ++r)
            paintSelection(r, false);
        const int lo = std::min(m_anchorMacro, macroNo), hi = std::max(m_anchorMacro, macroNo);
        for (int r = lo; r <= hi; ++r)
            paintSelection(r, true);
        // The grid scrolls back only when the pressed macro lies above the current top row.
        if (macroNo + 1 < topRow())
            setTopRow(macroNo);
        setBoldCell(m_boldMacro, m_boldEntry);
        button(QStringLiteral("cmdGotoLink"))->setEnabled(m.hasLink(m.SelectedMacro));
    }
}

void frmNCEMacroSetup::moveEditorTo(int macroNo, int entry)
{
    // The editor sits below and to the right of the cell. It flips to the left or above when it
    // would run past the window's edge, and it is never placed at a negative coordinate.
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
    // A link entry shows the link kind with the direction buttons disabled. An accessory shows the
    // second direction only when the low bit of u is clear on a non-empty entry, so an empty entry
    // starts on the first direction.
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
    // While the editor is open, the grid, the set frame and the command frame are disabled;
    // endMacroEntryEdit is the single place that enables them again.
    m_grid->setEnabled(false);
    m_setFrame->setEnabled(false);
    m_cmdFrame->setEnabled(false);
    moveEditorTo(macroNo, entry);
    m_editor->show();
    m_editor->raise();
    QLineEdit *focus = m_descFocus ? m_desc : m_setAddr;
    // The text is selected so the first key typed replaces it.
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
    // Only what the user typed or pasted is checked: a description the window put there is left as it is.
    EntryGuard *guard = EntryGuard::of(m_desc);
    // The description is cut to its first 24 characters, and the user is told so.
    if (guard->typed() && m_desc->text().size() > 24)
        guard->refuse(QStringLiteral("Macro Description is limited to 24 Characters"), m_desc->text().left(24));
}

void frmNCEMacroSetup::addressKeyUp()
{
    EntryGuard *guard = EntryGuard::of(m_setAddr);
    if (!guard->typed())
        return;
    // A link address has 3 digits and an accessory address 4. The range itself is checked on
    // Accept, so here the text is only held to its width and to digits.
    const int width = m_entryKind == 1 ? 3 : 4;
    QString text = m_setAddr->text();
    if (text.isEmpty()) {
        m_setAddr->setText(QString(width, u'0'));
        m_setAddr->selectAll();
        return;
    }
    // Typing at the end of a full field drops the leading digit: "0000" followed by 5 becomes
    // "00005" and then "0005". keepTyped records the cut text as the user's own.
    if (text.size() > width) {
        text = text.right(width);
        m_setAddr->setText(text);
        guard->keepTyped(text);
        m_setAddr->setCursorPosition(width);
    }
    bool ok = false;
    text.toInt(&ok);
    // Pasted text is held to the same rule as typed digits.
    if (!ok)
        guard->refuse(m_entryKind == 1 ? kLinkRange : kAccessoryRange, QString(width, u'0'));
}

void frmNCEMacroSetup::cmdAcceptEdit_Click()
{
    const bool link = m_entryKind == 1;
    const int width = link ? 3 : 4;
    QString text = m_setAddr->text();
    // An empty field is taken as zeros, and longer text keeps its rightmost digits, the same as
    // while typing.
    if (text.isEmpty())
        text = QString(width, u'0');
    text = text.right(width);
    m_setAddr->setText(text);
    bool ok = false;
    const int value = text.toInt(&ok);
    std::optional<MacroEntryBytes> bytes;
    // The encoders return no bytes for a value out of range. The first direction button passes
    // true for an accessory, and N checks it.
    if (ok)
        bytes = link ? macro::EncodeLink(value) : macro::EncodeAccessory(value, m_dir[0]->isChecked());
    const int macroNo = m.SelectedMacro;
    if (!bytes) {
        // The message follows once this handler has returned; the editor closes meanwhile.
        EntryGuard::of(m_setAddr)->refuse(link ? kLinkRange : kAccessoryRange, QString(width, u'0'));
        m_entryError = true;
    } else if (!(*bytes == m.entry(macroNo, m.SelectedEntry))) {
        m.setEntry(macroNo, m.SelectedEntry, *bytes);
        markEdited(macroNo);
    }
    descriptionCheck();
    const QString code = m_colour->currentData().toString();
    // The description is compared with the stored text trimmed, as it was shown, so surrounding
    // spaces alone do not count as an edit.
    if (m_desc->text() != m.MacroDescription[size_t(macroNo)].trimmed() || code != m.MacroColour[size_t(macroNo)]) {
        m.MacroDescription[size_t(macroNo)] = m_desc->text();
        m.MacroColour[size_t(macroNo)] = code;
        markEdited(macroNo);
    }
    DisplayMacroData();
    // Auto-advance stops on an empty entry or on the last entry, since there is nothing further to
    // fill.
    if ((bytes && macro::isEmpty(bytes->t, bytes->u)) || m.SelectedEntry == MacroState::Entries)
        m_autoAdvance = false;
    // On closing, an entry left empty moves the selection back to the last filled entry before it,
    // or to entry 1 when none is filled.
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
    // The next entry opens with the address focused, so N or R can be typed again entry after
    // entry.
    m.SelectedEntry += 1;
    setBoldCell(macroNo, m.SelectedEntry);
    m_macrAcsy->setText(QString::number(m.SelectedEntry));
    fillEditorFromCell(macroNo, m.SelectedEntry);
    m_descFocus = false;
    openEditor(macroNo, m.SelectedEntry);
}

void frmNCEMacroSetup::cmdQuitEdit_Click()
{
    // Quitting on an empty entry steps the selection back one entry, never below entry 1; the
    // typed values are dropped.
    if (macro::isEmpty(m.entry(m.SelectedMacro, m.SelectedEntry).t, m.entry(m.SelectedMacro, m.SelectedEntry).u))
        m.SelectedEntry = std::max(1, m.SelectedEntry - 1);
    HighlightSelectedMacro();
    m_setAddr->setText(m_entryKind == 1 ? QStringLiteral("000") : QStringLiteral("0000"));
    endMacroEntryEdit();
    m_grid->setFocus();
}

void frmNCEMacroSetup::homeEnd(int entry)
{
    // Home selects entry 1 and End entry 10; a key that would not move the selection does nothing.
    if (m.SelectedEntry == entry)
        return;
    m.SelectedEntry = entry;
    m_macrAcsy->setText(QString::number(entry));
    setBoldCell(m.SelectedMacro, entry);
    fillEditorFromCell(m.SelectedMacro, entry);
}

bool frmNCEMacroSetup::handleKey(QKeyEvent *k)
{
    // Pause is the emergency stop. It is taken even while the editor is open and even when no stop
    // service is set.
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
        // Page keys move the top row by 24, kept between 1 and 232.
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
    // A Ctrl shortcut acts only when its button is enabled, but it is consumed either way. Ctrl+X
    // copies then clears, and only when both buttons are enabled.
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

// The grid's own keys: an arrow selects the neighbouring cell's macro and entry as a left click on it does, so that
// Run, Copy and Clear act on the macro the cell is in; Return, Enter, F2, Space and the Menu key open the entry
// editor on the selected cell as a right click does.
bool frmNCEMacroSetup::gridKey(QKeyEvent *k)
{
    // Any modifier other than the keypad's leaves the key to handleKey and the grid.
    if (m_editor->isVisible() || (k->modifiers() & ~(Qt::KeypadModifier)))
        return false;
    const QModelIndex at = m_grid->currentIndex();
    const int macroNo = m.SelectedMacro;
    // The grid's current cell is used only when it lies on the selected macro outside column 0.
    // Otherwise the selected entry's column is used.
    const int column = at.isValid() && at.row() == macroNo && at.column() >= 1 ? at.column() : m.SelectedEntry + 1;
    int toMacro = macroNo, toColumn = column;
    Qt::MouseButton button = Qt::LeftButton;
    switch (k->key()) {
    case Qt::Key_Up:
        toMacro = std::max(0, macroNo - 1);
        break;
    case Qt::Key_Down:
        toMacro = std::min(MacroState::Macros - 1, macroNo + 1);
        break;
    case Qt::Key_Left:
        // Left stops at the description column and Right at entry 10's column.
        toColumn = std::max(1, column - 1);
        break;
    case Qt::Key_Right:
        toColumn = std::min(11, column + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
    case Qt::Key_Space:
    case Qt::Key_Menu:
        button = Qt::RightButton;
        break;
    default:
        return false;
    }
    // The move goes through a plain press, so it resets the selection to one macro and cannot pass
    // the first empty entry. For example, with entries 1–2 filled, Right from entry 2 asks for
    // entry 3 and is sent back to entry 2.
    pressCell(toMacro, toColumn, button, Qt::NoModifier);
    if (button == Qt::LeftButton) {
        // The current cell follows the entry the press actually selected, which may differ from
        // the one asked for.
        const QModelIndex cell = m_grid->model()->index(toMacro, toColumn == 1 ? 1 : m.SelectedEntry + 1);
        m_grid->setCurrentIndex(cell);
        m_grid->scrollTo(cell);
    }
    return true;
}

bool frmNCEMacroSetup::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's arrows and editor keys come first; a key gridKey leaves goes on to the window's
    // keys below.
    if (event->type() == QEvent::KeyPress && watched == m_grid && gridKey(static_cast<QKeyEvent *>(event)))
        return true;
    // A key the focused control leaves is offered to each of its parents in turn: the window's keys act where the
    // key first arrives (the focus widget, or the window when nothing has the focus), once.
    if (event->type() == QEvent::KeyPress && watched == (focusWidget() ? focusWidget() : this)) {
        // For any other receiver the result is ignored and the event continues to the checks
        // below.
        const bool used = handleKey(static_cast<QKeyEvent *>(event));
        // The grid's own Home, End and page keys would move its current cell: the window's meaning replaces them.
        if (watched == m_grid)
            return used;
    }
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *e = static_cast<QMouseEvent *>(event);
            const QModelIndex idx = m_grid->indexAt(e->position().toPoint());
            if (idx.isValid() && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)) {
                // Every press on the viewport is consumed, so the grid's own selection never runs,
                // and only left or right presses on a cell act.
                pressCell(idx.row(), idx.column(), e->button(), e->modifiers());
                // The grid's keys go on from the cell the click chose.
                if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && !m_editor->isVisible())
                    m_grid->setCurrentIndex(
                        m_grid->model()->index(idx.row(), idx.column() == 1 ? 1 : m.SelectedEntry + 1));
            }
            return true;
        }
        case QEvent::MouseMove: {
            const QModelIndex idx = m_grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            // The tooltip names the right-click action of the column under the mouse. The move is
            // not consumed.
            m_grid->setToolTip(QStringLiteral("Left-click to Select Macro ") +
                               (idx.column() == 1 ? QStringLiteral("or Right-click to Edit Macro Description")
                                                  : QStringLiteral("or Right-click to Edit Address / Link Entry")));
            return false;
        }
        case QEvent::Wheel: {
            auto *w = static_cast<QWheelEvent *>(event);
            const bool shiftOnly = w->modifiers() == Qt::ShiftModifier;
            // A purely horizontal turn counts as well.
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
    if (watched == m_setAddr) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            // handleKey has already run the stop for Pause; the key is swallowed here so the field
            // does not receive it.
            if (k->key() == Qt::Key_Pause)
                return true;
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                cmdAcceptEdit_Click();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                cmdQuitEdit_Click();
                return true;
            }
            // A key with Ctrl or Alt is a command (select all, paste, undo) and passes.
            if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                return false;
            const QString t = k->text().toUpper();
            // N or R sets the direction and accepts with auto-advance. On a link entry they are
            // swallowed without effect.
            if (t == QLatin1String("N") || t == QLatin1String("R")) {
                if (m_entryKind == 0) {
                    m_dir[t == QLatin1String("N") ? 0 : 1]->setChecked(true);
                    m_autoAdvance = true;
                    cmdAcceptEdit_Click();
                }
                return true;
            }
            // Other printable non-digits never reach the field; keys without text, such as
            // Backspace and the arrows, pass.
            if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit())
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            addressKeyUp();
        } else if (event->type() == QEvent::FocusIn) {
            // Clicking or tabbing into the address makes the next opening of the editor focus the
            // address.
            m_descFocus = false;
        }
        return false;
    }
    if (watched == m_desc) {
        // The length check also runs when focus leaves, which catches text pasted with the mouse.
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
