// Attaches the mimic panel to the main window: the Mimic menu and its toolbar buttons, File > Auto Load Mimic
// Set, one window per diagram with the Display Mimic entries, tiling and cascading, the link's automatic load
// and AIU reports, the accessory panels' turnout service and the exit path's save. Created by the program after
// the operate panels' attachment and destroyed before it.
#pragma once

#include "mimic/MimicEditorAttachment.h"
#include "mimic/MimicPanel.h"
#include "mimic/MimicState.h"
#include "mimic/frmMimicReorder.h"
#include "platform/MessageService.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class LinkAttach;
class MacroMenus;
class RouteFinder;
class MorvaneState;
class OperateAttachment;
class Settings;
class frmMimic;
class MainWindowHost;

class MimicAttachment : public QObject
{
    Q_OBJECT
public:
    MimicAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings);
    ~MimicAttachment() override;

    MimicState &mimicState() { return m_mimic; }
    MimicPanel &panel() { return m_panel; }
    MimicEditorAttachment &editor() { return *m_editor; }
    void bindLink(LinkAttach &link);
    void bindOperate(OperateAttachment &operate);
    // Save Route writes into the macro table and shows it in the route macro window.
    void bindMacros(MacroMenus &macros);
    RouteFinder &routeFinder() { return *m_route; }

    // ---- The Mimic menu ---------------------------------------------------------------------------------------
    void mnuMimicLoad_Click();
    // Loads a set file as the menu, the automatic load and the auto-load switch do; true when loaded.
    bool LoadMimicSet(const QString &path);
    // Asks for a file and writes the whole set; true when written.
    bool cmdSaveMimics_Click();
    void mnuMimicNew_Click();
    // Delete Mimic of a window's edit panel: asks, then removes the window's diagram and renumbers the rest.
    void cmdDelete_Click(frmMimic &w);
    void mnuMimicPrepClick_Click();
    void mnuMimicPrepFind_Click();
    void mnuMimicPrepEdit_Click();
    void mnuMimicRefresh_Click();
    void mnuMimicSelDiag_Click(int index);
    void mnuFileMimicLoad_Click();
    void mnuMimicReorder_Click();
    frmMimicReorder *reorderDialog() const { return m_reorder; }
    void TileMimics();
    void CascadeMimics();
    void HideMimics();
    void ShowMimics();
    // Every menu entry and button of the panel enabled exactly when it works now.
    void applyMenuState();

    // ---- The tutorial's demonstrations (MimicAttachmentTutorial.cpp) ---------------------------------------------
    // Loads the demonstration set (no other name: "Incorrect Tutorial File"), a changed set offered for saving
    // first; the windows are recorded as shown but not shown yet. True when loaded.
    bool TutorialMimicLoad(const QString &path);
    // The demonstration set's blocks of the up platform, the yard main and the engine spur shown occupied or free
    // on every diagram.
    void TutorialDemoBlocks(bool occupied);
    static constexpr int kDemoBlocks[] = {10, 12, 40};
    // Works the route panel of diagram `mimic` as a user would: 'S' the cell taken as the route's start (search
    // East), 'E' as its end, 'M' the panel moved beside the cell, 'H' the route closed and every window hidden,
    // 'C' the route closed.
    void TutorialDemoRoute(int mimic, int col, int row, QChar operation);
    void CascadeMimicsDemo() { CascadeMimics(); }
    // The first diagram the tiled arrangement shows.
    void setTileFirst(int first);
    // Every diagram window closed and the set emptied.
    void UnloadMimics();

    // ---- Diagram windows ---------------------------------------------------------------------------------------
    const std::vector<frmMimic *> &windows() const { return m_windows; }
    frmMimic *window(int n) const;
    // The double-click (or one-click) on a window's current cell.
    void operate(frmMimic &w);

private:
    // Tiled or cascaded, as the user last chose.
    void arrangeMimics();
    // Arranged, and every diagram shown again.
    void showArranged();
    // The layout chosen, in the menu and for the next start, and every diagram hidden before it is placed.
    void beginArrange(bool tiled);
    // Every window made again; the edit histories of diagrams from `firstNew` on start afresh.
    void remakeWindows(int firstNew);
    void deleteDiagram(int d);
    void closeWindows();
    void applyShowHideRule();
    void setAllShown(bool shown); // every diagram window, its menu check and the Show/Hide All caption
    void placeWindow(frmMimic &w, const QPoint &at);
    void setAutoLoad(bool on);
    // The automatic load once connected: the last set, or the user told that its file has gone.
    void autoLoad();
    void setMode(bool &flag, const QString &menu, const QString &button, const QString &offTip, const QString &onTip);
    void keyArrange(QChar key);
    QString lastMimicDir() const;
    Msg::Answer ask(const QString &text, Msg::Style style, const QString &title);

    MainWindowHost &m_window;
    MorvaneState &m_state;
    Settings &m_settings;
    MimicState m_mimic;
    MimicPanel m_panel;
    std::vector<frmMimic *> m_windows;
    QPointer<LinkAttach> m_link;
    OperateAttachment *m_operate = nullptr;
    std::function<void(const QString &)> m_coreUnload;
    bool m_dblClickBusy = false;
    // The diagram window whose cell was last operated: it names the throws that were lost.
    QPointer<frmMimic> m_lastOperated;
    QPointer<frmMimicReorder> m_reorder;
    std::unique_ptr<RouteFinder> m_route;
    MacroMenus *m_macros = nullptr;
    std::unique_ptr<MimicEditorAttachment> m_editor;
};
