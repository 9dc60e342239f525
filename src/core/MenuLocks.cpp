#include "core/MenuLocks.h"

#include "core/MainMenus.h"
#include "core/MorvaneState.h"
#include "core/ServerControl.h"

#include <QStringList>

namespace {
const QStringList kPopUpEntries = {QStringLiteral("mnuPopUpDelItem"), QStringLiteral("mnuPopUpCut"),
                                   QStringLiteral("mnuPopUpCopy"), QStringLiteral("mnuPopUpCutAppend"),
                                   QStringLiteral("mnuPopUpCopyAppend")};
} // namespace

MenuLocks::MenuLocks(MorvaneState &state, MainMenus &menus, ServerControl &server)
    : m_state(state), m_menus(menus), m_server(server)
{
}

void MenuLocks::fileEntries(bool enabled)
{
    for (const char *name : {"mnuFileNew", "mnuFileOpen", "mnuFileOpenMerge", "mnuFileClose"})
        m_menus.setItemEnabled(QLatin1String(name), enabled);
    for (int i = 0; i <= m_state.items().iMRUTop && i < 8; ++i)
        m_menus.setItemEnabled(QStringLiteral("mnuFileMRU%1").arg(i), enabled);
}

void MenuLocks::popUpEntries(bool enabled)
{
    for (const QString &name : kPopUpEntries)
        m_menus.setItemEnabled(name, enabled);
}

bool MenuLocks::anyHold() const
{
    return m_state.opBuff.anyPanelSlotInUse() || m_state.iOpenEditors != 0 || m_state.iOperateCount != 0;
}

// The list may have been closed under the window that holds the lock (the tutorial closes it under an open editor):
// once nothing holds any more, the entries a list does not govern come back all the same.
void MenuLocks::giveBackWithoutList()
{
    if (anyHold())
        return;
    for (const char *name : {"mnuFileNew", "mnuFileOpen"})
        m_menus.setItemEnabled(QLatin1String(name), true);
    for (int i = 0; i <= m_state.items().iMRUTop && i < 8; ++i)
        m_menus.setItemEnabled(QStringLiteral("mnuFileMRU%1").arg(i), true);
    // While a scan or a dialog keeps the File menu closed, its buttons wait for it.
    if (m_menus.itemEnabled(QStringLiteral("mnuFile")))
        for (const char *key : {"New", "Open"})
            m_menus.setButtonEnabled(QLatin1String(key), true);
}

void MenuLocks::SetOperateLock()
{
    if (!m_state.items().bItemListLoaded) {
        if (!anyHold())
            m_server.setOperateState(false);
        giveBackWithoutList();
        return;
    }
    const bool lock = anyHold();
    m_server.setOperateState(lock);
    fileEntries(!lock);
    popUpEntries(!lock);
    if (lock) {
        m_menus.setItemEnabled(QStringLiteral("mnuEdit"), false);
        for (const char *key : {"New", "Open", "OpenMerge", "Cut", "Copy", "CutAppend", "CopyAppend", "Paste", "Empty",
                                "Undo", "Redo", "InsertBlank", "Delete"})
            m_menus.setButtonEnabled(QLatin1String(key), false);
        return;
    }
    m_menus.setItemEnabled(QStringLiteral("mnuEdit"), true);
    if (m_state.items().bUndoAvail)
        m_menus.setItemEnabled(QStringLiteral("mnuEditUndo"), true);
    if (m_state.items().bRedoAvail)
        m_menus.setItemEnabled(QStringLiteral("mnuEditRedo"), true);
    for (const char *key :
         {"New", "Open", "OpenMerge", "Cut", "Copy", "CutAppend", "CopyAppend", "InsertBlank", "Delete"})
        m_menus.setButtonEnabled(QLatin1String(key), true);
    m_menus.setButtonEnabled(QStringLiteral("Paste"), m_state.items().iCopyCount > 0);
    m_menus.setButtonEnabled(QStringLiteral("Empty"), m_state.items().iCopyCount > 0);
    if (m_state.items().bUndoAvail)
        m_menus.setButtonEnabled(QStringLiteral("Undo"), true);
    if (m_state.items().bRedoAvail)
        m_menus.setButtonEnabled(QStringLiteral("Redo"), true);
}

void MenuLocks::SetDialogLock()
{
    if (!m_state.items().bItemListLoaded) {
        giveBackWithoutList();
        return;
    }
    const bool lock = m_state.iOpenEditors != 0;
    fileEntries(!lock);
    popUpEntries(!lock);
    if (lock) {
        for (const char *name : {"mnuEditUndo", "mnuEditRedo", "mnuEditCut", "mnuEditCopy", "mnuEditCutAppend",
                                 "mnuEditCopyAppend", "mnuEditPaste", "mnuEditDelete"})
            m_menus.setItemEnabled(QLatin1String(name), false);
        for (const char *key :
             {"New", "Open", "OpenMerge", "Cut", "Copy", "CutAppend", "CopyAppend", "Paste", "Undo", "Redo", "Delete"})
            m_menus.setButtonEnabled(QLatin1String(key), false);
        return;
    }
    // The Edit menu itself, which the operate lock takes while an editor is open (a scan ending meanwhile), comes
    // back with the last editor unless a panel still holds it or the main menus are off.
    if (m_state.bMenusEnabled && !m_state.opBuff.anyPanelSlotInUse() && m_state.iOperateCount == 0)
        m_menus.setItemEnabled(QStringLiteral("mnuEdit"), true);
    if (m_state.items().bUndoAvail)
        m_menus.setItemEnabled(QStringLiteral("mnuEditUndo"), true);
    if (m_state.items().bRedoAvail)
        m_menus.setItemEnabled(QStringLiteral("mnuEditRedo"), true);
    for (const char *name : {"mnuEditCut", "mnuEditCopy", "mnuEditCutAppend", "mnuEditCopyAppend", "mnuEditDelete"})
        m_menus.setItemEnabled(QLatin1String(name), true);
    for (const char *key : {"New", "Open", "OpenMerge", "Cut", "Copy", "CutAppend", "CopyAppend", "Delete"})
        m_menus.setButtonEnabled(QLatin1String(key), true);
    m_menus.setItemEnabled(QStringLiteral("mnuEditPaste"), m_state.items().iCopyCount > 0);
    m_menus.setButtonEnabled(QStringLiteral("Paste"), m_state.items().iCopyCount > 0);
    if (m_state.items().bUndoAvail)
        m_menus.setButtonEnabled(QStringLiteral("Undo"), true);
    if (m_state.items().bRedoAvail)
        m_menus.setButtonEnabled(QStringLiteral("Redo"), true);
}

void MenuLocks::EnableMainMenus(bool enable)
{
    if (!m_state.items().bItemListLoaded)
        return;
    m_state.bMenusEnabled = enable;
    for (const char *name : {"mnuFile", "mnuEdit", "mnuView", "mnuItem", "mnuPopUp", "mnuRoute", "mnuMimic"})
        m_menus.setItemEnabled(QLatin1String(name), enable);
    m_menus.setButtonEnabled(QStringLiteral("RouteMacroTable"), enable);
    m_menus.setButtonRangeEnabled(1, 27, enable);
    // Opening the menus again does not open what a panel or an editor still holds locked.
    if (enable && (m_state.opBuff.anyPanelSlotInUse() || m_state.iOpenEditors != 0 || m_state.iOperateCount != 0))
        SetOperateLock();
}
