// The tutorial's demonstrations: each works the window it names through that window's own commands.
#include "tutorial/TutorialAttachment.h"

#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "core/Startup.h"
#include "cveditor/CvEditorAttachment.h"
#include "cveditor/FeaturePages.h"
#include "cveditor/frmConfigVars.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "mimic/MimicAttachment.h"
#include "mimic/frmMimic.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/StationSetupMenus.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "platform/SpecialFolders.h"
#include "tutorial/TutorialSteps.h"
#include "tutorial/frmTutorial.h"

#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTreeView>
#include <QWidget>

#include <utility>

namespace {

// Ends a wait for a window once the window is hidden.
class TutorialHideWatch : public QObject
{
public:
    explicit TutorialHideWatch(QEventLoop &loop) : m_loop(loop) {}
    // Quits on Hide but returns the base result, so the window still handles the event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &m_loop;
};

// Waits, as a modal dialog's own loop would, until the window is closed: the step that showed it goes on only then.
void waitUntilWindowClosed(QWidget *window)
{
    // The guard covers a window deleted while the loop runs. A window not shown returns at once,
    // since no Hide would ever end the wait.
    QPointer<QWidget> guard(window);
    if (!guard || !guard->isVisible())
        return;
    QEventLoop loop;
    // Deletion also ends the wait, in case the window goes without a Hide reaching the filter.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    TutorialHideWatch watch(loop);
    window->installEventFilter(&watch);
    // The nested loop keeps processing events, so the program and the modal example stay usable
    // while the step waits.
    loop.exec();
    // The filter is removed only if the window still exists, before the stack-held watch goes out
    // of scope.
    if (guard)
        guard->removeEventFilter(&watch);
}

} // namespace

// ---- The item list -------------------------------------------------------------------------------------------

QString TutorialAttachment::prepareDemoFiles()
{
    // Copies are attempted from the example lists and the data folder into the user's documents
    // folder; each problem is logged but does not stop the folder being set and returned.
    const Startup::Folders f =
        Startup::prepareItemListDir(m_state.sMyDocsDir, {SpecialFolders::DataDir(QStringLiteral("Example_Item_Lists")),
                                                         SpecialFolders::DataDir({})});
    for (const QString &problem : f.problems)
        m_state.log.write(QStringLiteral("Tutorial Demo File Not Copied - ") + problem);
    m_state.sItemListDir = f.itemListDir;
    return f.itemListDir;
}

bool TutorialAttachment::itemListLoaded() const { return m_state.items().bItemListLoaded; }

bool TutorialAttachment::listNamedOpen(const QString &fileName) const
{
    // Compares file names only, ignoring case and folder: a list open from any folder as
    // "Demo.xml" matches "demo.xml".
    const QString open = m_parts.itemList.listState().sItemListFile;
    return itemListLoaded() && !open.isEmpty() &&
           QFileInfo(open).fileName().compare(fileName, Qt::CaseInsensitive) == 0;
}

void TutorialAttachment::TutorialFileOpen(const QString &path) { m_parts.itemList.controller().TutorialFileOpen(path); }

void TutorialAttachment::TutorialFileClose() { m_parts.itemList.controller().TutorialFileClose(); }

void TutorialAttachment::OpenItemList(const QString &path) { m_parts.itemList.controller().OpenItemList(path); }

void TutorialAttachment::CheckListItem(const QString &key, bool tick)
{
    m_parts.itemList.controller().CheckListItem(key, tick);
}

void TutorialAttachment::RefreshItemList() { m_parts.itemList.controller().RefreshItemList(); }

void TutorialAttachment::SaveCheckedFile() { m_parts.itemList.controller().SaveCheckedFile(); }

void TutorialAttachment::TutorialItemUndo() { m_parts.itemList.controller().TutorialItemUndo(); }

// Rows are one-based, 1 to shownRows(); outside that the selection is left alone and false is
// returned.
bool TutorialAttachment::selectRow(int row)
{
    ItemListController &c = m_parts.itemList.controller();
    if (row < 1 || row > c.shownRows())
        return false;
    c.selectOnlyRow(row);
    c.setCurrentRow(row);
    return true;
}

bool TutorialAttachment::moveSelection(int from, int to)
{
    ItemListController &c = m_parts.itemList.controller();
    // Only the target must be valid: moveSelection(0, 4) just selects row 4, and moveSelection(2,
    // 5) deselects 2 and selects 5, leaving other selected rows as they were.
    if (to < 1 || to > c.shownRows())
        return false;
    if (from >= 1 && from <= c.shownRows())
        c.selectRow(from, false);
    c.selectRow(to, true);
    return true;
}

QString TutorialAttachment::keyOfRow(int row) const
{
    ItemListController &c = m_parts.itemList.controller();
    // Out-of-range rows give an empty key.
    if (row < 1 || row > c.shownRows())
        return {};
    return ItemListState::rowKey(c.indexAtRow(row));
}

