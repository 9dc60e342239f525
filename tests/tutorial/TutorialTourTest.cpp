// The tour over a recording stand-in for the program: the frame of every Next and Back (the link taken and
// given back, the rules that enable the buttons), the forward walk through all 47 steps and back to step 1,
// the steps that hold Next until the user has acted, the fall-back to step 1, the Index with Continue, and the
// Finish.
#include "tutorial/TutorialDemos.h"
#include "tutorial/TutorialTour.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace tutorial;

namespace {

// The program as the tour sees it: a list of 30 rows keyed L1..L30 in file order, editors opened by key, and a
// log of every demonstration in the order asked.
class FakeDemos : public TutorialDemos
{
public:
    // Each demonstration the tour asks for appends one line, e.g. "open <path>" or "check L3 1";
    // the tests search these strings in order.
    QStringList log;
    // When set, takeLink stores the callback instead of running it, so a test can leave a step
    // waiting for the link and release it later with grant.
    bool deferGrants = false;
    std::function<void()> pendingGrant;
    // takes counts takeLink calls and gives counts giveBackLink calls; the tests compare the two
    // to check that every link taken was handed back.
    int takes = 0, gives = 0;
    // listLoaded and listFile model the open list; listFile keeps its old path after a close, so
    // listNamedOpen must also test listLoaded.
    bool listLoaded = false;
    // When false, the open dialog (TutorialFileOpen) or OpenItemList logs the request but leaves
    // the current list unchanged, like a dialog that was cancelled or opened something else.
    bool fileOpenPicksDemo = true;
    bool openListPicksDemo = true;
    QString listFile;
    // Reported by ownNewListOpen; step 41 holds Next until this is true.
    bool newListOpen = false;
    // Row count of the fake list; selectRow, moveSelection and keyOfRow reject rows past it.
    int rows = 30;
    // Last row selected, 0 until a selectRow succeeds, so currentKey then gives "L0".
    int current = 0;
    // Keys of the open editors: openEditor adds, UpdateItem removes one, closeEditors removes all.
    QSet<QString> editors;

    // std::exchange empties pendingGrant before the call, so the stored callback is run once and
    // not kept.
    void grant() { std::exchange(pendingGrant, {})(); }

    void takeLink(std::function<void()> granted) override
    {
        // The take is counted before deciding whether to defer, so a grant that never comes still
        // counts.
        ++takes;
        if (deferGrants)
            pendingGrant = std::move(granted);
        else
            granted();
    }
    void giveBackLink() override { ++gives; }
    void closeHelp() override {}
    void showHelp(int topic) override { log << QStringLiteral("help %1").arg(topic); }
    void highlight(const TutorialHighlight &) override {}
    void highlightPause(int) override {}
    void stopHighlight() override {}
    // The continuation runs at once, so highlights never delay a step in these tests.
    void afterHighlight(std::function<void()> then) override { then(); }
    void setBusyPointer(bool) override {}

    // Every demo file path the tests expect lies under the folder returned here.
    QString prepareDemoFiles() override
    {
        log << QStringLiteral("prepare");
        return QStringLiteral("/docs/Morvane Item Lists");
    }
    bool itemListLoaded() const override { return listLoaded; }
    bool listNamedOpen(const QString &fileName) const override
    {
        // Only the last path segment is compared, ignoring case: "/x/My.itl" matches "my.itl", and
        // only while a list is loaded.
        return listLoaded && listFile.section(u'/', -1).compare(fileName, Qt::CaseInsensitive) == 0;
    }
    void TutorialFileOpen(const QString &path) override
    {
        log << QStringLiteral("open ") + path;
        // The path is logged either way; the list changes only when the dialog is set to pick it.
        if (fileOpenPicksDemo) {
            listLoaded = true;
            listFile = path;
        }
    }
    void TutorialFileClose() override
    {
        log << QStringLiteral("close list");
        listLoaded = false;
    }
    void OpenItemList(const QString &path) override
    {
        log << QStringLiteral("open list ") + path;
        if (openListPicksDemo) {
            listLoaded = true;
            listFile = path;
        }
    }
    void CheckListItem(const QString &key, bool tick) override
    {
        log << QStringLiteral("check %1 %2").arg(key).arg(tick);
    }
    void RefreshItemList() override {}
    void SaveCheckedFile() override { log << QStringLiteral("save checked"); }
    void TutorialItemUndo() override { log << QStringLiteral("undo"); }
    bool selectRow(int row) override
    {
        // Fails with no list or a row outside 1..rows; current moves only on success.
        if (!listLoaded || row < 1 || row > rows)
            return false;
        current = row;
        return true;
    }
    // The source row is ignored; any target up to rows succeeds.
    bool moveSelection(int, int to) override { return to <= rows; }
    QString keyOfRow(int row) const override
    {
        // Keys are "L" plus the row number inside a loaded list, otherwise an empty string.
        return listLoaded && row >= 1 && row <= rows ? QStringLiteral("L%1").arg(row) : QString();
    }
    QString currentKey() const override { return QStringLiteral("L%1").arg(current); }
    int currentRow() const override { return current; }
    bool ownNewListOpen() const override { return newListOpen; }
    void restoreMainWindow() override {}
    void focusMainWindow() override {}
    void ClearCommandQueue() override { log << QStringLiteral("clear queue"); }

