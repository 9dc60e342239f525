/*
 * Runs the frame around every Next, Back and Continue. A click marks the tour busy and asks
 * TutorialDemos for exclusive use of the link, and the step's work runs only once the grant
 * arrives. finishStep then gives the link back, clears the busy state and redraws. Next's work is
 * split in two: forward() runs the step's action, and endNext waits until the highlight has ended,
 * then runs any deferred part and lets closingPart decide how the buttons come back. Steps that
 * touch the example list never act on another open list; they park the tour with a notice until
 * openListChanged sees the example list open. Close sets m_finished, which every delayed callback
 * checks before it touches the tour.
 */
#include "tutorial/TutorialTour.h"

#include "tutorial/TutorialDemos.h"

#include <QDir>
#include <QPointer>

#include <utility>

using namespace tutorial;

// The tour starts on step 1 with the start help topic. step(1) is always present because 1 is in
// range.
TutorialTour::TutorialTour(TutorialDemos &demos, QObject *parent) : QObject(parent), m_demos(demos)
{
    m_c.page = step(1)->page;
    m_c.step = 1;
    m_helpId = kHelpStart;
}

void TutorialTour::changed() { emit controlsChanged(); }

// An out-of-range number changes nothing. The Index selection moves only on steps that open a
// section: step 5 sets it to 1, and step 6 leaves it as it was.
void TutorialTour::showStep(int n)
{
    const auto s = step(n);
    if (!s)
        return;
    m_c.page = QString::fromLatin1(s->page);
    m_helpId = s->helpId;
    if (s->section >= 0)
        m_c.indexSel = s->section;
    m_c.step = n;
    // Drawn now, before the step's demonstration opens a dialog or flashes a frame.
    changed();
}

// The caller decides Next afterwards; only Back is turned off here.
void TutorialTour::fallBack()
{
    m_c.backEnabled = false;
    m_c.page = stoppedPage();
    m_helpId = kHelpStopped;
    m_c.step = 1;
}

namespace {
const QString kDemoListNotice = QStringLiteral(
    "This step works on the tutorial's example list, MV-Tutorial-Demo-44.itl, which is not open. The tutorial "
    "leaves your own list as it is. Open the example list with File > Open (in the folder Morvane Item Lists) "
    "and Next is enabled again, or press Back.");
const QString kDemoListBackNotice = QStringLiteral(
    "Back needs the tutorial's example list, MV-Tutorial-Demo-44.itl, and it was not opened. The tutorial "
    "leaves your own list as it is. Press Back again to open the example list.");
} // namespace

// An empty m_demoDir means the demonstration files were never prepared in this tour, so no open
// list counts as the example list yet.
bool TutorialTour::demoListOpen() const
{
    // The example list as the tutorial's open dialog takes it: by its name, from whatever folder it was opened.
    return !m_demoDir.isEmpty() && m_demos.itemListLoaded() && m_demos.listNamedOpen(QLatin1String(kDemoList));
}

// m_holdNext keeps closingPart from enabling Next. Back is offered only from step 2 on, since step
// 1 has nothing to go back to.
void TutorialTour::waitForDemoList()
{
    m_waitDemoList = true;
    m_holdNext = true;
    m_c.notice = kDemoListNotice;
    m_c.nextEnabled = false;
    m_c.backEnabled = m_c.step >= 2;
    m_c.indexEnabled = true;
    m_c.focus = m_c.backEnabled ? Focus::Back : Focus::None;
}

// Ignored unless the tour is idle, visible and waiting. Next still stays off while the link's scan
// holds it from outside.
void TutorialTour::openListChanged()
{
    if (!m_waitDemoList || m_busy || m_finished || m_c.indexShown || !demoListOpen())
        return;
    m_waitDemoList = false;
    m_holdNext = false;
    m_c.notice.clear();
    m_c.nextEnabled = !m_heldOutside;
    m_c.focus = Focus::Next;
    changed();
}

// The changes are layered by step. Up to 3, the list is only opened; 4 also selects the tutorial
// row; 5 to 17 also need its editor; 18 applies the mapping demo and commits it; 19 and later also
// tick the rows. It stops with false at the first piece that is missing.
bool TutorialTour::rebuildDemoList(int upTo)
{
    TutorialDemos &d = m_demos;
    if (m_demoDir.isEmpty())
        prepareDemoFiles();
    d.OpenItemList(demoPath(kDemoList));
    if (!demoListOpen())
        return false;
    if (upTo < 4)
        return true;
    if (!selectTutorRow(kTutorItemRow))
        return false;
    if (upTo < 5)
        return true;
    if (!d.editorOpen(m_tutorKey) && !d.openEditor(m_tutorRow, m_tutorKey))
        return false;
    if (upTo < 18)
        return true;
    d.functionMapDemo(m_tutorKey, 3, true);
    d.UpdateItem(m_tutorKey);
    if (upTo >= 19)
        tickDemoRows();
    d.restoreMainWindow();
    return true;
}