QString TutorialAttachment::currentKey() const { return m_state.items().sCurItemKey; }

int TutorialAttachment::currentRow() const { return m_state.items().iCurRow; }

bool TutorialAttachment::ownNewListOpen() const { return m_parts.itemList.controller().newListOpen(); }

void TutorialAttachment::restoreMainWindow()
{
    QWidget &w = m_window.widget();
    // showNormal only for a minimized or maximized window, so a normal one keeps its geometry.
    if (w.isMinimized() || w.isMaximized())
        w.showNormal();
    w.raise();
}

void TutorialAttachment::focusMainWindow()
{
    m_window.widget().activateWindow();
    if (QWidget *list = m_window.lvwItems())
        list->setFocus();
}

void TutorialAttachment::ClearCommandQueue() { m_state.queue.ClearCommandQueue(); }

// ---- The CV editor -------------------------------------------------------------------------------------------

frmConfigVars *TutorialAttachment::editor(const QString &key) const
{
    // Editors are registered under "ConfigVars" followed by the item key; null if none, or if the
    // object is not an editor.
    return qobject_cast<frmConfigVars *>(m_state.windows.find(QStringLiteral("ConfigVars") + key));
}

bool TutorialAttachment::editorOpen(const QString &key) const { return !key.isEmpty() && editor(key); }

// The row is ignored; the key alone finds the item, and an unknown key gives false without opening
// anything.
bool TutorialAttachment::openEditor(int row, const QString &key)
{
    Q_UNUSED(row);
    const int index = ItemListState::indexOfKey(key);
    if (index < 0)
        return false;
    const bool wasOpen = editorOpen(key);
    m_parts.editors.openItemEditor(index);
    // Recorded only when this call made the editor appear, so an editor the user already had is
    // never closed by closeEditors.
    if (!wasOpen && editorOpen(key))
        m_ownEditors.append(editor(key));
    return editorOpen(key);
}

void TutorialAttachment::raiseEditor(const QString &key)
{
    if (frmConfigVars *e = editor(key)) {
        e->showNormal();
        e->raise();
    }
}

void TutorialAttachment::hideEditor(const QString &key)
{
    if (frmConfigVars *e = editor(key))
        e->hide();
}

void TutorialAttachment::closeEditors()
{
    // std::exchange empties the list first, so even editors that refuse to close are forgotten.
    // Entries already destroyed, or no longer registered as editors, are skipped.
    for (const QPointer<frmConfigVars> &own : std::exchange(m_ownEditors, {})) {
        frmConfigVars *e = own.data();
        if (!e || !m_state.windows.withPrefixAs<frmConfigVars>(QStringLiteral("ConfigVars")).contains(e))
            continue;
        // Closed without the question about unsaved CVs: the tutorial's edits are its own.
        e->editSession().bCVsChanged = false;
        // Gone from the windows at once, so that an editor opened next for the same item is a new one.
        if (e->close())
            m_state.windows.remove(e);
    }
}

// These editor demonstrations do nothing when no editor is open for the key.
void TutorialAttachment::SelectTabCfigVars(const QString &key, int tab)
{
    if (frmConfigVars *e = editor(key))
        e->SelectTabCfigVars(tab);
}

void TutorialAttachment::cmdDefSpTb_Click(const QString &key, int index)
{
    // features() may be null, so the feature-page calls check it too.
    if (frmConfigVars *e = editor(key); e && e->features())
        e->features()->cmdDefSpTb_Click(index);
}

void TutorialAttachment::Select28SpdTbl(const QString &key, bool reveal)
{
    if (frmConfigVars *e = editor(key); e && e->features())
        e->features()->Select28SpdTbl(reveal);
}

void TutorialAttachment::functionMapDemo(const QString &key, int row, bool demo)
{
    frmConfigVars *e = editor(key);
    if (!e || !e->features())
        return;
    // The output row is chosen before the function-map demonstration starts.
    e->features()->SelectFnOPCn(row);
    e->features()->DemoFunctnMap(demo);
}

void TutorialAttachment::SelCVDescEdit(const QString &key, int tab, int list, int cv)
{
    if (frmConfigVars *e = editor(key))
        e->SelCVDescEdit(tab, list, cv);
}

void TutorialAttachment::CancelCVVEdit(const QString &key)
{
    if (frmConfigVars *e = editor(key))
        e->CancelCVVEdit();
}

void TutorialAttachment::ProgramShow(const QString &key)
{
    if (frmConfigVars *e = editor(key))
        e->ProgramShow();
}

void TutorialAttachment::ProgramQuit(const QString &key)
{
    if (frmConfigVars *e = editor(key))
        e->ProgramQuit();
}

void TutorialAttachment::UpdateItem(const QString &key)
{
    if (frmConfigVars *e = editor(key))
        e->UpdateItem();
}

// ---- Operate panels and the station's setup ----------------------------------------------------------------