    bool editorOpen(const QString &key) const override { return editors.contains(key); }
    // Always succeeds and records the key, so editorOpen for it is true afterwards.
    bool openEditor(int, const QString &key) override
    {
        log << QStringLiteral("edit ") + key;
        editors.insert(key);
        return true;
    }
    void raiseEditor(const QString &) override {}
    void hideEditor(const QString &) override {}
    void closeEditors() override
    {
        log << QStringLiteral("close editors");
        editors.clear();
    }
    void SelectTabCfigVars(const QString &key, int tab) override
    {
        log << QStringLiteral("tab %1 %2").arg(key).arg(tab);
    }
    void cmdDefSpTb_Click(const QString &, int) override { log << QStringLiteral("speed table"); }
    void Select28SpdTbl(const QString &, bool) override {}
    void functionMapDemo(const QString &, int row, bool demo) override
    {
        log << QStringLiteral("map %1 %2").arg(row).arg(demo);
    }
    void SelCVDescEdit(const QString &, int, int, int) override {}
    void CancelCVVEdit(const QString &) override {}
    void ProgramShow(const QString &) override { log << QStringLiteral("program"); }
    void ProgramQuit(const QString &) override {}
    void UpdateItem(const QString &key) override
    {
        log << QStringLiteral("update ") + key;
        // Updating an item also drops its editor, so editorOpen for that key turns false.
        editors.remove(key);
    }
    // The current row is logged, so "operate 6" shows that row 6 was selected before the operate
    // demo.
    void DemoItemOperate() override { log << QStringLiteral("operate %1").arg(current); }
    void CloseItemOperate() override { log << QStringLiteral("close operate"); }
    bool moveAccessoryPanel(const QString &, int) override { return true; }
    void DemoNCECmndSetup() override { log << QStringLiteral("setup"); }
    void showMacroWindow() override { log << QStringLiteral("macros"); }
    void hideMacroWindow() override {}
    void unloadMacroWindow() override {}
    void cmdMacroQuit_Click() override {}
    bool TutorialRouteNew() override
    {
        log << QStringLiteral("route new");
        return true;
    }
    void TutorialLoadFile(const QString &path) override { log << QStringLiteral("routes ") + path; }
    void TutorialMimicLoad(const QString &path) override { log << QStringLiteral("mimics ") + path; }
    void CascadeMimicsDemo() override {}
    void TutorialDemoBlocks(bool occupied) override { log << QStringLiteral("blocks %1").arg(occupied); }
    void TutorialDemoRoute(int mimic, int col, int row, QChar op) override
    {
        log << QStringLiteral("route %1 %2 %3 %4").arg(mimic).arg(col).arg(row).arg(op);
    }
    void setTileFirst(int) override {}
    void raiseMimic(int, bool) override {}
    void HideMimics() override { log << QStringLiteral("hide mimics"); }
    void ShowMimics() override {}
    void UnloadMimics() override {}
    bool mimicSetLoaded() const override { return true; }
    // The Continue test looks for this line to see the open demo windows put away before a section
    // is rebuilt.
    void putAwayDemoWindows() override { log << QStringLiteral("put away"); }
};

class TutorialTourTest : public ::testing::Test
{
protected:
    FakeDemos d;
    // Members are built in declaration order, so d exists before tour is constructed over it.
    TutorialTour tour{d};

