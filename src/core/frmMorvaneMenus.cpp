/*
 * Builds the menu bar, the hidden pop-up menu, the Mimic diagram entries and the toolbar from
 * MainMenuTable, then holds their enabled, visible, checked and caption states by name. Choosing a
 * menu entry runs the handler that setHandler stored under its handler key, and a toolbar button
 * runs the handler of its menu item. Each entry's own wish is kept in m_ownEnabled, and
 * applyEnabled combines it with the state of the title above, so a closed title greys everything
 * under it and each entry takes back its own wish when the title opens. Entries that lead to a
 * subsystem window not yet built, or that are held off, record what was asked of them in
 * m_wantedEnabled and stay off until both reasons clear. The Operate button follows Item > Operate
 * and the Item title.
 */
#include "core/frmMorvane.h"

#include "core/LinkControl.h"
#include "core/MainMenuTable.h"
#include "core/MorvaneState.h"
#include "core/Pictures.h"
#include "core/TextFormat.h"

#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

// ---- Building the menus and the toolbar from their tables ---------------------------------------------------------

void frmMorvane::buildMenus()
{
    // Each top menu is stored both as a QMenu and as its title action under the same name, so
    // setItemEnabled("mnuFile") reaches the title. The filter lets entries added later take on the
    // title's state.
    for (const MainMenuTable::TopMenu &top : MainMenuTable::topMenus()) {
        QMenu *m = menuBar()->addMenu(QLatin1String(top.caption));
        m->installEventFilter(this);
        const QString name = QLatin1String(top.name);
        m->setObjectName(name);
        m_menus.insert(name, m);
        m_items.insert(name, m->menuAction());
    }
    // The pop-up belongs to the window but never joins the menu bar, so its open state is kept in
    // m_popUpEnabled.
    auto *popUp = new QMenu(QStringLiteral("PopUp"), this);
    popUp->setObjectName(QStringLiteral("mnuPopUp"));
    popUp->installEventFilter(this);
    m_menus.insert(QStringLiteral("mnuPopUp"), popUp);
    m_items.insert(QStringLiteral("mnuPopUp"), popUp->menuAction());

    using MainMenuTable::Kind;
    for (const MainMenuTable::MenuEntry &e : MainMenuTable::menuEntries()) {
        // A row whose menu is not yet stored is skipped, so a submenu's row must come before the
        // rows of its entries.
        QMenu *parentMenu = m_menus.value(QLatin1String(e.menu));
        if (!parentMenu)
            continue;
        const QString name = QLatin1String(e.name);
        // A row named "-" adds an unnamed separator. A row of kind Separator is stored under its
        // name, so it can be shown or hidden later.
        if (name == QLatin1String("-")) {
            parentMenu->addSeparator();
            continue;
        }
        QAction *a = nullptr;
        switch (e.kind) {
        case Kind::Submenu: {
            QMenu *sub = parentMenu->addMenu(QLatin1String(e.caption));
            sub->installEventFilter(this);
            sub->setObjectName(name);
            m_menus.insert(name, sub);
            a = sub->menuAction();
            break;
        }
        case Kind::Separator:
            a = parentMenu->addSeparator();
            break;
        case Kind::Command:
        case Kind::Check: {
            a = parentMenu->addAction(QLatin1String(e.caption));
            // A shortcut is set only when the table's shortcut text is not empty.
            if (*e.shortcut)
                a->setShortcut(QKeySequence(QLatin1String(e.shortcut)));
            a->setCheckable(e.kind == Kind::Check);
            const QString handler = QLatin1String(e.handlerKey());
            // The handler is looked up only when the entry is triggered, so setHandler may be
            // called after building. The entry and every title above it are checked first.
            connect(a, &QAction::triggered, this, [this, a, handler] {
                if (entryReachable(a))
                    runHandler(handler);
            });
            break;
        }
        }
        // Every branch of the switch sets a, so the entry always gets its name, its visibility and
        // its place in m_items.
        a->setObjectName(name);
        a->setVisible(!e.hidden);
        m_items.insert(name, a);
    }

    // Display Mimic: "No Mimics Loaded" and one entry per diagram, shown as diagrams load.
    QMenu *diagrams = m_menus.value(QStringLiteral("mnuMimicSelDiag"));
    // Entry 0, "No Mimics Loaded", starts visible and the diagram entries start hidden: entry 3
    // reads "Mimic 03". Each runs the handler stored under its own name.
    for (int i = 0; i <= MainMenuTable::kLastMimicDiagram; ++i) {
        const QString name = QStringLiteral("mnuMimicDiag%1").arg(i);
        QAction *a = diagrams->addAction(i == 0 ? QStringLiteral("No Mimics Loaded")
                                                : QStringLiteral("Mimic %1").arg(i, 2, 10, QLatin1Char('0')));
        a->setObjectName(name);
        a->setVisible(i == 0);
        connect(a, &QAction::triggered, this, [this, a, name] {
            if (entryReachable(a))
                runHandler(name);
        });
        m_items.insert(name, a);
    }
}

