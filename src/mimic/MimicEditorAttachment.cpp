#include "mimic/MimicEditorAttachment.h"

#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "mimic/MimicAttachment.h"
#include "mimic/frmMimic.h"
#include "mimic/frmMimicEditPanel.h"
#include "mimic/frmMimicSelectOp.h"
#include "mimic/frmMimicSetBlock.h"
#include "platform/EntryGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

using namespace MimicPress;

MimicEditorAttachment::MimicEditorAttachment(MainWindowHost &window, MorvaneState &state, MimicAttachment &mimic)
    : m_window(window), m_state(state), m_mimic(mimic), m_ops(mimic.panel(), m_editor)
{
}

MimicEditorAttachment::~MimicEditorAttachment()
{
    for (auto &win : m_windows)
        if (win->w) {
            win->w->setMouseHandlers({}, {});
            win->w->setCellPressHandler({});
            win->w->setFocusLostHandler({});
        }
}

void MimicEditorAttachment::bindLink(LinkAttach &link) { m_link = &link; }

MimicEditorAttachment::Window *MimicEditorAttachment::find(const frmMimic &w)
{
    for (auto &win : m_windows)
        if (win->w == &w)
            return win.get();
    return nullptr;
}

const MimicEditorAttachment::Window *MimicEditorAttachment::find(const frmMimic &w) const
{
    for (const auto &win : m_windows)
        if (win->w == &w)
            return win.get();
    return nullptr;
}

void MimicEditorAttachment::attachWindows(int firstNew)
{
    m_windows.clear();
    for (frmMimic *w : m_mimic.windows()) {
        auto win = std::make_unique<Window>();
        win->w = w;
        for (int i = 0; i < 4; ++i) {
            auto *b = new QWidget(w);
            b->setObjectName(QStringLiteral("pbxSelect%1").arg(i));
            b->setAutoFillBackground(true);
            QPalette pal = b->palette();
            pal.setColor(QPalette::Window, QColor(0, 255, 255));
            b->setPalette(pal);
            b->hide();
            win->bars[size_t(i)] = b;
        }
        w->setMouseHandlers(
            [this](frmMimic &f, QMouseEvent *e) {
                fxgDiags_MouseDown(f, e->buttons() | e->button(), e->modifiers(), f.toTwips(e->position()));
            },
            [this](frmMimic &f, QMouseEvent *e) { fxgDiags_MouseUp(f, e->button()); });
        // A press by the keys is a press and release in the middle of the current cell.
        w->setCellPressHandler([this](frmMimic &f, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
            const QPointF middle((f.LastCol + 0.5) * CellTwipsX, (f.LastRow + 0.5) * CellTwipsY);
            fxgDiags_MouseDown(f, button, modifiers, middle);
            fxgDiags_MouseUp(f, button);
        });
        // Block numbers shown by Check Block Identity go when the window loses the focus.
        w->setFocusLostHandler([this](frmMimic &f) {
            if (Window *shown = find(f); shown && shown->bShowBlockID)
                cmdQuitSelOp_Click(*shown);
        });
        // A new diagram's history starts with the diagram as it was loaded.
        if (const clsMimic *m = m_mimic.mimicState().diagram(w->iMimicNo()); m && w->iMimicNo() >= firstNew)
            m_editor.undo.reset(w->iMimicNo(), *m);
        m_windows.push_back(std::move(win));
    }
}

// ---- The dispatcher ---------------------------------------------------------------------------------------------