    // The tour's current step, page and button state.
    const TutorialTour::Controls &c() const { return tour.controls(); }
    // Page file name of step n, for comparing with Controls::page.
    QString page(int n) const { return QString::fromLatin1(step(n)->page); }

    // The first Next shows the Index; Continue with section 0 starts at step 2.
    void startAtStep2()
    {
        // Next on step 1 shows the Index without moving; Continue with the default selection, 0,
        // lands on step 2.
        tour.cmdTutorNext_Click();
        tour.cmdTutContinue_Click();
        ASSERT_EQ(c().step, 2);
    }
    // What the user does where a step holds Next, then Back and Next again.
    void actWhereHeld()
    {
        // Steps whose Next is already enabled need nothing.
        if (c().nextEnabled)
            return;
        const int s = c().step;
        // Each held step gets the condition its rule waits for: 41 a new list of the user's own,
        // 43 and 46 an editor for the current row's key, 44 all editors closed.
        if (s == 41)
            d.newListOpen = true;
        if (s == 43 || s == 46)
            d.editors.insert(QStringLiteral("L%1").arg(d.current));
        if (s == 44)
            d.editors.clear();
        // Back and then Next again make the step recheck its rule; the asserts require landing on
        // s-1, then s, with Next now enabled.
        tour.cmdTutorBack_Click();
        ASSERT_EQ(c().step, s - 1);
        tour.cmdTutorNext_Click();
        ASSERT_EQ(c().step, s);
        ASSERT_TRUE(c().nextEnabled) << s;
    }
};

} // namespace

TEST_F(TutorialTourTest, OpensAtStepOneAndTheFirstNextShowsTheIndexWithTheStepUnchanged)
{
    EXPECT_EQ(c().step, 1);
    EXPECT_EQ(c().page, page(1));
    EXPECT_EQ(tour.lngTutorHelpID(), kHelpStart);
    EXPECT_TRUE(c().nextEnabled);
    EXPECT_FALSE(c().backEnabled);
    EXPECT_FALSE(c().indexEnabled);

    tour.cmdTutorNext_Click();
    // At the first Next only the demo files are prepared; no other demonstration runs yet.
    EXPECT_EQ(d.log, QStringList{QStringLiteral("prepare")});
    EXPECT_EQ(c().step, 1);
    EXPECT_EQ(c().page, indexPage());
    EXPECT_TRUE(c().indexShown);
    EXPECT_TRUE(c().continueShown);
    EXPECT_EQ(c().indexSel, 0);
    // While the Index is shown, Next, Back and Index are all disabled; only Continue moves on.
    EXPECT_FALSE(c().nextEnabled || c().backEnabled || c().indexEnabled);
    EXPECT_EQ(d.takes, d.gives);

    // Continue with section 0 and no list: step 2 although no list is open, with Back.
    tour.cmdTutContinue_Click();
    EXPECT_EQ(c().step, 2);
    EXPECT_EQ(c().page, page(2));
    EXPECT_TRUE(c().nextEnabled);
    EXPECT_TRUE(c().backEnabled);
    EXPECT_TRUE(c().indexEnabled);
    EXPECT_FALSE(c().indexShown || c().continueShown || c().waitShown);
}