void frmMorvane::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar->setObjectName(QStringLiteral("tbrMorvane"));
    m_toolbar->setMovable(false);
    // Small pictures and no gaps but the separators: all 31 buttons fit the window's first width (the item
    // list's 11640 twips) with none behind the extension button.
    m_toolbar->setIconSize(QSize(15, 15));
    m_toolbar->setContentsMargins(0, 0, 0, 0);
    m_toolbar->layout()->setSpacing(0);
    for (const MainMenuTable::ToolbarButton &b : MainMenuTable::toolbarButtons()) {
        const QString key = QLatin1String(b.key);
        // The picture is first looked up by the button's key; setButtonImage can swap it later and
        // records the new key in m_buttonImages.
        QAction *a = m_toolbar->addAction(Pictures::icon(key), QString());
        a->setObjectName(QStringLiteral("tbr") + key);
        a->setToolTip(QLatin1String(b.tip));
        const QString handler = QLatin1String(b.handler);
        m_buttonHandlers.insert(key, handler);
        // A button with an empty handler key does nothing when clicked.
        connect(a, &QAction::triggered, this, [this, handler] {
            if (!handler.isEmpty())
                runHandler(handler);
        });
        m_buttons.insert(key, a);
        m_buttonImages.insert(key, key);
        m_toolbarEntries.append(a);
        // The button shows only its picture: its name for screen readers and for tests is its tool tip.
        if (QWidget *w = m_toolbar->widgetForAction(a))
            w->setAccessibleName(QLatin1String(b.tip));
        // Separators are stored in m_toolbarEntries too, so they take up positions in
        // setButtonRangeEnabled.
        if (b.separatorAfter)
            m_toolbarEntries.append(m_toolbar->addSeparator());
    }
}