void MimicEditorAttachment::fxgDiags_MouseDown(frmMimic &w, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers,
                                               QPointF twips)
{
    Window *win = find(w);
    if (!win)
        return;
    Press press;
    press.left = buttons & Qt::LeftButton;
    press.right = buttons & Qt::RightButton;
    press.shift = modifiers & Qt::ShiftModifier;
    press.ctrl = modifiers & Qt::ControlModifier;

    win->anchor.press(press.shift, w.LastCol, w.LastRow);
    const int c = CellColFromX(twips.x()), r = CellRowFromY(twips.y());
    w.LastCol = c;
    w.LastRow = r;
    for (auto &other : m_windows)
        closePanels(*other);
    w.setHelpTopic(frmMimic::HelpDiagram);
    if (press.left && win->bEditPress)
        return;

    const MimicState &ms = m_mimic.mimicState();
    const Modes modes{ms.bFindRouteMode, ms.bEditMimicMode, ms.bOneClickMode};
    const Action action = decide(press, modes);
    const Refusal why = refusal(action, m_state.link().bSystemFound, m_state.iCfgVarsLoaded);
    if (why != Refusal::None) {
        refuse(w, why);
        return;
    }
    switch (action) {
    case Action::Selection:
        openSelection(*win, c, r);
        break;
    case Action::RoutePanel:
        openRoute(*win, c, r);
        break;
    case Action::EditPanel:
        openEdit(*win, c, r);
        break;
    case Action::OneClick:
        m_mimic.operate(w);
        break;
    case Action::None:
        break;
    }
}

void MimicEditorAttachment::fxgDiags_MouseUp(frmMimic &w, Qt::MouseButton button)
{
    Window *win = find(w);
    if (!win)
        return;
    if (button == Qt::RightButton || (button == Qt::LeftButton && m_mimic.mimicState().bEditMimicMode))
        win->bEditPress = false;
}

void MimicEditorAttachment::refuse(frmMimic &w, Refusal why)
{
    QPointer<frmMimic> guard(&w);
    auto show = [this, guard, why] {
        if (guard)
            guard->MimicMsgBox(refusalText(why), Msg::Exclamation, refusalTitle());
    };
    // While a station is found the message waits for the link to be ours, and gives it back once read.
    if (why == Refusal::Connected && m_link) {
        LinkController &link = m_link->session().link();
        QPointer<LinkAttach> attach = m_link;
        link.requestExclusiveAccess([show, attach](bool granted) {
            show();
            if (granted && attach)
                attach->session().link().releaseExclusiveAccess();
        });
        return;
    }
    show();
}

void MimicEditorAttachment::closePanels(Window &win)
{
    if (!win.w)
        return;
    for (QWidget *p : {static_cast<QWidget *>(win.edit.data()), static_cast<QWidget *>(win.selectOp.data()),
                       static_cast<QWidget *>(win.setBlock.data())})
        if (p)
            p->hide();
    win.cell.reset();
    hideBars(win);
    if (win.bShowBlockID)
        cmdQuitSelOp_Click(win);
    if (m_route.close)
        m_route.close(*win.w);
}

void MimicEditorAttachment::hideBars(Window &win)
{
    for (auto &b : win.bars)
        if (b)
            b->hide();
}

void MimicEditorAttachment::showBars(Window &win, const QRect &cells)
{
    const QSize cell = win.w->cellSize();
    const int thick = qMax(2, cell.height() * BarTwips / CellTwipsY);
    const auto rects = frame(cells.left(), cells.top(), cells.right(), cells.bottom(), cell, thick);
    for (int i = 0; i < 4; ++i)
        if (QWidget *b = win.bars[size_t(i)]) {
            b->setGeometry(rects[size_t(i)]);
            b->show();
            b->raise();
        }
}

bool MimicEditorAttachment::selectionBarsVisible(const frmMimic &w) const
{
    const Window *win = find(w);
    return win && win->bars[0] && win->bars[0]->isVisible();
}

QRect MimicEditorAttachment::bar(const frmMimic &w, int i) const
{
    const Window *win = find(w);
    return win && win->bars[size_t(i & 3)] ? win->bars[size_t(i & 3)]->geometry() : QRect();
}

int MimicEditorAttachment::corner(const frmMimic &w, Panel panel) const
{
    const Window *win = find(w);
    if (!win)
        return 0;
    switch (panel) {
    case Panel::SelectOp:
        return win->byCornSelOp;
    case Panel::Route:
        return win->byCornRoute;
    case Panel::Edit:
        return win->byCornEdit;
    case Panel::Block:
        return win->byCornBlock;
    }
    return 0;
}

