#include "mimic/frmMimicEditPanel.h"

#include "mimic/CellPictures.h"
#include "mimic/MimicPanelWidgets.h"
#include "platform/SelectOnFocus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

using mimicui::button;

namespace {

// A box of the panel, read out as `what` (its caption).
QLineEdit *box(QWidget *parent, const char *name, const QString &text, const QString &tip, const QString &what)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(tip);
    e->setAccessibleName(what);
    SelectOnFocus::install(e);
    return e;
}

QIcon entryIcon(int entry)
{
    QPixmap pix(30, 20);
    pix.fill(Qt::white);
    QPainter p(&pix);
    const int index = CellPictures::find(MimicCellEdit::entryKey(entry));
    if (index > 0)
        CellPictures::draw(p, QRectF(0, 0, 30, 20), index);
    return QIcon(pix);
}

void setText(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

} // namespace

frmMimicEditPanel::frmMimicEditPanel(QWidget *parent) : MimicCornerPanel(parent)
{
    setObjectName(QStringLiteral("pbxEditMimic"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto *g = new QGridLayout(this);
    g->setContentsMargins(6, 6, 6, 6);
    g->setSpacing(3);

    txtMimicTitle =
        box(this, "txtMimicTitle", QStringLiteral("Mimic Diagram Title"), QString(), QStringLiteral("Mimic Title"));
    g->addWidget(new QLabel(QStringLiteral("Mimic Title"), this), 0, 0);
    g->addWidget(txtMimicTitle, 0, 1, 1, 3);

    icbElements = new QComboBox(this);
    icbElements->setObjectName(QStringLiteral("icbElements"));
    icbElements->setToolTip(QStringLiteral("Select Track or Turnout Segment or Link to another Mimic Diagram"));
    for (int e = 1; e <= MimicCellEdit::Entries; ++e)
        icbElements->addItem(entryIcon(e), MimicCellEdit::entryText(e));
    icbElements->setAccessibleName(QStringLiteral("Select Track Element"));
    g->addWidget(new QLabel(QStringLiteral("Select Track Element"), this), 1, 0);
    g->addWidget(icbElements, 1, 1, 1, 3);

    lblTurnAddr = new QLabel(QStringLiteral("Turnout Address"), this);
    txtTurnAddr = box(this, "txtTurnAddr", QStringLiteral("0000"), QStringLiteral("0001 - 2044"),
                      QStringLiteral("Turnout Address"));
    g->addWidget(lblTurnAddr, 2, 0);
    g->addWidget(txtTurnAddr, 2, 1);
    lblLinkTurn = new QLabel(QStringLiteral("Linked Turnout"), this);
    txtLinkTurn = box(this, "txtLinkTurn", QStringLiteral("0000"), QStringLiteral("3001 - 5044"),
                      QStringLiteral("Linked Turnout"));
    txtLinkTurn->setReadOnly(true);
    txtLinkDirn = box(this, "txtLinkDirn", QStringLiteral("U"), QString(), QStringLiteral("Linked Turnout Direction"));
    txtLinkDirn->setReadOnly(true);
    txtLinkDirn->setMaximumWidth(24);
    g->addWidget(lblLinkTurn, 2, 2);
    auto *link = new QHBoxLayout;
    link->addWidget(txtLinkTurn);
    link->addWidget(txtLinkDirn);
    g->addLayout(link, 2, 3);

    lblBlockNum = new QLabel(QStringLiteral("Block Number"), this);
    txtBlockNum =
        box(this, "txtBlockNum", QStringLiteral("0000"), QStringLiteral("0001 - 2047"), QStringLiteral("Block Number"));
    chkShowBlk = new QCheckBox(QStringLiteral("Show B'No"), this);
    chkShowBlk->setObjectName(QStringLiteral("chkShowBlk"));
    chkOpenPath = new QCheckBox(QStringLiteral("Open Path"), this);
    chkOpenPath->setObjectName(QStringLiteral("chkOpenPath"));
    g->addWidget(lblBlockNum, 3, 0);
    g->addWidget(txtBlockNum, 3, 1);
    g->addWidget(chkShowBlk, 3, 2);
    g->addWidget(chkOpenPath, 3, 3);

    lblBlockName = new QLabel(QStringLiteral("Block Name"), this);
    txtBlockName = box(this, "txtBlockName", QStringLiteral("Block Description"),
                       QStringLiteral("Add Name for this Block"), QStringLiteral("Block Name"));
    g->addWidget(lblBlockName, 4, 0);
    g->addWidget(txtBlockName, 4, 1, 1, 3);

    lblDesc = new QLabel(QStringLiteral("Cell Text"), this);
    txtDesc =
        box(this, "txtDesc", QStringLiteral("Cell Description"),
            QStringLiteral("Add note to this Mimic or define Link to another Mimic"), QStringLiteral("Cell Text"));
    chkBoldText = new QCheckBox(QStringLiteral("Bold"), this);
    chkBoldText->setObjectName(QStringLiteral("chkBoldText"));
    chkGridlines = new QCheckBox(QStringLiteral("Show Gridlines"), this);
    chkGridlines->setObjectName(QStringLiteral("chkGridlines"));
    g->addWidget(lblDesc, 5, 0);
    g->addWidget(txtDesc, 5, 1);
    g->addWidget(chkBoldText, 5, 2);
    g->addWidget(chkGridlines, 5, 3);

    lblLinkMimic = new QLabel(QStringLiteral("Link Mimic"), this);
    cboLinkMimic = new QComboBox(this);
    cboLinkMimic->setObjectName(QStringLiteral("cboLinkMimic"));
    cboLinkMimic->setAccessibleName(QStringLiteral("Link Mimic"));
    cboLinkMimic->setPlaceholderText(QStringLiteral("Select Mimic to link to from Element"));
    g->addWidget(lblLinkMimic, 6, 0);
    g->addWidget(cboLinkMimic, 6, 1, 1, 3);

    cmdCopyCell = button(this, "cmdCopyCell", QStringLiteral("Copy Element"), QStringLiteral("Copy Element"));
    cmdCutCell = button(this, "cmdCutCell", QStringLiteral("Cut Element"), QStringLiteral("Cut Element"));
    cmdPasteBuff =
        button(this, "cmdPasteBuff", QStringLiteral("Paste from Buffer"), QStringLiteral("Paste from Buffer"));
    cmdClearBuff = button(this, "cmdClearBuff", QStringLiteral("Empty Buffer"), QStringLiteral("Empty Buffer"));
    cmdMimicUndo = button(this, "cmdMimicUndo", QStringLiteral("Undo"), QStringLiteral("Undo Mimic Edit"));
    cmdMimicRedo = button(this, "cmdMimicRedo", QStringLiteral("Redo"), QStringLiteral("Redo Mimic Edit"));
    cmdRefreshAll = button(this, "cmdRefreshAll", QStringLiteral("Refresh All"), QStringLiteral("Refresh All Mimics"));
    cmdAcceptEdit = button(this, "cmdAcceptEdit", QStringLiteral("Accept Edit"),
                           QStringLiteral("Accept entered text and selections"));
    cmdQuitEdit = button(this, "cmdQuitEdit", QStringLiteral("Cancel"), QStringLiteral("Abandon any data entered"));
    g->addWidget(cmdCopyCell, 7, 0);
    g->addWidget(cmdCutCell, 7, 1);
    g->addWidget(cmdPasteBuff, 7, 2);
    g->addWidget(cmdClearBuff, 7, 3);
    g->addWidget(cmdMimicUndo, 8, 0);
    g->addWidget(cmdMimicRedo, 8, 1);
    g->addWidget(cmdRefreshAll, 8, 2);
    cmdSaveMimics =
        button(this, "cmdSaveMimics", QStringLiteral("Save Mimics"), QStringLiteral("Save the Mimic Set to a File"));
    cmdDelete = button(this, "cmdDelete", QStringLiteral("Delete Mimic"),
                       QStringLiteral("Remove this Mimic Diagram from the Mimic Set"));
    cmdShowPrint = button(this, "cmdShowPrint", QStringLiteral("Print"), QStringLiteral("Print this Mimic"));
    g->addWidget(cmdSaveMimics, 9, 0);
    g->addWidget(cmdDelete, 9, 1);
    g->addWidget(cmdShowPrint, 9, 2);
    auto *ok = new QHBoxLayout;
    ok->addWidget(cmdAcceptEdit);
    ok->addWidget(cmdQuitEdit);
    g->addLayout(ok, 10, 0, 1, 4);
    cmdAcceptEdit->setDefault(true);

    connect(icbElements, qOverload<int>(&QComboBox::activated), this, [this](int i) { emit picked(i + 1); });
    connect(cboLinkMimic, qOverload<int>(&QComboBox::activated), this, &frmMimicEditPanel::linkChosen);
    connect(chkShowBlk, &QCheckBox::toggled, this, &frmMimicEditPanel::showBlkClicked);
    connect(chkBoldText, &QCheckBox::toggled, this, &frmMimicEditPanel::boldClicked);
    connect(chkOpenPath, &QCheckBox::toggled, this, &frmMimicEditPanel::openPathClicked);
    connect(chkGridlines, &QCheckBox::toggled, this, &frmMimicEditPanel::gridlinesClicked);
    const std::pair<QLineEdit *, MimicCellEdit::Text> texts[] = {{txtMimicTitle, MimicCellEdit::Text::Title},
                                                                 {txtBlockName, MimicCellEdit::Text::BlockName},
                                                                 {txtDesc, MimicCellEdit::Text::Desc}};
    for (const auto &[edit, which] : texts) {
        const MimicCellEdit::Text w = which;
        connect(edit, &QLineEdit::textEdited, this, [this, w](const QString &t) { emit textEdited(w, t); });
        connect(edit, &QLineEdit::editingFinished, this, [this, w] {
            if (!m_filling)
                emit textLeft(w);
        });
    }
    // Only digits reach the number boxes.
    for (QLineEdit *e : {txtTurnAddr, txtBlockNum})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    connect(txtTurnAddr, &QLineEdit::textEdited, this, &frmMimicEditPanel::turnAddrEdited);
    connect(txtTurnAddr, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            emit turnAddrLeft();
    });
    connect(txtBlockNum, &QLineEdit::textEdited, this, &frmMimicEditPanel::blockNumEdited);
    connect(txtBlockNum, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling)
            emit blockNumLeft();
    });
    hide();
}