// Puts every menu, button and panel into its start-up state from m_values and m_tutorialAtStart.
// m_link must already be set, and the toolbar keys named below must exist in the table.
void frmMorvane::applyStartupMenuState()
{
    // Auto-load switches and their pictures, as stored (their owners took them from the same values).
    setItemChecked(QStringLiteral("mnuFileAutoLoad"), m_values.AutoLoadItemList);
    setButtonImage(QStringLiteral("AutoLoad"),
                   m_values.AutoLoadItemList ? QStringLiteral("AutoLoadEnable") : QStringLiteral("AutoLoadDisable"));
    setItemChecked(QStringLiteral("mnuMimicCascade"), m_values.mimicsCascade);
    setItemChecked(QStringLiteral("mnuMimicTile"), !m_values.mimicsCascade);
    setItemChecked(QStringLiteral("mnuFileMimicLoad"), m_values.AutoLoadMimics);
    setButtonImage(QStringLiteral("MimicAutoLoad"),
                   m_values.AutoLoadMimics ? QStringLiteral("MimicLoadEnable") : QStringLiteral("MimicLoadDisable"));
    setItemChecked(QStringLiteral("mnuFileComboData"), m_values.ComboLoadAuto);
    setItemChecked(QStringLiteral("mnuFileAIUAlloc"), m_values.AIULoadAuto);
    setButtonImage(QStringLiteral("AIUAlloc"),
                   m_values.AIULoadAuto ? QStringLiteral("AIUAlloc") : QStringLiteral("NoAIUAlloc"));
    setItemChecked(QStringLiteral("mnuViewRefresh"), m_values.CabStatusAuto);
    setItemChecked(QStringLiteral("mnuHelpTutorial"), m_tutorialAtStart);

    // Mimic controls of an empty mimic set.
    for (const char *name : {"mnuMimicSave", "mnuMimicNew", "mnuMimicPrepFind", "mnuMimicPrepEdit", "mnuMimicPrepClick",
                             "mnuMimicRefresh", "mnuMimicSelDiag", "mnuMimicArrange", "mnuMimicReorder"})
        setItemEnabled(QLatin1String(name), false);
    m_buttons.value(QStringLiteral("FindRoute"))
        ->setToolTip(QStringLiteral("Find Route between Selected Locations - Off"));
    m_buttons.value(QStringLiteral("EditMimic"))->setToolTip(QStringLiteral("Edit Selected Mimic Diagram - Off"));
    m_buttons.value(QStringLiteral("OneClick"))->setToolTip(QStringLiteral("Execute Actions with Single Click - Off"));

    // Top-level menus off, Diagnostics and the pop-up hidden.
    for (const char *name : {"mnuFile", "mnuEdit", "mnuView", "mnuItem", "mnuNCE", "mnuRoute", "mnuMimic", "mnuHelp"})
        setItemEnabled(QLatin1String(name), false);
    setItemEnabled(QStringLiteral("mnuNCESelConnect"), false);
    setItemVisible(QStringLiteral("mnuDiag"), false);
    setItemVisible(QStringLiteral("mnuPopUp"), false);

    for (const char *name :
         {"mnuFileNew",           "mnuFileOpen",          "mnuFileOpenMerge",    "mnuFileClose",
          "mnuFileAutoLoad",      "mnuFileSaveAs",        "mnuFileSaveChecked",  "mnuFileProperties",
          "mnuFileComboData",     "mnuFilePrint",         "mnuFileExit",         "mnuEditUndo",
          "mnuEditRedo",          "mnuEditFind",          "mnuEditInsertBlank",  "mnuEditCut",
          "mnuEditCopy",          "mnuEditDelete",        "mnuEditCutAppend",    "mnuEditCopyAppend",
          "mnuEditEmpty",         "mnuEditPaste",         "mnuEditPasteSpecial", "mnuEditCheckAll",
          "mnuEditCheckSelected", "mnuEditInvertChecked", "mnuEditSelectAll",    "mnuEditInvertSelection",
          "mnuViewArrangeItems",       "mnuViewRefresh",       "mnuViewConfig",       "mnuViewMonitor",
          "mnuItemEditCVs",       "mnuItemAllocNCE",      "mnuItemOperate",      "mnuPopUpEditCVs",
          "mnuPopUpAllocNCE",     "mnuPopUpOperate",      "mnuPopUpDelItem",     "mnuFileSave",
          "mnuFileSaveAIU",       "mnuEditMacros",        "mnuViewHHCStatus",    "mnuRouteLoadFile",
          "mnuRouteLoadCmnd",     "mnuMimicUndo",         "mnuMimicRedo"})
        setItemEnabled(QLatin1String(name), false);
    for (const char *name :
         {"mnuFileSave", "mnuFilePrintPreview", "mnuFilePrintSetup", "mnuItemDeallocate", "mnuPopUpDeallocate"})
        setItemVisible(QLatin1String(name), false);
    // These two get their own state back, but they stay greyed under the closed File title until
    // it opens.
    setItemEnabled(QStringLiteral("mnuFileAIUAlloc"), true);
    setItemEnabled(QStringLiteral("mnuFileMimicLoad"), true);

    m_state.bDiagnostics = false;
    setItemChecked(QStringLiteral("mnuDiagStartLog"), true);
    m_link->setTrackPowerShown(true);
    setItemCaption(QStringLiteral("mnuDiagTrackPower"), QStringLiteral("Disable Track Power"));

    // The toolbar: every button off but the two auto-load switches.
    m_toolbar->show();
    // Each button goes through setButtonEnabled, so buttons tied to a window record false as their
    // wanted state, and Operate follows syncOperateButton.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        setButtonEnabled(it.key(), false);
    setButtonEnabled(QStringLiteral("AIUAlloc"), true);
    setButtonEnabled(QStringLiteral("MimicAutoLoad"), true);
    statusBar()->show();
    setItemChecked(QStringLiteral("mnuViewToolbar"), true);
    setItemChecked(QStringLiteral("mnuViewStatusBar"), true);
    setItemEnabled(QStringLiteral("mnuViewMonitor"), false);
    setItemChecked(QStringLiteral("mnuDiagShowAllIndex"), false);
    setItemChecked(QStringLiteral("mnuDiagShowAcsyCV"), false);

    // The status bar.
    setPanelText(1, QStringLiteral("Item List : None Loaded"));
    setPanelText(2, QString());
    setPanelText(3, QString());
    // Panels 4 to 6 each get the red USB picture with the tool tip "Not Connected".
    for (int panel = 4; panel <= 6; ++panel)
        setPanelPicture(panel, QStringLiteral("imgUSBRed"), QStringLiteral("Not Connected"));
}