// ---- The branches -------------------------------------------------------------------------------------------------

void MimicEditorAttachment::makePanels(Window &win)
{
    if (win.edit)
        return;
    frmMimic *w = win.w;
    Window *wp = &win;
    win.edit = new frmMimicEditPanel(w);
    win.selectOp = new frmMimicSelectOp(w);
    win.setBlock = new frmMimicSetBlock(w);
    frmMimicEditPanel *e = win.edit;
    // The number boxes check only what the user typed, and a refusal's message shows once the key or leave handler
    // has returned, over the mimic window.
    const EntryGuard::Show show = [w = QPointer<frmMimic>(w)](const QString &text, const QString &title) {
        if (w)
            w->MimicMsgBox(text, Msg::Exclamation, title);
    };
    for (QLineEdit *box : {e->txtTurnAddr, e->txtBlockNum, win.setBlock->txtAddBlkNmbr})
        new EntryGuard(box, show);
    auto withCell = [this, wp](auto &&f) {
        return [this, wp, f](auto &&...args) {
            if (!wp->cell)
                return;
            f(*wp->cell, args...);
            showCell(*wp);
        };
    };
    connect(e, &frmMimicEditPanel::picked, this, withCell([this, wp](MimicCellEdit &cell, int entry) {
                const std::optional<EditMessage> refused = cell.pick(entry);
                if (refused) {
                    cell.f.entry = 1;
                    showCell(*wp);
                    message(*wp, refused);
                    wp->edit->cmdQuitEdit->setFocus();
                }
            }));
    connect(e, &frmMimicEditPanel::showBlkClicked, this,
            withCell([](MimicCellEdit &cell, bool on) { cell.setShowBlk(on); }));
    connect(e, &frmMimicEditPanel::boldClicked, this, withCell([](MimicCellEdit &cell, bool on) { cell.setBold(on); }));
    connect(e, &frmMimicEditPanel::openPathClicked, this,
            withCell([](MimicCellEdit &cell, bool on) { cell.setOpenPath(on); }));
    connect(e, &frmMimicEditPanel::linkChosen, this, withCell([](MimicCellEdit &cell, int i) { cell.chooseLink(i); }));
    connect(e, &frmMimicEditPanel::textEdited, this,
            withCell([this, wp](MimicCellEdit &cell, MimicCellEdit::Text box, const QString &text) {
                const auto limited = cell.textChanged(box, text);
                if (limited) {
                    showCell(*wp);
                    message(*wp, limited);
                }
            }));
    connect(e, &frmMimicEditPanel::textLeft, this,
            withCell([](MimicCellEdit &cell, MimicCellEdit::Text box) { cell.validateText(box); }));
    // A number box's check: a refusal resets the box through its guard, a text the check rewrote (only its last
    // four digits) still counts as typed.
    auto checked = [this, wp](QLineEdit *box, const std::optional<EditMessage> &m, bool leaving) {
        showCell(*wp);
        EntryGuard *guard = EntryGuard::of(box);
        if (m)
            guard->refuse(m->text, box->text(), m->title);
        else if (!leaving)
            guard->keepTyped(box->text());
    };
    connect(e, &frmMimicEditPanel::turnAddrEdited, this,
            withCell([checked, wp](MimicCellEdit &cell, const QString &text) {
                checked(wp->edit->txtTurnAddr, cell.turnAddrTyped(text), false);
            }));
    connect(e, &frmMimicEditPanel::turnAddrLeft, this, withCell([checked, wp](MimicCellEdit &cell) {
                if (EntryGuard::of(wp->edit->txtTurnAddr)->typed())
                    checked(wp->edit->txtTurnAddr, cell.validateTurnAddr(), true);
            }));
    connect(e, &frmMimicEditPanel::blockNumEdited, this,
            withCell([checked, wp](MimicCellEdit &cell, const QString &text) {
                checked(wp->edit->txtBlockNum, cell.blockNumTyped(text), false);
            }));
    connect(e, &frmMimicEditPanel::blockNumLeft, this, withCell([checked, wp](MimicCellEdit &cell) {
                if (EntryGuard::of(wp->edit->txtBlockNum)->typed())
                    checked(wp->edit->txtBlockNum, cell.validateBlockNum(), true);
            }));
    connect(e, &frmMimicEditPanel::gridlinesClicked, this, [this, wp](bool on) { chkGridlines_Click(*wp, on); });
    connect(e->cmdAcceptEdit, &QPushButton::clicked, this, [this, wp] { cmdAcceptEdit_Click(*wp); });
    connect(e->cmdQuitEdit, &QPushButton::clicked, this, [this, wp] { closeEdit(*wp); });
    connect(e->cmdCopyCell, &QPushButton::clicked, this, [this, wp] {
        if (!wp->cell)
            return;
        m_ops.copyCell(*wp->cell);
        wp->edit->setClipboard(true, false);
        hideBars(*wp);
    });
    connect(e->cmdCutCell, &QPushButton::clicked, this, [this, wp] { cmdCutCell_Click(*wp); });
    connect(e->cmdPasteBuff, &QPushButton::clicked, this, [this, wp] { cmdPasteBuff_Click(*wp); });
    connect(e->cmdClearBuff, &QPushButton::clicked, this, [this, wp] { cmdClearBuff_Click(*wp); });
    connect(e->cmdMimicUndo, &QPushButton::clicked, this, [this, wp] { cmdMimicUndo_Click(*wp); });
    connect(e->cmdMimicRedo, &QPushButton::clicked, this, [this, wp] { cmdMimicRedo_Click(*wp); });
    connect(e->cmdRefreshAll, &QPushButton::clicked, this, [this, wp] {
        m_mimic.panel().MimicRefresh();
        closeEdit(*wp);
    });
    connect(e->cmdSaveMimics, &QPushButton::clicked, this, [this, wp] {
        for (auto &other : m_windows)
            closePanels(*other);
        m_mimic.cmdSaveMimics_Click();
        if (wp->w && wp->edit)
            wp->edit->setGridlines(wp->w->gridLines());
    });
    connect(e->cmdDelete, &QPushButton::clicked, this, [this, wp] {
        closeEdit(*wp);
        if (wp->w)
            m_mimic.cmdDelete_Click(*wp->w);
    });
    connect(e->cmdShowPrint, &QPushButton::clicked, this, [this, wp] {
        closePanels(*wp);
        if (wp->w)
            wp->w->showPrintOptions();
    });

    frmMimicSelectOp *so = win.selectOp;
    connect(so->cmdCopySeln, &QPushButton::clicked, this, [this, wp] {
        m_ops.copySelection(wp->w->iMimicNo());
        closeSelection(*wp);
    });
    connect(so->cmdCutSeln, &QPushButton::clicked, this, [this, wp] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_ops.cutSelection(wp->w->iMimicNo());
        QApplication::restoreOverrideCursor();
        closeSelection(*wp);
    });
    connect(so->cmdAddBlock, &QPushButton::clicked, this, [this, wp] { cmdAddBlock_Click(*wp); });
    connect(so->cmdShowBlock, &QPushButton::clicked, this, [this, wp] { cmdShowBlock_Click(*wp); });
    connect(so->cmdQuitSelOp, &QPushButton::clicked, this, [this, wp] { cmdQuitSelOp_Click(*wp); });

    frmMimicSetBlock *sb = win.setBlock;
    connect(sb->txtAddBlkNmbr, &QLineEdit::textEdited, this,
            [this, wp](const QString &t) { blockNumberTyped(*wp, t, false); });
    connect(sb->txtAddBlkNmbr, &QLineEdit::editingFinished, this, [this, wp] {
        if (EntryGuard::of(wp->setBlock->txtAddBlkNmbr)->typed())
            blockNumberTyped(*wp, wp->setBlock->txtAddBlkNmbr->text(), true);
    });
    connect(sb->txtAddBlkName, &QLineEdit::textEdited, this, [this, wp](const QString &t) { blockNameTyped(*wp, t); });
    connect(sb->cmdBlkAccept, &QPushButton::clicked, this, [this, wp] { cmdBlkAccept_Click(*wp); });
    connect(sb->cmdBlkQuit, &QPushButton::clicked, this, [this, wp] {
        hideBars(*wp);
        wp->setBlock->hide();
    });
}