TEST_F(TutorialTourTest, WalksForwardThroughEveryStepAndBackToStepOne)
{
    startAtStep2();
    // Each Next must land on the following step with that step's page and help topic.
    for (int s = 3; s <= kSteps; ++s) {
        tour.cmdTutorNext_Click();
        ASSERT_EQ(c().step, s);
        ASSERT_EQ(c().page, page(s)) << s;
        ASSERT_EQ(tour.lngTutorHelpID(), step(s)->helpId) << s;
        actWhereHeld();
        ASSERT_TRUE(c().nextEnabled) << s;
        ASSERT_TRUE(c().backEnabled) << s;
        ASSERT_TRUE(c().indexEnabled) << s;
    }
    // On the last step the Next button reads Finish.
    EXPECT_EQ(c().nextCaption, QStringLiteral("Finish"));
    // The demonstrations ran in the windows the steps name, in order.
    const QStringList expected = {
        QStringLiteral("open /docs/Morvane Item Lists/MV-Tutorial-Demo-44.itl"),
        QStringLiteral("edit L1"),
        QStringLiteral("speed table"),
        QStringLiteral("map 3 1"),
        QStringLiteral("program"),
        QStringLiteral("update L1"),
        QStringLiteral("check L3 1"),
        QStringLiteral("check L9 1"),
        QStringLiteral("save checked"),
        QStringLiteral("setup"),
        QStringLiteral("operate 1"),
        QStringLiteral("operate 6"),
        QStringLiteral("close operate"),
        QStringLiteral("macros"),
        QStringLiteral("routes /docs/Morvane Item Lists/RouteList-000-063-Demo-44.rbk"),
        QStringLiteral("mimics /docs/Morvane Item Lists/VudoVizid-MimicList-Demo-44.lmd"),
        QStringLiteral("blocks 1"),
        QStringLiteral("blocks 0"),
        QStringLiteral("route 1 2 5 S"),
        QStringLiteral("route 2 13 2 E"),
        QStringLiteral("route 2 0 15 M"),
        QStringLiteral("route 2 13 2 H"),
        QStringLiteral("clear queue"),
    };
    // Each expected line must be found after the previous match, so the log holds them in this
    // order, though other lines may lie between them.
    qsizetype at = 0;
    for (const QString &e : expected) {
        const qsizetype found = d.log.indexOf(e, at);
        ASSERT_GE(found, 0) << qPrintable(e);
        at = found + 1;
    }

    // Back from every step down to 2; Back stays enabled until step 1 is reached, and leaving the
    // last step turns the caption back to Next.
    for (int s = kSteps; s > 1; --s) {
        ASSERT_EQ(c().step, s);
        tour.cmdTutorBack_Click();
        ASSERT_EQ(c().step, s - 1) << s;
        ASSERT_EQ(c().page, page(s - 1)) << s;
        ASSERT_EQ(tour.lngTutorHelpID(), step(s - 1)->helpId) << s;
        ASSERT_EQ(c().backEnabled, s - 1 > 1) << s;
        if (s == kSteps) {
            EXPECT_EQ(c().nextCaption, QStringLiteral("Next"));
        }
    }
    EXPECT_TRUE(c().nextEnabled);
    EXPECT_FALSE(d.listLoaded); // Back from step 3 closed the demonstration list
    // Every link taken over the whole walk, forward and back, has been given back.
    EXPECT_EQ(d.takes, d.gives);
}

TEST_F(TutorialTourTest, TheOpenDialogCancelledHoldsNextAtStepThreeWithBackToTryAgain)
{
    startAtStep2();
    // The open dialog at step 3 now leaves no list open.
    d.fileOpenPicksDemo = false;
    tour.cmdTutorNext_Click();
    EXPECT_EQ(c().step, 3);
    EXPECT_FALSE(c().nextEnabled);
    EXPECT_TRUE(c().backEnabled);
    // With Next held, focus goes to Back so the user can retry the step.
    EXPECT_EQ(c().focus, TutorialTour::Focus::Back);
    d.fileOpenPicksDemo = true;
    tour.cmdTutorBack_Click();
    // Back and Next again, this time with the dialog opening the demo list, enable Next and move
    // focus to it.
    tour.cmdTutorNext_Click();
    EXPECT_EQ(c().step, 3);
    EXPECT_TRUE(c().nextEnabled);
    EXPECT_EQ(c().focus, TutorialTour::Focus::Next);
}