void frmMorvane::showMRUList(const QStringList &recent)
{
    // The separator shows only when there is at least one path.
    setItemVisible(QStringLiteral("mnuFileMRUSep"), !recent.isEmpty());
    // There are always eight slots, mnuFileMRU0 to mnuFileMRU7, and each must exist. With three
    // paths, slots 0 to 2 show "&1 …" to "&3 …" and slots 3 to 7 are hidden, since value() answers
    // empty past the end. Paths after the eighth are ignored.
    for (int i = 0; i < 8; ++i) {
        QAction *a = m_items.value(QStringLiteral("mnuFileMRU%1").arg(i));
        const QString path = recent.value(i);
        a->setVisible(!path.isEmpty());
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(TextFormat::MenuPath(path)));
    }
}

// ---- Menus and toolbar ----------------------------------------------------------------------------------------------

QAction *frmMorvane::action(const QString &name) const { return m_items.value(name); }

QAction *frmMorvane::button(const QString &key) const { return m_buttons.value(key); }

QMenu *frmMorvane::menu(const QString &name) const { return m_menus.value(name); }

void frmMorvane::setHandler(const QString &name, std::function<void()> handler)
{
    // A second handler for the same name replaces the first.
    m_handlers.insert(name, std::move(handler));
}

bool frmMorvane::hasHandler(const QString &name) const
{
    const auto it = m_handlers.constFind(name);
    // A stored but empty std::function counts as no handler.
    return it != m_handlers.constEnd() && *it;
}

bool frmMorvane::entryReachable(const QAction *entry) const
{
    // Entries are greyed with their titles (applyEnabled); this also holds for a choice that reaches the handler
    // by another way than the action's own enabled state.
    if (!entry->isEnabled())
        return false;
    const QMenu *popUp = m_menus.value(QStringLiteral("mnuPopUp"));
    // Walks from the entry's menu up through the parent menus until it reaches the menu bar, which
    // is not a QMenu. The pop-up's title never joins a bar, so its state comes from
    // m_popUpEnabled.
    for (auto *m = qobject_cast<const QMenu *>(entry->parent()); m; m = qobject_cast<const QMenu *>(m->parentWidget()))
        if (!(m == popUp ? m_popUpEnabled : m->menuAction()->isEnabled()))
            return false;
    return true;
}

bool frmMorvane::menuOpen(const QMenu *menu) const
{
    if (menu == m_menus.value(QStringLiteral("mnuPopUp")))
        return m_popUpEnabled;
    // A title's own state already takes the titles above it and its being shown.
    return menu->menuAction()->isEnabled();
}

void frmMorvane::applyEnabled(QAction *a)
{
    if (a->isSeparator())
        return;
    // A lock often closes only a menu's title. Its entries are greyed with it, so that what a screen reader
    // lists and what a shortcut reaches is what the user can choose; each keeps what was last asked of it and
    // takes it back when the title opens.
    const QMenu *in = nullptr;
    // The first QMenu that shows the action is the title above it. A top-level title is shown only
    // on the menu bar, so it follows its own state alone.
    for (QObject *o : a->associatedObjects())
        if ((in = qobject_cast<const QMenu *>(o)))
            break;
    // An entry never asked about counts as wanted on. An entry wanted on under a closed title is
    // greyed, and it turns on again when the title is reapplied.
    a->setEnabled(m_ownEnabled.value(a, true) && (!in || menuOpen(in)));
    // For a submenu title the rule carries down, so a whole subtree follows one title.
    if (const QMenu *sub = a->menu())
        for (QAction *entry : sub->actions())
            applyEnabled(entry);
}