void MimicEditorAttachment::message(Window &win, const std::optional<EditMessage> &m)
{
    if (m && win.w)
        win.w->MimicMsgBox(m->text, Msg::Exclamation, m->title);
}

void MimicEditorAttachment::placePanel(Window &win, MimicCornerPanel &panel, Panel which, int c, int r,
                                       int &cornerIndex)
{
    panel.adjustSize();
    const Placement p = place(c, r, panel.size(), win.w->cellSize(), colLimit(which), rowLimit(which), 1);
    cornerIndex = p.corner;
    // A window made smaller than its design keeps the panel inside.
    const QPoint at(qBound(0, p.topLeft.x(), qMax(0, win.w->width() - panel.width())),
                    qBound(0, p.topLeft.y(), qMax(0, win.w->height() - panel.height())));
    panel.move(at);
    panel.showCorner(cornerIndex);
    panel.show();
    panel.raise();
    panel.setFocus();
}

void MimicEditorAttachment::openSelection(Window &win, int c, int r)
{
    makePanels(win);
    win.w->setHelpTopic(frmMimic::HelpPanels);
    win.byCornSelOp = 0;
    win.byCornBlock = 0;
    m_editor.setSelection(c, r, win.anchor.col, win.anchor.row);
    showBars(win, m_editor.selection());
    placePanel(win, *win.selectOp, Panel::SelectOp, c, r, win.byCornSelOp);
}