TEST_F(TutorialTourTest, StepsOnTheExampleListWaitForItAndBackBringsItBackAsTheStepLeftIt)
{
    const QString demoList = QStringLiteral("/docs/Morvane Item Lists/MV-Tutorial-Demo-44.itl");
    const QString own = QStringLiteral("/home/user/My Layout.itl");
    startAtStep2();
    // Steps 3 to 16 run as in a normal forward walk.
    while (c().step < 17)
        tour.cmdTutorNext_Click();
    // The user opens their own list: the step that would commit the item there does nothing and waits.
    d.listFile = own;
    // Cleared so the check below sees only what the attempt at step 17 logged.
    d.log.clear();
    tour.cmdTutorNext_Click();
    EXPECT_EQ(c().step, 17);
    // No demonstration ran, so nothing was committed to the user's list.
    EXPECT_TRUE(d.log.isEmpty()) << qPrintable(d.log.join(QLatin1Char(',')));
    EXPECT_FALSE(c().notice.isEmpty());
    EXPECT_FALSE(c().nextEnabled);
    EXPECT_TRUE(c().backEnabled);
    // Another list opened changes nothing; the example list opened lets Next go on.
    tour.openListChanged();
    EXPECT_FALSE(c().nextEnabled);
    d.listFile = demoList;
    tour.openListChanged();
    EXPECT_TRUE(c().nextEnabled);
    EXPECT_TRUE(c().notice.isEmpty());

    while (c().step < 26)
        tour.cmdTutorNext_Click();
    // Back from step 26 with another list open (or none): the example list first, as steps 18 and 19 left it.
    d.listFile = own;
    // The reopen attempt fails and the user's list stays open.
    d.openListPicksDemo = false;
    d.log.clear();
    tour.cmdTutorBack_Click();
    EXPECT_EQ(c().step, 26); // the user kept their list: Back says so and stays
    EXPECT_FALSE(c().notice.isEmpty());
    EXPECT_TRUE(c().backEnabled);
    // None of the step 25 demonstrations ran, since the tour did not go back.
    EXPECT_TRUE(d.log.filter(QStringLiteral("operate")).isEmpty());
    d.openListPicksDemo = true;
    d.log.clear();
    tour.cmdTutorBack_Click();
    EXPECT_EQ(c().step, 25);
    EXPECT_TRUE(c().notice.isEmpty());
    // Going back reopens the demo list and replays the earlier steps' effects (item update, L9
    // check, operate on rows 1 and 6) before step 25 is shown.
    const QStringList expected = {QStringLiteral("open list ") + demoList, QStringLiteral("update L1"),
                                  QStringLiteral("check L9 1"), QStringLiteral("operate 1"),
                                  QStringLiteral("operate 6")};
    qsizetype at = 0;
    for (const QString &e : expected) {
        const qsizetype found = d.log.indexOf(e, at);
        ASSERT_GE(found, 0) << qPrintable(e);
        at = found + 1;
    }
    // Back all the way ends on step 1's own page, not the stopped page.
    while (c().step > 1)
        tour.cmdTutorBack_Click();
    EXPECT_EQ(c().page, page(1));
}

TEST_F(TutorialTourTest, AClosedEditorOrAClosedListStartsTheTourAgainAtStepOne)
{
    startAtStep2();
    for (int s = 3; s <= 6; ++s)
        tour.cmdTutorNext_Click();
    ASSERT_EQ(c().step, 6);
    d.editors.clear(); // the user closed the tutorial item's editor
    d.log.clear();
    // Next from step 6 finds the editor gone and stops before running the step's tab
    // demonstration.
    tour.cmdTutorNext_Click();
    EXPECT_TRUE(d.log.filter(QStringLiteral("tab")).isEmpty()); // the step's demonstration was skipped
    EXPECT_EQ(c().step, 1);
    EXPECT_EQ(c().page, stoppedPage());
    // The stopped page comes with its own help topic.
    EXPECT_EQ(tour.lngTutorHelpID(), kHelpStopped);
    EXPECT_FALSE(c().backEnabled);
    EXPECT_TRUE(c().indexEnabled);
    EXPECT_TRUE(c().nextEnabled);

    // After a restart the next Next goes on from step 1 to step 2 (the Index was already chosen).
    tour.cmdTutorNext_Click();
    EXPECT_EQ(c().step, 2);
    // A list closed by the user falls back the same way.
    d.listLoaded = true;
    tour.cmdTutorNext_Click();
    tour.cmdTutorNext_Click();
    d.listLoaded = false;
    tour.cmdTutorNext_Click();
    EXPECT_EQ(c().step, 1);
    EXPECT_EQ(c().page, stoppedPage());
}

