// The forward action of every step: what Next does in the other windows on its way to the step.
#include "tutorial/TutorialTour.h"

#include "tutorial/TutorialDemos.h"

using namespace tutorial;

namespace {

// Builds a main-window menu place: no window, "menu:" plus the menu name, and "button:" plus the
// item name, or an empty second part when button is null. For example, ("mnuFile", "Open") gives
// "menu:mnuFile" and "button:Open".
TutorialHighlight tutorMenuPlace(const char *menu, const char *button)
{
    return {QString(), QStringLiteral("menu:") + QLatin1String(menu),
            button ? QStringLiteral("button:") + QLatin1String(button) : QString()};
}

// Builds a place in a named window; the second part is optional.
TutorialHighlight tutorWindowPlace(const QString &window, const QString &first, const QString &second = QString())
{
    return {window, first, second};
}

} // namespace

// On failure m_tutorKey and m_tutorRow keep their old values; they change only when the demos'
// selection moved.
bool TutorialTour::selectTutorRow(int row)
{
    if (!m_demos.selectRow(row))
        return false;
    m_tutorKey = m_demos.currentKey();
    m_tutorRow = m_demos.currentRow();
    return true;
}

// Operates the loco row, then the accessory row, and returns false at the first row that can't be
// selected. On success m_tutorKey and m_tutorRow hold the accessory row's values. Forward step 25
// and Back from 26 both use it.
bool TutorialTour::operateDemoRows()
{
    if (!selectTutorRow(kLocoRow))
        return false;
    m_demos.DemoItemOperate();
    if (!selectTutorRow(kAccessoryRow))
        return false;
    m_demos.DemoItemOperate();
    // The accessory panel is moved clear of the throttle.
    m_demos.moveAccessoryPanel(QLatin1String(kAccessoryKey), 260);
    return true;
}

