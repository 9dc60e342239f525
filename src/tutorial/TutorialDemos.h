// What the tour does in the rest of the program: the demonstrations it drives in the main window, the CV
// editor, the operate panels, the setup window, the route macro window and the mimic windows, the frames it
// flashes over them, and the link and help services around every step. The program gives the real windows;
// tests give a recording fake. Every method returns at once (a file dialog aside); false means the thing to
// act on was not there.
#pragma once

#include <QString>

#include <functional>
#include <vector>

// A place the highlight frame flashes over. `window` names the window: empty for the main window, else the
// window's tag ("ConfigVarsL6", "RouteMacroSetup", "Mimic-02"). `first` and `second` name what is framed in
// it: "menu:mnuFile" (a menu title), "button:Open" (a toolbar button), "row:6", "lastrow" and "checks" (the
// item list), "tab:2" (a tab of the window's tab strip), "page" (its current page), or a control's name. With
// a `second`, the frame moves between the two; alone, it blinks in place.
struct TutorialHighlight {
    QString window;
    QString first;
    QString second;
};

class TutorialDemos
{
public:
    virtual ~TutorialDemos() = default;

    // ---- Around every step ---------------------------------------------------------------------------------
    // Exclusive use of the link (the polls paused), answered after the link's tick; `granted` runs either way,
    // once the link has answered or its bounded wait has passed, and never after the tour is gone.
    virtual void takeLink(std::function<void()> granted) = 0;
    virtual void giveBackLink() = 0;
    virtual void closeHelp() = 0;
    virtual void showHelp(int topic) = 0;
    virtual void highlight(const TutorialHighlight &place) = 0;
    virtual void highlightPause(int ms) = 0;
    virtual void stopHighlight() = 0;
    // `then` runs once every flash asked for so far has ended or was stopped (at once when none runs).
    virtual void afterHighlight(std::function<void()> then) = 0;
    virtual void setBusyPointer(bool busy) = 0;

    // ---- The item list ------------------------------------------------------------------------------------
    // The demonstration files copied into the item-list folder when missing; that folder.
    virtual QString prepareDemoFiles() = 0;
    virtual bool itemListLoaded() const = 0;
    // The list open in the main window is a file of the name `fileName`, in any folder and any letter case.
    virtual bool listNamedOpen(const QString &fileName) const = 0;
    virtual void TutorialFileOpen(const QString &path) = 0;
    virtual void TutorialFileClose() = 0;
    virtual void OpenItemList(const QString &path) = 0;
    virtual void CheckListItem(const QString &key, bool tick) = 0;
    virtual void RefreshItemList() = 0;
    virtual void SaveCheckedFile() = 0;
    virtual void TutorialItemUndo() = 0;
    // Row `row` (from 1) alone selected and made current (status panel 3 shows it); false: no such row.
    virtual bool selectRow(int row) = 0;
    // Back's small change at step 4: row `from` unselected and row `to` selected, nothing else touched.
    virtual bool moveSelection(int from, int to) = 0;
    virtual QString keyOfRow(int row) const = 0;
    virtual QString currentKey() const = 0;
    virtual int currentRow() const = 0;
    // The open list is a new list made today with File > New.
    virtual bool ownNewListOpen() const = 0;
    virtual void restoreMainWindow() = 0;
    virtual void focusMainWindow() = 0;
    virtual void ClearCommandQueue() = 0;

    // ---- The CV editor of an item (by its row key) -----------------------------------------------------------
    virtual bool editorOpen(const QString &key) const = 0;
    // Opens the editor of the item (row, key), counted as an open editor; true when it is open afterwards.
    virtual bool openEditor(int row, const QString &key) = 0;
    virtual void raiseEditor(const QString &key) = 0;
    virtual void hideEditor(const QString &key) = 0;
    // The editors the tutorial opened closed without their save question; an editor the user opened stays.
    virtual void closeEditors() = 0;
    virtual void SelectTabCfigVars(const QString &key, int tab) = 0;
    virtual void cmdDefSpTb_Click(const QString &key, int index) = 0;
    virtual void Select28SpdTbl(const QString &key, bool reveal) = 0;
    // The function mapping page: option `row` selected, and with `demo` the boxes of rows 3 and 5 ticked and
    // the mapping demonstration applied; without, the demonstration taken back.
    virtual void functionMapDemo(const QString &key, int row, bool demo) = 0;
    virtual void SelCVDescEdit(const QString &key, int tab, int list, int cv) = 0;
    virtual void CancelCVVEdit(const QString &key) = 0;
    virtual void ProgramShow(const QString &key) = 0;
    virtual void ProgramQuit(const QString &key) = 0;
    virtual void UpdateItem(const QString &key) = 0;

    // ---- Operate panels and the command station's setup -----------------------------------------------------
    virtual void DemoItemOperate() = 0;
    virtual void CloseItemOperate() = 0;
    // The accessory panel of the key moved down by `pixels` and brought forward; false when it is not open.
    virtual bool moveAccessoryPanel(const QString &key, int pixels) = 0;
    // The setup window with the tutorial's example values; nothing can be sent from it.
    virtual void DemoNCECmndSetup() = 0;

    // ---- Route macros -------------------------------------------------------------------------------------
    virtual void showMacroWindow() = 0;
    virtual void hideMacroWindow() = 0;
    virtual void unloadMacroWindow() = 0;
    virtual void cmdMacroQuit_Click() = 0;
    // A blank macro set; false when the user kept unsaved macro changes.
    virtual bool TutorialRouteNew() = 0;
    virtual void TutorialLoadFile(const QString &path) = 0;

    // ---- Mimic windows ------------------------------------------------------------------------------------
    virtual void TutorialMimicLoad(const QString &path) = 0;
    virtual void CascadeMimicsDemo() = 0;
    virtual void TutorialDemoBlocks(bool occupied) = 0;
    virtual void TutorialDemoRoute(int mimic, int col, int row, QChar operation) = 0;
    virtual void setTileFirst(int first) = 0;
    virtual void raiseMimic(int mimic, bool focus) = 0;
    virtual void HideMimics() = 0;
    virtual void ShowMimics() = 0;
    virtual void UnloadMimics() = 0;
    virtual bool mimicSetLoaded() const = 0;

    // ---- The Index's restart ------------------------------------------------------------------------------
    // Operate panels, CV editors, the mimic windows and the route macro window put away.
    virtual void putAwayDemoWindows() = 0;
};