void MimicEditorAttachment::closeSelection(Window &win)
{
    hideBars(win);
    if (win.selectOp)
        win.selectOp->hide();
}

void MimicEditorAttachment::cmdQuitSelOp_Click(Window &win)
{
    closeSelection(win);
    if (win.bShowBlockID) {
        win.bShowBlockID = false;
        if (win.w)
            win.w->setBlockNumberCells(QRect());
    }
    if (win.selectOp)
        win.selectOp->cmdAddBlock->setEnabled(true);
}

void MimicEditorAttachment::cmdShowBlock_Click(Window &win)
{
    win.selectOp->cmdAddBlock->setEnabled(false);
    win.bShowBlockID = true;
    win.w->setBlockNumberCells(m_editor.selection());
    win.selectOp->cmdAddBlock->setEnabled(true);
}

void MimicEditorAttachment::cmdAddBlock_Click(Window &win)
{
    win.selectOp->hide();
    win.setBlock->txtAddBlkNmbr->setText(QStringLiteral("0000"));
    win.setBlock->txtAddBlkName->clear();
    win.setBlock->txtAddBlkName->setEnabled(true);
    win.setBlock->cmdBlkAccept->setEnabled(true);
    placePanel(win, *win.setBlock, Panel::Block, win.w->LastCol, win.w->LastRow, win.byCornBlock);
    win.setBlock->txtAddBlkNmbr->setFocus();
    win.setBlock->txtAddBlkNmbr->selectAll();
}

void MimicEditorAttachment::blockNumberTyped(Window &win, const QString &typed, bool leaving)
{
    frmMimicSetBlock &p = *win.setBlock;
    EntryGuard *guard = EntryGuard::of(p.txtAddBlkNmbr);
    const QString text = typed.right(4);
    bool ok = true;
    const int b = text.isEmpty() ? 0 : text.toInt(&ok);
    if (!ok || b < 0 || b >= 2048) {
        if (!ok || b < 0)
            p.txtAddBlkName->clear();
        guard->refuse(QStringLiteral(" Block Number must be between 0001 and 2047    "), QStringLiteral("0000"));
        return;
    }
    if (leaving) {
        p.txtAddBlkNmbr->setText(QStringLiteral("%1").arg(b, 4, 10, QLatin1Char('0')));
    } else if (text != typed) {
        p.txtAddBlkNmbr->setText(text);
        guard->keepTyped(text);
    }
    p.txtAddBlkName->setEnabled(true);
    p.cmdBlkAccept->setEnabled(true);
    p.txtAddBlkName->setText(b == 0 ? QString() : m_state.blocks().BlockNames[size_t(b)]);
}