// Ended comes only when the first Next of a tour with no section chosen opens the Index. Failed
// comes when a row can't be selected at steps 4 and 25, when the editor won't open at step 5, or
// when step 19 finds no key at kCheckedRow. Every other path returns Done.
TutorialTour::Outcome TutorialTour::forwardAction(int to, bool editorOk)
{
    TutorialDemos &d = m_demos;
    // This is the editor window's name for the tutorial key: key "12" gives "ConfigVars12".
    const QString editor = QStringLiteral("ConfigVars") + m_tutorKey;
    // For example, tab.arg(3) gives "tab:3".
    const QString tab = QStringLiteral("tab:%1");

    if (to == 2) {
        // This runs before the section check, so the example files are prepared whether the tour
        // goes on or shows the Index.
        prepareDemoFiles();
        if (!m_sectionChosen) {
            // The first Next of a fresh tour shows the Index; the step stays 1.
            cmdTutorIndex_Click();
            return Outcome::Ended;
        }
    }
    // The page is shown before the editor check, so an editor step with the editor closed still
    // shows its page.
    showStep(to);
    // The editor's steps do nothing in a closed editor: the closing part then starts the tour again.
    if (to >= 6 && to <= 18 && !editorOk)
        return Outcome::Done;

    switch (to) {
    case 2:
        m_c.backEnabled = true;
        m_noListNeeded = true;
        d.restoreMainWindow();
        d.highlight(tutorMenuPlace("mnuFile", "Open"));
        break;
    case 3:
        // Back stays off while the file is being opened.
        m_c.backEnabled = false;
        d.TutorialFileOpen(demoPath(kDemoList));
        m_c.backEnabled = true;
        if (demoListOpen()) {
            m_c.focus = Focus::Next;
        } else {
            // The open dialog was cancelled or another file chosen: a list of the user's stays open, untouched,
            // and Next waits for the example list.
            waitForDemoList();
        }
        break;
    case 4:
        if (!selectTutorRow(kTutorItemRow))
            return Outcome::Failed;
        d.restoreMainWindow();
        d.focusMainWindow();
        d.highlight({QString(), QStringLiteral("row:%1").arg(kTutorItemRow), QString()});
        break;
    case 5:
        // An editor that is already open is only raised. Otherwise it is opened for the tutorial
        // row, and if that fails the step ends with Failed after its page has been shown.
        if (d.editorOpen(m_tutorKey)) {
            d.raiseEditor(m_tutorKey);
        } else if (!d.openEditor(m_tutorRow, m_tutorKey)) {
            return Outcome::Failed;
        }
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorMenuPlace("mnuItem", "EditCV"));
        d.highlight(tutorWindowPlace(editor, tab.arg(0), QStringLiteral("page")));
        break;
    case 6:
    case 7:
    case 8:
    case 10:
    case 14: {
        // Each step maps to a tab: steps 6, 7 and 8 give tabs 0, 1 and 2, step 10 gives tab 3 and
        // step 14 gives tab 5.
        const int t = to == 10 ? 3 : to == 14 ? 5 : to - 6;
        if (to == 14)
            d.CancelCVVEdit(m_tutorKey);
        d.SelectTabCfigVars(m_tutorKey, t);
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorWindowPlace(editor, tab.arg(t), QStringLiteral("page")));
        break;
    }
    case 9:
        d.cmdDefSpTb_Click(m_tutorKey, 0);
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorWindowPlace(editor, QStringLiteral("cmdDefSpTb0")));
        break;
    case 11:
        d.functionMapDemo(m_tutorKey, 3, true);
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorWindowPlace(editor, QStringLiteral("page")));
        break;
    case 12:
        d.SelectTabCfigVars(m_tutorKey, 4);
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorWindowPlace(editor, tab.arg(4), QStringLiteral("page")));
        d.highlight(tutorWindowPlace(editor, QStringLiteral("sstCVDescrs")));
        break;
    case 13:
        d.SelCVDescEdit(m_tutorKey, 2, 5, 0);
        d.SelCVDescEdit(m_tutorKey, 2, 5, 5);
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorWindowPlace(editor, QStringLiteral("sstCVDescrs"), QStringLiteral("lstSndCV")));
        // A 2000 ms gap separates the descriptor highlight from the value frame's highlight.
        d.highlightPause(2000);
        d.highlight(tutorWindowPlace(editor, QStringLiteral("fraCVValue")));
        break;
    case 15:
        d.SelectTabCfigVars(m_tutorKey, 0);
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorWindowPlace(editor, QStringLiteral("cmdProgram"), QStringLiteral("cmdVerify")));
        break;
    case 16:
        d.ProgramShow(m_tutorKey);
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorWindowPlace(editor, QStringLiteral("cmdProgram"), QStringLiteral("page")));
        break;
    case 17:
        d.ProgramQuit(m_tutorKey);
        d.raiseEditor(m_tutorKey);
        d.SelectTabCfigVars(m_tutorKey, 0);
        d.raiseEditor(m_tutorKey);
        d.highlight(tutorWindowPlace(editor, QStringLiteral("cmdUpdate")));
        break;
    case 18:
        // Back is off while UpdateItem runs and comes on again after it.
        m_c.backEnabled = false;
        d.UpdateItem(m_tutorKey);
        m_c.backEnabled = true;
        d.restoreMainWindow();
        d.focusMainWindow();
        d.highlight({QString(), QStringLiteral("lastrow"), QString()});
        break;
    case 19:
        // Each listed key is checked, then the key found at kCheckedRow. If that key is empty, the
        // step ends with Failed, but the listed keys are already checked by then.
        for (const char *key : kCheckedKeys)
            d.CheckListItem(QLatin1String(key), true);
        {
            const QString last = d.keyOfRow(kCheckedRow);
            if (last.isEmpty())
                return Outcome::Failed;
            d.CheckListItem(last, true);
        }
        d.RefreshItemList();
        d.restoreMainWindow();
        d.highlight({QString(), QStringLiteral("checks"), QString()});
        break;
    case 20:
        d.highlight(tutorMenuPlace("mnuFile", "SaveCheck"));
        // The save is handed to m_afterFlash instead of being made here; Back from 21 makes it
        // directly.
        m_afterFlash = [this] { m_demos.SaveCheckedFile(); };
        break;
    case 21:
        d.restoreMainWindow();
        d.highlight(tutorMenuPlace("mnuEdit", "Undo"));
        break;
    case 22:
        d.restoreMainWindow();
        d.highlight(tutorMenuPlace("mnuNCE", nullptr));
        // As at step 20, the action is stored, here DemoNCECmndSetup.
        m_afterFlash = [this] { m_demos.DemoNCECmndSetup(); };
        m_c.backEnabled = true;
        break;
    case 23:
        d.restoreMainWindow();
        d.highlight(tutorMenuPlace("mnuItem", "Operate"));
        break;
    case 24:
        d.restoreMainWindow();
        d.highlight(tutorMenuPlace("mnuItem", "EditCV"));
        break;
    case 25:
        // Failed comes if either demo row can't be selected.
        if (!operateDemoRows())
            return Outcome::Failed;
        break;
    case 26:
        // What step 25 operated is closed before the route menu is pointed at.
        d.CloseItemOperate();
        d.restoreMainWindow();
        d.highlight(tutorMenuPlace("mnuRoute", "RouteMacroTable"));
        break;
    case 27:
        d.showMacroWindow();
        d.highlight(tutorWindowPlace(QStringLiteral("RouteMacroSetup"), QStringLiteral("cmdLoadFile")));
        break;
    case 28:
        d.TutorialLoadFile(demoPath(kDemoRoutes));
        break;
    case 29:
        d.cmdMacroQuit_Click();
        d.restoreMainWindow();
        d.highlight(tutorMenuPlace("mnuMimic", "FindRoute"));
        break;
    case 30:
        d.TutorialMimicLoad(demoPath(kDemoMimics));
        d.CascadeMimicsDemo();
        break;
    case 31:
        // Step 31 only shows its page.
        break;
    case 32:
    case 33:
        // Step 32 passes true and step 33 passes false; Back from each passes the opposite.
        d.TutorialDemoBlocks(to == 32);
        break;
    case 34:
        // Step 34 sets tile 1 first and raises mimic 1 with true; steps 35 and 36 set tile 2 and
        // raise mimic 2 with false.
        d.setTileFirst(1);
        d.TutorialDemoRoute(kRouteStart.mimic, kRouteStart.col, kRouteStart.row, u'S');
        d.CascadeMimicsDemo();
        d.raiseMimic(1, true);
        break;
    case 35:
    case 36:
        d.setTileFirst(2);
        // Step 35 applies 'E' at the end point and step 36 applies 'M' at the panel-move point.
        // The highlight matches: cmdFindRoute for 35 and pbxFindRoute for 36.
        if (to == 35)
            d.TutorialDemoRoute(kRouteEnd.mimic, kRouteEnd.col, kRouteEnd.row, u'E');
        else
            d.TutorialDemoRoute(kPanelMove.mimic, kPanelMove.col, kPanelMove.row, u'M');
        d.CascadeMimicsDemo();
        d.raiseMimic(2, false);
        d.highlight(tutorWindowPlace(QStringLiteral("Mimic-02"),
                                     to == 35 ? QStringLiteral("cmdFindRoute") : QStringLiteral("pbxFindRoute")));
        break;
    case 37:
        d.TutorialDemoRoute(kRouteEnd.mimic, kRouteEnd.col, kRouteEnd.row, u'H');
        d.cmdMacroQuit_Click();
        d.restoreMainWindow();
        d.highlight(tutorMenuPlace("mnuHelp", "Help"));
        break;
    case 39:
        d.ClearCommandQueue();
        break;
    case 41:
        // Step 41 is held unless the user's own new list is open. Steps 43 and 46 are held unless
        // an editor is open for the selection, and step 44 unless it is closed.
        holdUnless(d.ownNewListOpen());
        break;
    case 43:
    case 46:
        // The user's selection replaces the tutorial item, so these steps follow the item the user
        // chose.
        m_tutorKey = d.currentKey();
        m_tutorRow = d.currentRow();
        if (d.editorOpen(m_tutorKey))
            d.raiseEditor(m_tutorKey);
        holdUnless(d.editorOpen(m_tutorKey));
        break;
    case 44:
        holdUnless(!d.editorOpen(m_tutorKey));
        break;
    case 47:
        // Back from 47 sets the caption to Next again.
        m_c.nextCaption = QStringLiteral("Finish");
        if (d.editorOpen(m_tutorKey))
            d.raiseEditor(m_tutorKey);
        break;
    default:
        break;
    }
    // Steps with no case, such as 38, 40 and 42, only show their page.
    return Outcome::Done;
}
