// Back: for every step the action that takes the other windows back to where the step before left them.
#include "tutorial/TutorialTour.h"

#include "tutorial/TutorialDemos.h"

using namespace tutorial;

// Most cases work on the demo windows and break to the shared showStep below; each case that
// returns early calls showStep itself, before or after its demo calls as it needs. Failed comes
// only from case 18, when the tutorial row can't be selected, and from case 26, when
// operateDemoRows fails; every other path returns Done.
TutorialTour::Outcome TutorialTour::backAction(int from, bool editorOk)
{
    TutorialDemos &d = m_demos;
    const int to = from - 1;
    // A reference, so each use reads m_tutorKey as it stands at that moment.
    const QString &key = m_tutorKey;
    // The editor's own restoring runs only while it is open; its page is shown either way.
    const bool editor = editorOk && from >= 6 && from <= 17;

    switch (from) {
    case 2:
        m_c.nextEnabled = !m_heldOutside;
        break;
    case 3:
        // Only the example list is closed; a list of the user's that stayed open stays open.
        if (demoListOpen())
            d.TutorialFileClose();
        m_c.nextEnabled = !m_heldOutside;
        break;
    case 4:
        // The tutorial item's row unselected; the list's first row selected instead.
        d.moveSelection(kTutorItemRow, 1);
        // The tutorial key and row follow the selection, so the steps after this work on row 1's
        // item.
        m_tutorKey = d.keyOfRow(1);
        m_tutorRow = 1;
        break;
    case 5:
        // Step 5's forward action opened or raised the tutorial editor, so going back to step 4
        // closes the editors.
        d.closeEditors();
        break;
    case 7:
    case 8:
        // Back from 7 selects tab 0 and back from 8 selects tab 1: these are the tabs that steps 6
        // and 7 select going forward.
        if (editor)
            d.SelectTabCfigVars(key, from - 7);
        break;
    case 9:
        if (editor) {
            d.SelectTabCfigVars(key, 2);
            d.Select28SpdTbl(key, false);
        }
        break;
    case 10:
        if (editor) {
            d.SelectTabCfigVars(key, 2);
            // The editor returns to tab 2 and step 9's cmdDefSpTb_Click is made again.
            d.cmdDefSpTb_Click(key, 0);
        }
        break;
    case 11:
        if (editor) {
            d.SelectTabCfigVars(key, 3);
            // Step 11 called functionMapDemo with true; here it is called with false, on tab 3,
            // which is step 10's tab.
            d.functionMapDemo(key, 3, false);
        }
        break;
    case 12:
        if (editor)
            d.SelectTabCfigVars(key, 3);
        break;
    case 13:
        if (editor) {
            // CancelCVVEdit runs before the tab change; tab 4 is then shown, as step 12 left it.
            d.CancelCVVEdit(key);
            d.SelectTabCfigVars(key, 4);
            d.SelCVDescEdit(key, 0, 20, 0);
        }
        break;
    case 14:
        if (editor) {
            d.SelectTabCfigVars(key, 4);
            // Step 14's forward action began with CancelCVVEdit, so step 13's two SelCVDescEdit
            // calls are made again on tab 4.
            d.SelCVDescEdit(key, 2, 5, 0);
            d.SelCVDescEdit(key, 2, 5, 5);
        }
        break;
    case 15:
        if (editor)
            d.SelectTabCfigVars(key, 5);
        break;
    case 16:
        if (editor) {
            // ProgramQuit takes the place of step 16's ProgramShow; tab 0 is the tab that step 15
            // selected.
            d.ProgramQuit(key);
            d.SelectTabCfigVars(key, 0);
        }
        break;
    case 17:
        if (editor)
            d.ProgramShow(key);
        break;
    case 18:
        // The editor is rebuilt for step 17. Every editor is closed and TutorialItemUndo runs. The
        // tutorial row is selected again, and the editor is reopened with step 11's
        // functionMapDemo call and tab 0. If the editor doesn't open, step 17's page is shown all
        // the same.
        d.closeEditors();
        d.TutorialItemUndo();
        if (!selectTutorRow(kTutorItemRow))
            return Outcome::Failed;
        if (d.openEditor(m_tutorRow, m_tutorKey)) {
            d.functionMapDemo(m_tutorKey, 3, true);
            d.SelectTabCfigVars(m_tutorKey, 0);
        }
        break;
    case 19:
        for (int i = 0; i < 4; ++i)
            d.TutorialItemUndo();
        break;
    case 21:
        // Step 20 handed SaveCheckedFile to m_afterFlash; back from 21 shows step 20 and saves at
        // once, with nextEnabled false for the duration.
        m_c.nextEnabled = false;
        showStep(to);
        d.SaveCheckedFile();
        m_c.nextEnabled = !m_heldOutside;
        return Outcome::Done;
    case 23:
        // This works as case 21 does, here for step 22's DemoNCECmndSetup.
        showStep(to);
        m_c.nextEnabled = false;
        d.DemoNCECmndSetup();
        m_c.nextEnabled = !m_heldOutside;
        return Outcome::Done;
    case 25:
        d.CloseItemOperate();
        showStep(to);
        // Step 24's page is shown with the checked row selected.
        selectTutorRow(kCheckedRow);
        return Outcome::Done;
    case 26:
        // Step 26 closed what step 25 operated, so the two rows are operated again; this fails as
        // step 25 would.
        if (!operateDemoRows())
            return Outcome::Failed;
        break;
    case 27:
        showStep(to);
        d.cmdMacroQuit_Click();
        return Outcome::Done;
    case 28:
        showStep(to);
        d.TutorialRouteNew();
        return Outcome::Done;
    case 29:
        showStep(to);
        d.showMacroWindow();
        return Outcome::Done;
    case 30:
        showStep(to);
        d.cmdMacroQuit_Click();
        // The mimic set is unloaded only if one is loaded.
        if (d.mimicSetLoaded())
            d.UnloadMimics();
        d.restoreMainWindow();
        return Outcome::Done;
    case 32:
        showStep(to);
        d.TutorialDemoBlocks(false);
        return Outcome::Done;
    case 33:
        showStep(to);
        d.TutorialDemoBlocks(true);
        d.raiseMimic(2, false);
        return Outcome::Done;
    case 34:
        showStep(to);
        d.TutorialDemoRoute(kRouteStart.mimic, kRouteStart.col, kRouteStart.row, u'C');
        return Outcome::Done;
    case 35:
        showStep(to);
        d.TutorialDemoRoute(kRouteEnd.mimic, kRouteEnd.col, kRouteEnd.row, u'C');
        d.TutorialDemoRoute(kRouteStart.mimic, kRouteStart.col, kRouteStart.row, u'S');
        return Outcome::Done;
    case 36:
    case 37:
        showStep(to);
        // After 'C' on the end point, the route calls of steps 34 and 35 are made again in order,
        // and from 37 also step 36's. Then the route table is renewed, the example routes are
        // loaded again and the macro window is quit.
        d.ShowMimics();
        d.TutorialDemoRoute(kRouteEnd.mimic, kRouteEnd.col, kRouteEnd.row, u'C');
        d.TutorialDemoRoute(kRouteStart.mimic, kRouteStart.col, kRouteStart.row, u'S');
        d.CascadeMimicsDemo();
        d.TutorialDemoRoute(kRouteEnd.mimic, kRouteEnd.col, kRouteEnd.row, u'E');
        if (from == 37)
            d.TutorialDemoRoute(kPanelMove.mimic, kPanelMove.col, kPanelMove.row, u'M');
        d.unloadMacroWindow();
        d.TutorialRouteNew();
        d.TutorialLoadFile(demoPath(kDemoRoutes));
        d.cmdMacroQuit_Click();
        d.raiseMimic(1, false);
        d.raiseMimic(2, false);
        return Outcome::Done;
    case 41:
    case 43:
    case 44:
    case 46:
        // Forward steps 41, 43, 44 and 46 call holdUnless; going back, Next depends on
        // m_heldOutside alone.
        m_c.nextEnabled = !m_heldOutside;
        break;
    case 47:
        // Takes back the Finish caption that step 47 set.
        m_c.nextCaption = QStringLiteral("Next");
        break;
    default:
        break;
    }
    showStep(to);
    // When going back to step 3 with an item list loaded, Next is enabled unless held out, and it
    // gets the focus.
    if (from == 4 && d.itemListLoaded()) {
        m_c.nextEnabled = !m_heldOutside;
        m_c.focus = Focus::Next;
    }
    // Steps 5 to 17 show the tutorial editor, so it is raised after the page changes.
    if (from >= 6 && from <= 18 && editorOk)
        d.raiseEditor(m_tutorKey);
    return Outcome::Done;
}