void MimicEditorAttachment::blockNameTyped(Window &win, const QString &text)
{
    if (text.size() <= MimicCellEdit::BlockNameLimit)
        return;
    win.setBlock->txtAddBlkName->setText(text.left(MimicCellEdit::BlockNameLimit));
    win.w->MimicMsgBox(QStringLiteral("Block Names are limited to 24 Characters"), Msg::Exclamation,
                       QStringLiteral("Entry Value Error"));
}

void MimicEditorAttachment::cmdBlkAccept_Click(Window &win)
{
    frmMimicSetBlock &p = *win.setBlock;
    // A number typed and not left yet (the button pressed without taking the focus) is checked as leaving it would.
    if (EntryGuard::of(p.txtAddBlkNmbr)->typed())
        blockNumberTyped(win, p.txtAddBlkNmbr->text(), true);
    if (EntryGuard::of(p.txtAddBlkNmbr)->refusing())
        return;
    const int b = p.txtAddBlkNmbr->text().toInt();
    if (b < 0 || b >= 2048)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_ops.setBlockIdentity(win.w->iMimicNo(), b, p.txtAddBlkName->text());
    QApplication::restoreOverrideCursor();
    win.bShowBlockID = false;
    win.w->setBlockNumberCells(QRect());
    p.hide();
    // The selection stays open for further operations.
    win.selectOp->show();
    win.selectOp->raise();
    win.selectOp->setFocus();
}

void MimicEditorAttachment::openRoute(Window &win, int c, int r)
{
    win.w->setHelpTopic(frmMimic::HelpRoute);
    win.byCornRoute = 0;
    const clsMimic *m = m_mimic.mimicState().diagram(win.w->iMimicNo());
    const RouteOffer offer = m ? routeOffer(m->CellElement(c, r), m->CellText(c, r)) : RouteOffer{};
    if (!m_route.open)
        return;
    m_editor.sSelCellText = offer.sSelCellText;
    m_route.open(*win.w, c, r, offer);
}

void MimicEditorAttachment::openEdit(Window &win, int c, int r)
{
    const clsMimic *m = m_mimic.mimicState().diagram(win.w->iMimicNo());
    if (!m)
        return;
    makePanels(win);
    win.bEditPress = true;
    win.byCornEdit = 0;
    win.cell.emplace(*m, c, r, m_mimic.mimicState(), m_state);
    const int n = win.w->iMimicNo();
    win.edit->setGridlines(m->Options == 128);
    win.edit->setUndoRedo(m_editor.undo.canUndo(n), m_editor.undo.canRedo(n));
    const MimicClipboard &clip = m_editor.clipboard;
    if (clip.bCopyIsSelection) {
        const QRect target = clip.pasteTarget(c, r);
        m_editor.iPasteLeft = target.left();
        m_editor.iPasteRight = target.right();
        m_editor.iPasteTop = target.top();
        m_editor.iPasteBottom = target.bottom();
        showBars(win, target);
    }
    win.edit->setClipboard(clip.bCopyIsCell || clip.bCopyIsSelection, clip.bCopyIsSelection);
    showCell(win);
    placePanel(win, *win.edit, Panel::Edit, c, r, win.byCornEdit);
}

void MimicEditorAttachment::showCell(Window &win)
{
    if (win.cell && win.edit)
        win.edit->show(win.cell->f);
}

void MimicEditorAttachment::closeEdit(Window &win)
{
    if (win.edit)
        win.edit->hide();
    hideBars(win);
    win.cell.reset();
    if (win.w)
        win.w->setFocus();
}