void frmMimicEditPanel::show(const CellEditFields &f)
{
    m_filling = true;
    const QSignalBlocker blockers[] = {QSignalBlocker(icbElements), QSignalBlocker(cboLinkMimic),
                                       QSignalBlocker(chkShowBlk), QSignalBlocker(chkBoldText),
                                       QSignalBlocker(chkOpenPath)};
    setText(txtMimicTitle, f.title);
    icbElements->setCurrentIndex(f.entry - 1);
    setText(txtTurnAddr, f.turnAddr);
    txtTurnAddr->setEnabled(f.turnAddrEnabled);
    lblTurnAddr->setEnabled(f.turnAddrEnabled);
    setText(txtLinkTurn, f.linkTurn);
    txtLinkTurn->setEnabled(f.linkTurnEnabled);
    lblLinkTurn->setEnabled(f.linkTurnEnabled);
    setText(txtLinkDirn, f.linkDirn);
    txtLinkDirn->setEnabled(f.linkDirnEnabled);
    setText(txtBlockNum, f.blockNum);
    txtBlockNum->setEnabled(f.blockNumEnabled);
    lblBlockNum->setEnabled(f.blockNumEnabled);
    {
        const QSignalBlocker shown(chkShowBlk);
        chkShowBlk->setChecked(f.showBlk);
    }
    chkShowBlk->setEnabled(f.showBlkEnabled);
    setText(txtBlockName, f.blockName);
    txtBlockName->setEnabled(f.blockNameEnabled);
    lblBlockName->setEnabled(f.blockNameEnabled);
    txtBlockName->setVisible(f.blockNameVisible);
    lblBlockName->setVisible(f.blockNameVisible);
    setText(txtDesc, f.desc);
    txtDesc->setEnabled(f.descEnabled);
    lblDesc->setEnabled(f.descEnabled);
    {
        const QSignalBlocker shown(chkBoldText);
        chkBoldText->setChecked(f.bold);
    }
    chkBoldText->setEnabled(f.boldEnabled);
    {
        const QSignalBlocker shown(chkOpenPath);
        chkOpenPath->setChecked(f.openPath);
    }
    chkOpenPath->setEnabled(f.openPathEnabled);
    cboLinkMimic->setVisible(f.linkVisible);
    lblLinkMimic->setVisible(f.linkVisible);
    cboLinkMimic->setEnabled(f.linkEnabled);
    cboLinkMimic->clear();
    for (const auto &[text, n] : f.linkEntries)
        cboLinkMimic->addItem(text, n);
    cboLinkMimic->setCurrentIndex(f.linkIndex);
    m_filling = false;
}

void frmMimicEditPanel::setGridlines(bool on)
{
    const QSignalBlocker b(chkGridlines);
    {
        const QSignalBlocker shown(chkGridlines);
        chkGridlines->setChecked(on);
    }
}

void frmMimicEditPanel::setClipboard(bool pasteEnabled, bool block)
{
    cmdPasteBuff->setEnabled(pasteEnabled);
    cmdClearBuff->setEnabled(pasteEnabled);
    cmdPasteBuff->setText(block ? QStringLiteral("Paste Block") : QStringLiteral("Paste from Buffer"));
}

void frmMimicEditPanel::setUndoRedo(bool undo, bool redo)
{
    cmdMimicUndo->setEnabled(undo);
    cmdMimicRedo->setEnabled(redo);
}

void frmMimicEditPanel::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        QPushButton *target = focused && isAncestorOf(focused) ? focused : cmdAcceptEdit;
        if (target->isEnabled())
            target->click();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        cmdQuitEdit->click();
        return;
    }
    MimicCornerPanel::keyPressEvent(event);
}