void frmMorvane::runHandler(const QString &name)
{
    // An unknown name or an empty handler does nothing.
    const auto it = m_handlers.constFind(name);
    if (it != m_handlers.constEnd() && *it)
        (*it)();
}

void frmMorvane::setButtonImage(const QString &key, const QString &pictureKey)
{
    // An unknown key is ignored.
    if (QAction *a = m_buttons.value(key)) {
        a->setIcon(Pictures::icon(pictureKey));
        m_buttonImages.insert(key, pictureKey);
    }
}

QAction *frmMorvane::entryAction(const QString &entry) const
{
    // The "button:" prefix is 7 characters long: "button:Operate" reads m_buttons["Operate"].
    return entry.startsWith(QLatin1String("button:")) ? m_buttons.value(entry.mid(7)) : m_items.value(entry);
}

bool frmMorvane::entryKeptOff(const QString &entry) const
{
    return m_heldOff.contains(entry) || leadsToMissingWindow(entry);
}

bool frmMorvane::entryOwnEnabled(const QString &entry, const QAction *a) const
{
    // A button has no title above it, so its current state is its own. A menu entry answers its
    // stored wish.
    return entry.startsWith(QLatin1String("button:")) ? a->isEnabled() : m_ownEnabled.value(a, true);
}

void frmMorvane::setEntryEnabled(const QString &entry, QAction *a, bool enabled)
{
    // A toolbar button has no title above it; a menu entry keeps its own state and is greyed with its title.
    if (entry.startsWith(QLatin1String("button:"))) {
        a->setEnabled(enabled);
        return;
    }
    m_ownEnabled.insert(a, enabled);
    applyEnabled(a);
}

void frmMorvane::setWindowAvailable(SubsystemWindow window, bool available)
{
    if (available)
        m_availableWindows.insert(window);
    else
        m_availableWindows.remove(window);
    // Every entry of that window is recomputed as wanted and not kept off. An entry that was never
    // asked about counts as wanted off, so it stays off even when its window is built.
    for (const QString &entry : MainMenuTable::entriesOf(window)) {
        if (QAction *a = entryAction(entry))
            setEntryEnabled(entry, a, m_wantedEnabled.value(entry, false) && !entryKeptOff(entry));
    }
}

void frmMorvane::holdEntriesOff(const QStringList &entries, bool held)
{
    for (const QString &entry : entries) {
        QAction *a = entryAction(entry);
        // Unknown entries, and entries already held or already released, are skipped, so holding
        // twice does not overwrite the stored wish with false.
        if (!a || m_heldOff.contains(entry) == held)
            continue;
        if (held) {
            // What the entry is now is what was last asked of it, unless its window's absence already keeps that.
            if (!m_entryWindow.contains(entry))
                m_wantedEnabled.insert(entry, entryOwnEnabled(entry, a));
            m_heldOff.insert(entry);
            setEntryEnabled(entry, a, false);
        } else {
            m_heldOff.remove(entry);
            // On release the entry stays off if its window is still missing.
            setEntryEnabled(entry, a, m_wantedEnabled.value(entry, false) && !entryKeptOff(entry));
        }
    }
    // Item > Operate may be among the entries, so the Operate button is brought in line.
    syncOperateButton();
}

bool frmMorvane::windowAvailable(SubsystemWindow window) const { return m_availableWindows.contains(window); }

bool frmMorvane::leadsToMissingWindow(const QString &entry) const
{
    const auto it = m_entryWindow.constFind(entry);
    // Entries that are not tied to a window never count as missing.
    return it != m_entryWindow.constEnd() && !m_availableWindows.contains(*it);
}