TEST_F(TutorialTourTest, ContinueRebuildsTheSectionAndLandsOnItsFirstStep)
{
    for (int section = 1; section < kSections; ++section) {
        // A new fake and tour per section, so logs and counts come from this section only.
        FakeDemos demos;
        TutorialTour t(demos);
        t.cmdTutorNext_Click();
        // The section is selected in the Index before Continue.
        t.optIndexSel_Click(section);
        t.cmdTutContinue_Click();
        const int first = sections()[size_t(section)].firstStep;
        EXPECT_EQ(t.controls().step, first) << section;
        EXPECT_EQ(t.controls().page, QString::fromLatin1(step(first)->page)) << section;
        EXPECT_TRUE(t.controls().nextEnabled) << section;
        EXPECT_TRUE(t.controls().backEnabled) << section;
        EXPECT_TRUE(t.bSectionChosen());
        EXPECT_TRUE(demos.log.contains(QStringLiteral("put away")));
        EXPECT_TRUE(demos.log.contains(QStringLiteral("open list /docs/Morvane Item Lists/MV-Tutorial-Demo-44.itl")));
        // The replay is cumulative: the item update from section 2 on, the L8 check from 3, the
        // route file from 6 and the mimic file from 7 (each loaded once), and hide mimics only in
        // section 8.
        EXPECT_EQ(demos.log.contains(QStringLiteral("update L1")), section >= 2) << section;
        EXPECT_EQ(demos.log.contains(QStringLiteral("check L8 1")), section >= 3) << section;
        EXPECT_EQ(demos.log.filter(QStringLiteral("routes ")).size(), section >= 6 ? 1 : 0) << section;
        EXPECT_EQ(demos.log.filter(QStringLiteral("mimics ")).size(), section >= 7 ? 1 : 0) << section;
        EXPECT_EQ(demos.log.contains(QStringLiteral("hide mimics")), section == 8) << section;
        EXPECT_EQ(demos.takes, demos.gives);
        // The Index opens again on the section reached.
        t.cmdTutorIndex_Click();
        // The Index reopens with the selection on the section that was reached.
        EXPECT_EQ(t.controls().indexSel, section);
    }
}

TEST_F(TutorialTourTest, SectionZeroClosesTheOpenListOfferingItsSaveInsteadOfDeletingItsItems)
{
    d.listLoaded = true; // the user's own list
    tour.cmdTutorNext_Click();
    tour.cmdTutContinue_Click();
    // The user's open list is closed through the close path, not emptied; the tour still reaches
    // step 2 with a section chosen.
    EXPECT_TRUE(d.log.contains(QStringLiteral("close list")));
    EXPECT_EQ(c().step, 2);
    EXPECT_TRUE(tour.bSectionChosen());
}

TEST_F(TutorialTourTest, FinishEndsTheTourAndMoreInfoOpensTheTopicOfTheStepShown)
{
    int closed = 0;
    // Counts emissions of closed, so the test can check Finish ends the tour exactly once.
    QObject::connect(&tour, &TutorialTour::closed, [&] { ++closed; });
    tour.cmdTutorHelp_Click();
    ASSERT_FALSE(d.log.isEmpty());
    // More Info logs the topic of the step shown, here step 1.
    EXPECT_EQ(d.log.last(), QStringLiteral("help 436"));
    tour.cmdTutorNext_Click();
    tour.optIndexSel_Click(8);
    tour.cmdTutContinue_Click();
    // Section 8 starts at step 39, whose topic is 437.
    ASSERT_EQ(c().step, 39);
    tour.cmdTutorHelp_Click();
    ASSERT_FALSE(d.log.isEmpty());
    EXPECT_EQ(d.log.last(), QStringLiteral("help 437"));
    // Walk to the last step, acting where a step holds Next; the Next after that is Finish.
    while (c().step < kSteps) {
        tour.cmdTutorNext_Click();
        actWhereHeld();
    }
    tour.cmdTutorNext_Click();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(tour.finished());
    // Finishing leaves no link held.
    EXPECT_EQ(d.takes, d.gives);
}

TEST_F(TutorialTourTest, ClosingWhileAStepWaitsForTheLinkGivesTheLinkBackWhenItComes)
{
    d.deferGrants = true;
    // With grants deferred, the first Next takes the link and waits for it, so the tour reports
    // busy.
    tour.cmdTutorNext_Click();
    EXPECT_TRUE(tour.busy());
    tour.cmdTutorNext_Click(); // a second click while waiting is not a second step
    // Only the first click took the link.
    EXPECT_EQ(d.takes, 1);
    tour.cmdClose_Click();
    // The grant arrives after the tour was closed.
    d.grant();
    EXPECT_TRUE(d.log.isEmpty()); // the step never ran
    // The late grant gives the link back instead of running the step, so gives catches up with
    // takes.
    EXPECT_GE(d.gives, d.takes);
}