void MimicEditorAttachment::afterEdit(Window &win, const MimicEditor::AcceptResult &result)
{
    message(win, result.message);
    closeEdit(win);
    // A new title reaches the window's caption and its Display Mimic entry.
    if (win.w)
        win.w->refreshCaption();
    m_mimic.applyMenuState();
}

void MimicEditorAttachment::cmdAcceptEdit_Click(Window &win)
{
    if (!win.cell)
        return;
    MimicCellEdit &cell = *win.cell;
    // A box typed in and not left yet (the button pressed without taking the focus) is checked as leaving it would.
    if (EntryGuard::of(win.edit->txtTurnAddr)->typed())
        emit win.edit->turnAddrLeft();
    if (EntryGuard::of(win.edit->txtBlockNum)->typed())
        emit win.edit->blockNumLeft();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const MimicEditor::AcceptResult result = m_ops.acceptEdit(win.w->iMimicNo(), cell);
    QApplication::restoreOverrideCursor();
    afterEdit(win, result);
}

void MimicEditorAttachment::cmdCutCell_Click(Window &win)
{
    if (!win.cell)
        return;
    const MimicEditor::AcceptResult result = m_ops.cutCell(win.w->iMimicNo(), *win.cell);
    afterEdit(win, result);
}

void MimicEditorAttachment::cmdPasteBuff_Click(Window &win)
{
    if (!win.cell)
        return;
    const int n = win.w->iMimicNo();
    if (m_editor.clipboard.bCopyIsCell) {
        afterEdit(win, m_ops.pasteCell(n, *win.cell));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_ops.pasteSelection(n, m_editor.iPasteLeft, m_editor.iPasteTop);
    QApplication::restoreOverrideCursor();
    afterEdit(win, {});
}

void MimicEditorAttachment::cmdClearBuff_Click(Window &win)
{
    m_ops.emptyClipboard();
    if (win.edit)
        win.edit->setClipboard(false, false);
    closeEdit(win);
}

void MimicEditorAttachment::cmdMimicUndo_Click(Window &win)
{
    const int n = win.w->iMimicNo();
    if (!m_ops.undo(n)) {
        win.edit->cmdMimicUndo->setEnabled(false);
        win.w->MimicMsgBox(QStringLiteral("Cannot Undo Further !"), Msg::Exclamation,
                           QStringLiteral("Undo Limit Reached"));
        return;
    }
    afterEdit(win, {});
}

void MimicEditorAttachment::cmdMimicRedo_Click(Window &win)
{
    const int n = win.w->iMimicNo();
    if (!m_ops.redo(n)) {
        win.edit->cmdMimicRedo->setEnabled(false);
        win.w->MimicMsgBox(QStringLiteral("Cannot Redo Further !"), Msg::Exclamation,
                           QStringLiteral("Redo Limit Reached"));
        return;
    }
    afterEdit(win, {});
}

void MimicEditorAttachment::chkGridlines_Click(Window &win, bool on)
{
    const int n = win.w->iMimicNo();
    const clsMimic *m = m_mimic.mimicState().diagram(n);
    if (!m)
        return;
    clsMimic shown = *m;
    shown.Options = on ? 128 : 0;
    m_mimic.panel().commitEdit(n, shown);
    win.w->setGridLines(on);
    if (win.cell)
        win.cell->bEditChanged = true;
    if (!m_state.link().bSystemFound)
        m_state.mimicOwned().bMimicSetChanged = true;
}

frmMimicEditPanel *MimicEditorAttachment::editPanel(const frmMimic &w) const
{
    const Window *win = find(w);
    return win ? win->edit.data() : nullptr;
}

frmMimicSelectOp *MimicEditorAttachment::selectOpPanel(const frmMimic &w) const
{
    const Window *win = find(w);
    return win ? win->selectOp.data() : nullptr;
}

frmMimicSetBlock *MimicEditorAttachment::setBlockPanel(const frmMimic &w) const
{
    const Window *win = find(w);
    return win ? win->setBlock.data() : nullptr;
}

bool MimicEditorAttachment::showsBlockNumbers(const frmMimic &w) const
{
    const Window *win = find(w);
    return win && win->bShowBlockID;
}