// The rows the tour ticks at its step 19, as the step itself ticks them.
void TutorialTour::tickDemoRows()
{
    // The three fixed keys are ticked first, then the key found at row 9.
    for (const char *key : kCheckedKeys)
        m_demos.CheckListItem(QLatin1String(key), true);
    // Row 9's key is read when the code runs, because Update Item adds the tutorial item again as
    // that row. An empty key means there is no such row, and it is skipped.
    const QString last = m_demos.keyOfRow(kCheckedRow);
    if (!last.isEmpty())
        m_demos.CheckListItem(last, true);
    // One refresh after all the ticks, not one per tick.
    m_demos.RefreshItemList();
}

QString TutorialTour::demoPath(const char *name) const { return QDir(m_demoDir).filePath(QString::fromLatin1(name)); }

void TutorialTour::prepareDemoFiles() { m_demoDir = m_demos.prepareDemoFiles(); }

// When the condition holds, only the focus moves, and enabling Next is left to closingPart.
// Otherwise Next is held and Back gets the focus.
void TutorialTour::holdUnless(bool condition)
{
    if (condition) {
        m_c.focus = Focus::Next;
    } else {
        m_holdNext = true;
        m_c.focus = Focus::Back;
    }
}

// ---- Next ---------------------------------------------------------------------------------------------------

void TutorialTour::cmdTutorNext_Click()
{
    // A second click while the link is awaited is dropped, so no step is queued twice.
    if (m_busy || m_finished || !m_c.nextEnabled)
        return;
    withLink(&TutorialTour::runNext);
}

// m_busy is set before the request, so the buttons ignore clicks until finishStep clears it.
void TutorialTour::withLink(void (TutorialTour::*granted)())
{
    m_busy = true;
    m_demos.setBusyPointer(true);
    // Next, Back and Index are drawn disabled while the step waits and works.
    changed();
    // The QPointer lets the callback see whether the tour was destroyed while it waited.
    QPointer<TutorialTour> self(this);
    m_demos.takeLink([self, demos = &m_demos, granted] {
        if (!self || self->m_finished) {
            demos->giveBackLink(); // the tour ended while it waited: the hold goes straight back
            return;
        }
        // The link is marked held first, so that releaseLink gives it back after the step's work.
        self->linkGranted();
        (self.data()->*granted)();
    });
}

// Runs with the link held. It clears every wait and hold left by the previous step before the next
// one runs.
void TutorialTour::runNext()
{
    m_demos.closeHelp();
    m_demos.stopHighlight();
    m_c.nextEnabled = false;
    m_c.indexEnabled = false;
    m_c.focus = Focus::None;
    m_noListNeeded = false;
    m_holdNext = false;
    m_waitDemoList = false;
    m_afterFlash = nullptr;
    m_c.notice.clear();
    // Worked out for the step being left. Leaving steps 5 to 17 needs the tutorial item's CV
    // editor open.
    const bool editorOk = !editorStep(m_c.step) || m_demos.editorOpen(m_tutorKey);
    m_c.indexShown = false;
    m_c.waitShown = false;
    m_c.continueShown = false;
    changed();
    // The steps that show or change the example list never work on another list the user has open.
    const int to = m_c.step + 1;
    // The check applies only when some list is loaded and it is not the example list. Step 3 is
    // let through.
    if (to != 3 && needsDemoList(to) && m_demos.itemListLoaded() && !demoListOpen()) {
        waitForDemoList();
        finishStep();
        return;
    }
    const Outcome o = forward(editorOk);
    // Ended comes only from Next on step 47, which has already closed the tour, so there is no
    // highlight to wait for.
    if (o == Outcome::Ended) {
        finishStep();
        return;
    }
    // The rest of the step, and the buttons, wait until the step's highlight has ended.
    QPointer<TutorialTour> self(this);
    // A Close that happens before the flash ends drops the rest of the step.
    m_demos.afterHighlight([self, o, editorOk] {
        if (self && self->m_busy && !self->m_finished)
            self->endNext(o, editorOk);
    });
}

