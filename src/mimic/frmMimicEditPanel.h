// The cell edit panel of a diagram window: shows the fields of a MimicCellEdit and reports what the user does
// with them; the attachment decides what follows.
#pragma once

#include "mimic/MimicCellEdit.h"

#include "mimic/MimicCornerPanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmMimicEditPanel : public MimicCornerPanel
{
    Q_OBJECT
public:
    explicit frmMimicEditPanel(QWidget *parent);

    void show(const CellEditFields &f);
    using MimicCornerPanel::show;
    void setGridlines(bool on);
    void setClipboard(bool pasteEnabled, bool block);
    void setUndoRedo(bool undo, bool redo);

    QComboBox *icbElements = nullptr, *cboLinkMimic = nullptr;
    QLineEdit *txtMimicTitle = nullptr, *txtTurnAddr = nullptr, *txtLinkTurn = nullptr, *txtLinkDirn = nullptr,
              *txtBlockNum = nullptr, *txtDesc = nullptr, *txtBlockName = nullptr;
    QCheckBox *chkShowBlk = nullptr, *chkOpenPath = nullptr, *chkBoldText = nullptr, *chkGridlines = nullptr;
    QLabel *lblTurnAddr = nullptr, *lblLinkTurn = nullptr, *lblBlockNum = nullptr, *lblBlockName = nullptr,
           *lblDesc = nullptr, *lblLinkMimic = nullptr;
    QPushButton *cmdAcceptEdit = nullptr, *cmdQuitEdit = nullptr, *cmdCopyCell = nullptr, *cmdCutCell = nullptr,
                *cmdPasteBuff = nullptr, *cmdClearBuff = nullptr, *cmdMimicUndo = nullptr, *cmdMimicRedo = nullptr,
                *cmdRefreshAll = nullptr, *cmdSaveMimics = nullptr, *cmdDelete = nullptr, *cmdShowPrint = nullptr;

signals:
    void picked(int entry);
    void showBlkClicked(bool on);
    void boldClicked(bool on);
    void openPathClicked(bool on);
    void gridlinesClicked(bool on);
    void linkChosen(int index);
    void textEdited(MimicCellEdit::Text box, const QString &text);
    void textLeft(MimicCellEdit::Text box);
    void turnAddrEdited(const QString &text);
    void turnAddrLeft();
    void blockNumEdited(const QString &text);
    void blockNumLeft();

protected:
    // Enter accepts the edit (or presses the button that has the focus) and Escape cancels it, as the default and
    // cancel buttons of a dialog do.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_filling = false;
};