void TutorialAttachment::DemoItemOperate() { m_parts.itemList.controller().operate(); }

void TutorialAttachment::CloseItemOperate()
{
    // Closes every registered window whose name begins with "Operate".
    for (QObject *o : m_state.windows.withPrefix(QStringLiteral("Operate")))
        if (auto *w = qobject_cast<QWidget *>(o))
            w->close();
}

bool TutorialAttachment::moveAccessoryPanel(const QString &key, int pixels)
{
    auto *w = qobject_cast<QWidget *>(m_state.windows.find(QStringLiteral("OperateAcsy") + key));
    if (!w)
        return false;
    // Vertical only: a negative count moves the panel up. False when no accessory panel is open
    // for the key.
    w->move(w->x(), w->y() + pixels);
    w->raise();
    return true;
}

void TutorialAttachment::DemoNCECmndSetup()
{
    // The setup window is at the top-left of the work area. An overlapping form goes to the
    // bottom-right: on a 1920×1040 area, a 400×300 form moves to (1519, 739).
    m_parts.stationSetup.DemoNCECmndSetup();
    // The example is modal: it and the tutorial's page that explains it are laid side by side, so that neither
    // hides the other's buttons.
    QWidget *setup = m_parts.stationSetup.setupWindow();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // If the window, form or screen is missing, the step returns without waiting.
    if (!setup || !m_form || !screen)
        return;
    const QRect area = screen->availableGeometry();
    setup->move(area.topLeft());
    const QRect t = m_form->frameGeometry();
    if (t.intersects(setup->frameGeometry()))
        m_form->move(area.right() - t.width(), area.bottom() - t.height());
    waitUntilWindowClosed(setup);
}

// ---- Route macros --------------------------------------------------------------------------------------------

void TutorialAttachment::showMacroWindow() { m_parts.macros.showWindow(); }

void TutorialAttachment::hideMacroWindow()
{
    if (frmNCEMacroSetup *w = m_parts.macros.window())
        w->hide();
}

void TutorialAttachment::unloadMacroWindow()
{
    if (frmNCEMacroSetup *w = m_parts.macros.window()) {
        // Setting bSystemClose before the quit command distinguishes this unload from a plain
        // hide.
        w->bSystemClose = true;
        w->cmdMacroQuit_Click();
    }
}

void TutorialAttachment::cmdMacroQuit_Click()
{
    // Quits only a visible window; a hidden or missing one is left alone.
    if (frmNCEMacroSetup *w = m_parts.macros.window(); w && w->isVisible())
        w->cmdMacroQuit_Click();
}

bool TutorialAttachment::TutorialRouteNew() { return m_parts.macros.TutorialRouteNew(); }

void TutorialAttachment::TutorialLoadFile(const QString &path)
{
    // Macros the user changed and did not save are offered for saving before the example list replaces them.
    if (!m_parts.macros.TutorialOfferSave())
        return;
    // showWindow() returns the window it shows, and the example list is loaded into it.
    m_parts.macros.showWindow().TutorialLoadFile(path);
}

// ---- Mimic windows -------------------------------------------------------------------------------------------

void TutorialAttachment::TutorialMimicLoad(const QString &path) { m_parts.mimic.TutorialMimicLoad(path); }

void TutorialAttachment::CascadeMimicsDemo() { m_parts.mimic.CascadeMimicsDemo(); }

void TutorialAttachment::TutorialDemoBlocks(bool occupied) { m_parts.mimic.TutorialDemoBlocks(occupied); }

void TutorialAttachment::TutorialDemoRoute(int mimic, int col, int row, QChar operation)
{
    m_parts.mimic.TutorialDemoRoute(mimic, col, row, operation);
}

void TutorialAttachment::setTileFirst(int first) { m_parts.mimic.setTileFirst(first); }

void TutorialAttachment::raiseMimic(int mimic, bool focus)
{
    // An unknown mimic number gives no window and nothing happens.
    frmMimic *w = m_parts.mimic.window(mimic);
    if (!w)
        return;
    if (w->isMinimized() || w->isMaximized())
        w->showNormal();
    w->raise();
    if (focus)
        w->activateWindow();
}

void TutorialAttachment::HideMimics() { m_parts.mimic.HideMimics(); }

void TutorialAttachment::ShowMimics() { m_parts.mimic.ShowMimics(); }

void TutorialAttachment::UnloadMimics() { m_parts.mimic.UnloadMimics(); }

bool TutorialAttachment::mimicSetLoaded() const { return m_state.mimic().bMimicSetLoaded; }

// ---- The Index's restart -------------------------------------------------------------------------------------

void TutorialAttachment::putAwayDemoWindows()
{
    // Operate panels close, the tour's own editors close, and mimics are only hidden. The macro
    // window is quit only if it is visible.
    CloseItemOperate();
    closeEditors();
    HideMimics();
    cmdMacroQuit_Click();
}
