// The mimic editor on the diagram windows: every press on a window's grid goes to `fxgDiags_MouseDown`, which
// closes every panel on every window and then, by the buttons, the Shift and Ctrl keys and the one-click modes,
// draws a selection with its operations panel, hands the cell to the route panel, opens the cell edit panel or
// acts as a double click. Selecting and editing are refused while a command station is found, editing also
// while a CV editor window is open. Created and owned by the mimic panel's attachment.
#pragma once

#include "mimic/MimicCellEdit.h"
#include "mimic/MimicEditor.h"
#include "mimic/MimicEditorState.h"
#include "mimic/MimicPress.h"
#include "mimic/RoutePanelHost.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class LinkAttach;
class MimicAttachment;
class MimicCornerPanel;
class MorvaneState;
class QMouseEvent;
class QWidget;
class frmMimic;
class frmMimicEditPanel;
class frmMimicSelectOp;
class frmMimicSetBlock;
class MainWindowHost;

class MimicEditorAttachment : public QObject
{
    Q_OBJECT
public:
    MimicEditorAttachment(MainWindowHost &window, MorvaneState &state, MimicAttachment &mimic);
    ~MimicEditorAttachment() override;

    MimicEditorState &editorState() { return m_editor; }
    void bindLink(LinkAttach &link);
    // The route panel plugs in here.
    void setRoutePanelHost(RoutePanelHost host) { m_route = std::move(host); }

    // Binds the dispatcher to every diagram window; run whenever the windows are made again.
    // Takes the mimic windows made again; the edit history of each diagram from `firstNew` on starts with the
    // diagram as it is, the others keep theirs.
    void attachWindows(int firstNew);
    void fxgDiags_MouseDown(frmMimic &w, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF twips);
    void fxgDiags_MouseUp(frmMimic &w, Qt::MouseButton button);

    // What a window shows of the editor (for the tests and the views).
    bool selectionBarsVisible(const frmMimic &w) const;
    QRect bar(const frmMimic &w, int i) const;
    int corner(const frmMimic &w, MimicPress::Panel panel) const;
    frmMimicEditPanel *editPanel(const frmMimic &w) const;
    frmMimicSelectOp *selectOpPanel(const frmMimic &w) const;
    frmMimicSetBlock *setBlockPanel(const frmMimic &w) const;
    bool showsBlockNumbers(const frmMimic &w) const;

private:
    struct Window {
        QPointer<frmMimic> w;
        MimicPress::Anchor anchor;
        bool bEditPress = false;
        bool bShowBlockID = false;
        std::array<QPointer<QWidget>, 4> bars;
        int byCornSelOp = 0, byCornBlock = 0, byCornEdit = 0, byCornRoute = 0;
        QPointer<frmMimicEditPanel> edit;
        QPointer<frmMimicSelectOp> selectOp;
        QPointer<frmMimicSetBlock> setBlock;
        // The cell the edit panel is open on.
        std::optional<MimicCellEdit> cell;
    };
    Window *find(const frmMimic &w);
    const Window *find(const frmMimic &w) const;
    void closePanels(Window &win);
    void showBars(Window &win, const QRect &cells);
    void hideBars(Window &win);
    void refuse(frmMimic &w, MimicPress::Refusal why);
    void openSelection(Window &win, int c, int r);
    void openRoute(Window &win, int c, int r);
    void openEdit(Window &win, int c, int r);
    void placePanel(Window &win, MimicCornerPanel &panel, MimicPress::Panel which, int c, int r, int &corner);
    void makePanels(Window &win);
    void message(Window &win, const std::optional<EditMessage> &m);
    void showCell(Window &win);
    void closeEdit(Window &win);
    void closeSelection(Window &win);
    void afterEdit(Window &win, const MimicEditor::AcceptResult &result);
    // The edit panel's buttons.
    void cmdAcceptEdit_Click(Window &win);
    void cmdCutCell_Click(Window &win);
    void cmdPasteBuff_Click(Window &win);
    void cmdClearBuff_Click(Window &win);
    void cmdMimicUndo_Click(Window &win);
    void cmdMimicRedo_Click(Window &win);
    void chkGridlines_Click(Window &win, bool on);
    // The selection panels' buttons.
    void cmdQuitSelOp_Click(Window &win);
    void cmdAddBlock_Click(Window &win);
    void cmdShowBlock_Click(Window &win);
    void cmdBlkAccept_Click(Window &win);
    // The number box's check on each key, and on leaving it (the number then written with four digits).
    void blockNumberTyped(Window &win, const QString &text, bool leaving);
    void blockNameTyped(Window &win, const QString &text);

    MainWindowHost &m_window;
    MorvaneState &m_state;
    MimicAttachment &m_mimic;
    MimicEditorState m_editor;
    MimicEditor m_ops;
    RoutePanelHost m_route;
    QPointer<LinkAttach> m_link;
    std::vector<std::unique_ptr<Window>> m_windows;
};
