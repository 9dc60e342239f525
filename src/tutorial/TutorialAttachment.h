// Attaches the start-up tutorial to the program: Help > Start-Up Tutorial, the tutorial's showing at start-up
// (TutorialStartRule, fed by the link's start-up and cab scans), the tutorial window with its tour and the
// highlight frame, and the demonstrations the tour drives in the other windows (TutorialDemos). Written in two
// files: TutorialAttachment.cpp (menu, start-up, window, link, help, highlight places) and
// TutorialAttachmentDemos.cpp (the demonstrations). Created by the program after every window it drives and
// destroyed before them.
#pragma once

#include "core/PollGate.h"
#include "tutorial/TutorialDemos.h"
#include "tutorial/TutorialStartRule.h"
#include "tutorial/TutorialTraces.h"

#include <QObject>
#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CvEditorAttachment;
class ItemListAttachment;
class LinkAttach;
class MacroMenus;
class MainWindowHost;
class MimicAttachment;
class MorvaneState;
class OperateAttachment;
class Settings;
class StationSetupMenus;
class TutorialTour;
class frmConfigVars;
class frmTutHiLite;
class frmTutorial;
class QWidget;

class TutorialAttachment : public QObject, public TutorialDemos
{
    Q_OBJECT
public:
    // The windows the tutorial drives.
    struct Parts {
        LinkAttach &link;
        ItemListAttachment &itemList;
        CvEditorAttachment &editors;
        OperateAttachment &operate;
        MacroMenus &macros;
        MimicAttachment &mimic;
        StationSetupMenus &stationSetup;
    };
    // `closeAllHelp` closes every help window; `pagesDir` holds the tutorial's pages.
    TutorialAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings, Parts parts,
                       std::function<void()> closeAllHelp, QString pagesDir, QObject *parent = nullptr);
    ~TutorialAttachment() override;

    // The main window's start: whether the tutorial shows itself once start-up has finished.
    void programStarted(bool atStart);
    // Help > Start-Up Tutorial.
    void mnuHelpStart_Click();
    frmTutorial *window() const;
    TutorialTour *tour() const;
    frmTutHiLite *highlightFrame() const;
    const TutorialStartRule &rule() const { return m_rule; }
    // The folder of the tutorial's pages.
    QString pagesDir() const { return m_pagesDir; }

    // ---- TutorialDemos ------------------------------------------------------------------------------------
    void takeLink(std::function<void()> granted) override;
    void giveBackLink() override;
    void closeHelp() override;
    void showHelp(int topic) override;
    void highlight(const TutorialHighlight &place) override;
    void highlightPause(int ms) override;
    void stopHighlight() override;
    void afterHighlight(std::function<void()> then) override;
    void setBusyPointer(bool busy) override;

    QString prepareDemoFiles() override;
    bool itemListLoaded() const override;
    bool listNamedOpen(const QString &fileName) const override;
    void TutorialFileOpen(const QString &path) override;
    void TutorialFileClose() override;
    void OpenItemList(const QString &path) override;
    void CheckListItem(const QString &key, bool tick) override;
    void RefreshItemList() override;
    void SaveCheckedFile() override;
    void TutorialItemUndo() override;
    bool selectRow(int row) override;
    bool moveSelection(int from, int to) override;
    QString keyOfRow(int row) const override;
    QString currentKey() const override;
    int currentRow() const override;
    bool ownNewListOpen() const override;
    void restoreMainWindow() override;
    void focusMainWindow() override;
    void ClearCommandQueue() override;

    bool editorOpen(const QString &key) const override;
    bool openEditor(int row, const QString &key) override;
    void raiseEditor(const QString &key) override;
    void hideEditor(const QString &key) override;
    void closeEditors() override;
    void SelectTabCfigVars(const QString &key, int tab) override;
    void cmdDefSpTb_Click(const QString &key, int index) override;
    void Select28SpdTbl(const QString &key, bool reveal) override;
    void functionMapDemo(const QString &key, int row, bool demo) override;
    void SelCVDescEdit(const QString &key, int tab, int list, int cv) override;
    void CancelCVVEdit(const QString &key) override;
    void ProgramShow(const QString &key) override;
    void ProgramQuit(const QString &key) override;
    void UpdateItem(const QString &key) override;

    void DemoItemOperate() override;
    void CloseItemOperate() override;
    bool moveAccessoryPanel(const QString &key, int pixels) override;
    void DemoNCECmndSetup() override;

    void showMacroWindow() override;
    void hideMacroWindow() override;
    void unloadMacroWindow() override;
    void cmdMacroQuit_Click() override;
    bool TutorialRouteNew() override;
    void TutorialLoadFile(const QString &path) override;

    void TutorialMimicLoad(const QString &path) override;
    void CascadeMimicsDemo() override;
    void TutorialDemoBlocks(bool occupied) override;
    void TutorialDemoRoute(int mimic, int col, int row, QChar operation) override;
    void setTileFirst(int first) override;
    void raiseMimic(int mimic, bool focus) override;
    void HideMimics() override;
    void ShowMimics() override;
    void UnloadMimics() override;
    bool mimicSetLoaded() const override;

    void putAwayDemoWindows() override;

private:
    void open();
    void tourClosed();
    // The user's settings as they were before the tutorial opened; nothing once put back.
    void putBackTraces();
    void noShowTicked(bool ticked);
    void startupFinished();
    void scanActive(bool active);
    frmConfigVars *editor(const QString &key) const;
    QWidget *windowOf(const QString &tag) const;
    std::optional<std::pair<QRect, QRect>> resolve(const TutorialHighlight &place) const;
    std::optional<QRect> placeIn(QWidget *window, const QString &what) const;

    MainWindowHost &m_window;
    MorvaneState &m_state;
    Settings &m_settings;
    Parts m_parts;
    std::function<void()> m_closeAllHelp;
    QString m_pagesDir;
    TutorialStartRule m_rule;
    std::unique_ptr<TutorialTour> m_tour;
    QPointer<frmTutorial> m_form;
    QPointer<frmTutHiLite> m_hilite;
    // The CV editors the tutorial opened itself: the only ones it closes.
    QList<QPointer<frmConfigVars>> m_ownEditors;
    PollGate::Hold m_hold; // from a step's grant to the step's end
    bool m_pollsHeld = false;
    std::optional<TutorialTraces> m_traces; // from the tutorial's opening to its end
    std::function<void()> m_coreShutDownBegins;
};