void TutorialTour::endNext(Outcome o, bool editorOk)
{
    // The deferred part is cleared before it runs, so it runs at most once.
    if (auto then = std::exchange(m_afterFlash, nullptr))
        then();
    // The Error page replaces the step's page, but closingPart still decides the buttons.
    if (o == Outcome::Failed)
        showPage(errorPage());
    closingPart(editorOk);
    finishStep();
}

void TutorialTour::closingPart(bool editorOk)
{
    // The tour may go on if a list is open, or the step needs none, and the editor check passed.
    const bool mayGoOn = (m_demos.itemListLoaded() || m_noListNeeded) && editorOk;
    if (mayGoOn && !m_holdNext) {
        m_c.nextEnabled = !m_heldOutside;
    } else if (m_holdNext && editorOk) {
        m_c.backEnabled = true;
        m_c.nextEnabled = false;
        m_c.focus = Focus::Back;
    } else {
        fallBack();
        m_c.nextEnabled = !m_heldOutside;
    }
    m_c.indexEnabled = true;
}

void TutorialTour::releaseLink()
{
    // The flag makes the give-back happen once, even when both Close and finishStep call this.
    if (m_linkHeld) {
        m_linkHeld = false;
        m_demos.giveBackLink();
    }
}

void TutorialTour::finishStep()
{
    releaseLink();
    m_demos.setBusyPointer(false);
    m_busy = false;
    // No redraw after Close, because the window is going.
    if (!m_finished)
        changed();
}

TutorialTour::Outcome TutorialTour::forward(bool editorOk)
{
    const int from = m_c.step;
    // Next on step 47 is Finish: it sets the finish help topic and counter 0, then closes the
    // tour.
    if (from == kSteps) {
        m_helpId = kHelpFinish;
        m_c.step = 0;
        cmdClose_Click();
        return Outcome::Ended;
    }
    // A counter outside 1..47, such as the 0 left by Finish, goes back to step 1 without running
    // any action.
    if (from < 1 || from > kSteps) {
        m_c.page = step(1)->page;
        m_c.step = 1;
        m_helpId = kHelpStart;
        return Outcome::Done;
    }
    return forwardAction(from + 1, editorOk);
}

void TutorialTour::holdNextFromOutside(bool held)
{
    m_heldOutside = held;
    if (held) {
        m_c.nextEnabled = false;
    } else if (!m_busy && !m_c.indexShown && !m_holdNext) {
        m_c.nextEnabled = true;
    }
    changed();
}

// ---- Back ---------------------------------------------------------------------------------------------------

void TutorialTour::cmdTutorBack_Click()
{
    if (m_busy || m_finished || !m_c.backEnabled)
        return;
    withLink(&TutorialTour::runBack);
}

void TutorialTour::runBack()
{
    m_demos.closeHelp();
    m_demos.stopHighlight();
    m_c.backEnabled = false;
    m_c.focus = Focus::None;
    m_c.notice.clear();
    m_waitDemoList = false;
    const int from = m_c.step;
    // Back over the steps on the example list brings that list back first, as the step left it.
    if (from >= 4 && from <= 26 && !demoListOpen() && !rebuildDemoList(from)) {
        m_c.notice = kDemoListBackNotice;
        m_c.backEnabled = true;
        m_c.focus = Focus::Back;
        finishStep();
        return;
    }
    // When going back, only steps 6 to 17 need the editor. For example, from 10 with the editor
    // closed, editorOk is false and the counter resets to 1.
    const bool editorOk = from <= 5 || from >= 18 || m_demos.editorOpen(m_tutorKey);
    const Outcome o = (from >= 2 && from <= kSteps) ? backAction(from, editorOk) : Outcome::Done;
    if (o == Outcome::Failed)
        showPage(errorPage());
    // Reaching step 1, or failing the editor check, leaves Back off and sets the counter and help
    // to the start.
    if (editorOk && m_c.step != 1) {
        m_c.backEnabled = true;
    } else {
        m_helpId = kHelpStart;
        m_c.step = 1;
    }
    finishStep();
}

// ---- The Index ----------------------------------------------------------------------------------------------