void frmMorvane::setItemEnabled(const QString &name, bool enabled)
{
    // Only entries tied to a window or held off record the wish. A held entry asked to turn on
    // records true but stays off, and it turns on when released.
    if (m_entryWindow.contains(name) || m_heldOff.contains(name)) {
        m_wantedEnabled.insert(name, enabled);
        enabled = enabled && !entryKeptOff(name);
    }
    if (name == QLatin1String("mnuPopUp"))
        m_popUpEnabled = enabled;
    // A name without an action only changes the stored wish.
    if (QAction *a = m_items.value(name)) {
        m_ownEnabled.insert(a, enabled);
        applyEnabled(a);
    }
    // The Operate button depends on both of these entries, so a change to either one updates it.
    if (name == QLatin1String("mnuItemOperate") || name == QLatin1String("mnuItem"))
        syncOperateButton();
}

// The Operate button is enabled and disabled together with Item > Operate, and is off while the Item menu is.
void frmMorvane::syncOperateButton()
{
    if (QAction *b = m_buttons.value(QStringLiteral("Operate")))
        b->setEnabled(itemEnabled(QStringLiteral("mnuItemOperate")) && itemEnabled(QStringLiteral("mnuItem")));
}

bool frmMorvane::itemEnabled(const QString &name) const
{
    if (name == QLatin1String("mnuPopUp"))
        return m_popUpEnabled;
    // What the menu logic asked of the entry itself, whatever a closed title above it greys.
    const QAction *a = m_items.value(name);
    // A hidden entry reads as not enabled, and an entry never asked about reads as enabled.
    return a && a->isVisible() && m_ownEnabled.value(a, true);
}

void frmMorvane::setItemVisible(const QString &name, bool visible)
{
    if (QAction *a = m_items.value(name)) {
        a->setVisible(visible);
        // A hidden title closes its entries as a disabled one does.
        if (a->menu())
            applyEnabled(a);
    }
}

bool frmMorvane::itemVisible(const QString &name) const
{
    const QAction *a = m_items.value(name);
    return a && a->isVisible();
}

void frmMorvane::setItemChecked(const QString &name, bool checked)
{
    QAction *a = m_items.value(name);
    // Clearing a mark does not turn a plain command into a check entry.
    if (!a || (!checked && !a->isCheckable()))
        return;
    // Checking a plain command makes it checkable first.
    a->setCheckable(true);
    a->setChecked(checked);
}

bool frmMorvane::itemChecked(const QString &name) const
{
    const QAction *a = m_items.value(name);
    return a && a->isChecked();
}

void frmMorvane::setItemCaption(const QString &name, const QString &caption)
{
    if (QAction *a = m_items.value(name))
        a->setText(caption);
}

void frmMorvane::setButtonEnabled(const QString &key, bool enabled)
{
    // The value asked for Operate is ignored, since the button follows the menu.
    if (key == QLatin1String("Operate")) {
        syncOperateButton();
        return;
    }
    const QString entry = QStringLiteral("button:") + key;
    if (m_entryWindow.contains(entry) || m_heldOff.contains(entry)) {
        m_wantedEnabled.insert(entry, enabled);
        enabled = enabled && !entryKeptOff(entry);
    }
    if (QAction *a = m_buttons.value(key))
        a->setEnabled(enabled);
}

bool frmMorvane::buttonEnabled(const QString &key) const
{
    const QAction *a = m_buttons.value(key);
    return a && a->isEnabled();
}

void frmMorvane::setButtonRangeEnabled(int first, int last, bool enabled)
{
    // Positions count from 1 over m_toolbarEntries, separators included. A first below 1 starts at
    // 1, and a last past the count is cut off there.
    for (int i = qMax(1, first); i <= last && i <= m_toolbarEntries.size(); ++i) {
        QAction *a = m_toolbarEntries[i - 1];
        // A separator has no key in m_buttons, so it is set directly and skips the window and hold
        // rules.
        const QString key = m_buttons.key(a);
        if (!key.isEmpty())
            setButtonEnabled(key, enabled);
        else
            a->setEnabled(enabled);
    }
}

void frmMorvane::mnuViewToolbar_Click()
{
    // The action has already toggled its check mark: it now says what is wanted.
    m_toolbar->setVisible(itemChecked(QStringLiteral("mnuViewToolbar")));
}

// Like the toolbar entry: the check mark already shows what is wanted.
void frmMorvane::mnuViewStatusBar_Click() { statusBar()->setVisible(itemChecked(QStringLiteral("mnuViewStatusBar"))); }