void TutorialTour::cmdTutorIndex_Click()
{
    // A busy tour blocks the Index, except while the counter is on step 1.
    if (m_finished || (m_busy && m_c.step != 1))
        return;
    m_c.waitShown = false;
    m_c.backEnabled = false;
    m_c.nextEnabled = false;
    m_c.indexEnabled = false;
    m_c.notice.clear();
    m_waitDemoList = false;
    m_c.page = indexPage();
    m_c.indexShown = true;
    m_c.indexListEnabled = true;
    m_c.continueShown = true;
    m_c.focus = Focus::Continue;
    m_helpId = kHelpStart;
    changed();
}

void TutorialTour::optIndexSel_Click(int index)
{
    // Ignored while Continue is running, because the list is disabled then.
    if (index < 0 || index >= kSections || !m_c.indexListEnabled)
        return;
    m_c.indexSel = index;
}

void TutorialTour::cmdTutContinue_Click()
{
    if (m_busy || m_finished || !m_c.continueShown)
        return;
    m_c.indexListEnabled = false;
    // Once any section other than the first is picked, m_sectionChosen stays set for the rest of
    // the tour.
    if (m_c.indexSel != 0)
        m_sectionChosen = true;
    if (m_sectionChosen)
        m_c.waitShown = true;
    m_busy = true;
    changed();
    withLink(&TutorialTour::runContinue);
}

// Runs inside the same link grant as Continue. continueRebuild sets the counter, and runNext then
// moves to the section's first step: section 2 sets 17 and shows 18.
void TutorialTour::runContinue()
{
    continueRebuild(m_c.indexSel);
    m_c.indexEnabled = true;
    m_c.continueShown = false;
    m_c.indexListEnabled = true;
    runNext();
}

void TutorialTour::cmdTutorHelp_Click() { m_demos.showHelp(m_helpId); }

// ---- Close --------------------------------------------------------------------------------------------------

void TutorialTour::cmdClose_Click()
{
    if (m_finished)
        return;
    // Set first, so the pending link and highlight callbacks see the tour as ended.
    m_finished = true;
    m_afterFlash = nullptr;
    m_demos.closeHelp();
    m_demos.stopHighlight();
    if (m_busy) {
        // A step still waiting for the link ends here: its grant, when it comes, goes straight back.
        releaseLink();
        m_demos.setBusyPointer(false);
        m_busy = false;
    }
    emit closed();
}

// ---- Continue: the state the earlier steps would have left ----------------------------------------------------

void TutorialTour::continueRebuild(int section)
{
    // Each section rebuilds on top of the previous one. Section 0 closes the list, 1 selects the
    // tutorial row, 2 applies the mapping demo in a hidden editor, 3 commits it and ticks rows, 6
    // loads the routes, 7 loads the mimics, and 8 hides them.
    TutorialDemos &d = m_demos;
    if (m_demoDir.isEmpty())
        prepareDemoFiles();
    d.restoreMainWindow();
    d.putAwayDemoWindows();
    const auto counterOf = [](int s) { return sections()[size_t(s)].counter; };
    if (section == 0) {
        // The list is closed the way File > Close closes it: a list with unsaved changes is offered for saving.
        if (d.itemListLoaded())
            d.TutorialFileClose();
        m_sectionChosen = true;
        m_c.step = counterOf(0);
        return;
    }
    // The counter is set before the list opens. If the example list does not open, the step that
    // Next then runs waits for it.
    m_c.step = counterOf(section);
    d.OpenItemList(demoPath(kDemoList));
    // The user kept another list: the next step waits for the example list.
    if (!demoListOpen() || !selectTutorRow(kTutorItemRow))
        return;
    if (section == 1) {
        m_c.backEnabled = true;
        d.restoreMainWindow();
        return;
    }
    if (!d.editorOpen(m_tutorKey) && !d.openEditor(m_tutorRow, m_tutorKey))
        return;
    // The editor stays open for the editor check, but hidden out of the user's way.
    d.hideEditor(m_tutorKey);
    d.functionMapDemo(m_tutorKey, 3, true);
    if (section == 2) {
        m_c.backEnabled = true;
        return;
    }
    d.UpdateItem(m_tutorKey);
    tickDemoRows();
    d.restoreMainWindow();
    if (section == 3)
        return;
    m_c.backEnabled = true;
    if (section <= 5)
        return;
    d.showMacroWindow();
    d.TutorialLoadFile(demoPath(kDemoRoutes));
    if (section == 6) {
        d.hideMacroWindow();
        return;
    }
    // The macro window is quit before the mimics load, for sections 7 and 8.
    d.cmdMacroQuit_Click();
    d.TutorialMimicLoad(demoPath(kDemoMimics));
    if (section == 8)
        d.HideMimics();
}
