// The tutorial's fixed data: every step's page, help topic, section and Next rule, the Index's sections, and the
// start-up rule.
#include "tutorial/TutorialStartRule.h"
#include "tutorial/TutorialSteps.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace tutorial;

namespace {

// One expected row per step: the step number to look up, the help topic More Info opens, the Index
// section the step opens (-1 where it opens none), and the rule that can hold Next on that step.
struct StepRow {
    int step;
    int helpId;
    int section;
    NextRule next;
};

// Help topic, the section a step opens and when Next stays held, for every step.
const StepRow kStepRows[] = {
    {1, 436, 0, NextRule::Enabled},
    {2, 440, -1, NextRule::Enabled},
    {3, 442, -1, NextRule::ListOpen},
    {4, 441, -1, NextRule::Enabled},
    {5, 451, 1, NextRule::Enabled},
    {6, 452, -1, NextRule::Enabled},
    {7, 452, -1, NextRule::Enabled},
    {8, 461, -1, NextRule::Enabled},
    {9, 461, -1, NextRule::Enabled},
    {10, 462, -1, NextRule::Enabled},
    {11, 462, -1, NextRule::Enabled},
    {12, 463, -1, NextRule::Enabled},
    {13, 463, -1, NextRule::Enabled},
    {14, 464, -1, NextRule::Enabled},
    {15, 452, -1, NextRule::Enabled},
    {16, 467, -1, NextRule::Enabled},
    {17, 452, -1, NextRule::Enabled},
    {18, 442, 2, NextRule::Enabled},
    {19, 442, -1, NextRule::Enabled},
    {20, 442, -1, NextRule::Enabled},
    {21, 444, -1, NextRule::Enabled},
    {22, 512, 3, NextRule::Enabled},
    {23, 468, 4, NextRule::Enabled},
    {24, 481, -1, NextRule::Enabled},
    {25, 469, -1, NextRule::Enabled},
    {26, 486, 5, NextRule::Enabled},
    {27, 487, -1, NextRule::Enabled},
    {28, 487, -1, NextRule::Enabled},
    {29, 501, 6, NextRule::Enabled},
    {30, 504, -1, NextRule::Enabled},
    {31, 602, -1, NextRule::Enabled},
    {32, 602, -1, NextRule::Enabled},
    {33, 501, -1, NextRule::Enabled},
    {34, 505, -1, NextRule::Enabled},
    {35, 505, -1, NextRule::Enabled},
    {36, 505, -1, NextRule::Enabled},
    {37, 548, 7, NextRule::Enabled},
    {38, 531, -1, NextRule::Enabled},
    {39, 437, 8, NextRule::Enabled},
    {40, 442, -1, NextRule::Enabled},
    {41, 437, -1, NextRule::OwnNewList},
    {42, 451, -1, NextRule::Enabled},
    {43, 463, -1, NextRule::CurrentEditorOpen},
    {44, 442, -1, NextRule::TutorEditorClosed},
    {45, 451, -1, NextRule::Enabled},
    {46, 466, -1, NextRule::CurrentEditorOpen},
    {47, 466, -1, NextRule::Finish},
};

// Joins a sub-directory name onto the data root given by MORVANE_DATA_DIR, so "help" gives
// <root>/help; the page and topic checks below both resolve their files through it.
QString tutorialDataDir(const char *sub) { return QDir(QStringLiteral(MORVANE_DATA_DIR)).filePath(QLatin1String(sub)); }

} // namespace

// Compares each row with what step() returns, requires that no two steps share a page, checks that
// every page and topic file exists on disk, and checks that numbers outside 1..kSteps find no
// step.
TEST(TutorialSteps, EveryStepHasItsTopicSectionRuleAndAPageOfItsOwn)
{
    // The table must have exactly kSteps rows, so a step added without a row (or a row without a
    // step) stops the test before the loop.
    ASSERT_EQ(std::size(kStepRows), size_t(kSteps));
    QSet<QString> pages;
    for (const StepRow &r : kStepRows) {
        const auto s = step(r.step);
        // ASSERT ends the test here because every check below dereferences s.
        ASSERT_TRUE(s) << r.step;
        EXPECT_EQ(s->number, r.step);
        EXPECT_EQ(s->helpId, r.helpId) << r.step;
        EXPECT_EQ(s->section, r.section) << r.step;
        EXPECT_EQ(s->next, r.next) << r.step;
        const QString page = QString::fromLatin1(s->page);
        // pages collects each page as the loop goes, so a page reused by any later step is caught
        // in this single pass.
        EXPECT_FALSE(pages.contains(page)) << r.step;
        pages.insert(page);
        // The page and the help topic More Info opens are shipped.
        EXPECT_TRUE(QFile::exists(QDir(tutorialDataDir("tutorial")).filePath(page))) << qPrintable(page);
        // The topic file name is built from the id, so helpId 436 requires topic-436.html in the
        // help directory.
        EXPECT_TRUE(
            QFile::exists(QDir(tutorialDataDir("help")).filePath(QStringLiteral("topic-%1.html").arg(r.helpId))))
            << r.helpId;
    }
    // Step numbers are 1-based, so both 0 and one past the last step (48) must return an empty
    // result.
    EXPECT_FALSE(step(0));
    EXPECT_FALSE(step(48));
    // The error, stopped and Index pages belong to no step row, so they are checked separately.
    for (const QString &page : {errorPage(), stoppedPage(), indexPage()})
        EXPECT_TRUE(QFile::exists(QDir(tutorialDataDir("tutorial")).filePath(page))) << qPrintable(page);
    // These topics belong to no step either, so their files are checked here.
    for (int topic : {kHelpStart, kHelpStopped, kHelpFinish})
        EXPECT_TRUE(QFile::exists(QDir(tutorialDataDir("help")).filePath(QStringLiteral("topic-%1.html").arg(topic))));
}

TEST(TutorialSteps, EachSectionRestartsOneStepBeforeTheStepThatOpensIt)
{
    // Section 0 starts at step 2 even though step 1's row holds section 0; every later entry is
    // the step whose section column equals its index, e.g. section 2 at step 18.
    const int opens[kSections] = {2, 5, 18, 22, 23, 26, 29, 37, 39};
    for (int i = 0; i < kSections; ++i) {
        const Section &s = sections()[size_t(i)];
        EXPECT_EQ(s.firstStep, opens[i]) << i;
        // The counter is one below the first step, e.g. section 3 opens at step 22, so its counter
        // must be 21.
        EXPECT_EQ(s.counter, opens[i] - 1) << i;
        // The caption names the step it starts at; from section 1 on that step opens the section.
        EXPECT_TRUE(QString::fromLatin1(s.caption).endsWith(QStringLiteral("  (%1)").arg(opens[i]))) << i;
        // Section 0 is skipped because its first step, 2, has section -1.
        if (i > 0) {
            EXPECT_EQ(step(opens[i])->section, i);
        }
    }
}

TEST(TutorialStartRule, ShowsOnceAfterStartUpUnlessSwitchedOffAListIsOpenOrItWasClosed)
{
    // atStart goes to programStarted, startupDone says whether startupFinished is called, listOpen
    // goes to showNow, closedBefore says whether closed is called first, and shown is the expected
    // result.
    struct Case {
        bool atStart;
        bool startupDone;
        bool listOpen;
        bool closedBefore;
        bool shown;
    };
    const Case cases[] = {
        {true, true, false, false, true},   // the first start: shown
        {false, true, false, false, false}, // "Do not display at start-up" or a list opened at start
        {true, false, false, false, false}, // start-up not finished yet
        {true, true, true, false, false},   // a list was opened meanwhile
        {true, true, false, true, false},   // closed already
    };
    for (const Case &c : cases) {
        // A fresh rule for each case, so no case inherits state from an earlier one.
        TutorialStartRule r;
        r.programStarted(c.atStart);
        // closed is called before startupFinished, so the case shows that an earlier close still
        // blocks the later show.
        if (c.closedBefore)
            r.closed();
        if (c.startupDone)
            r.startupFinished();
        EXPECT_EQ(r.showNow(c.listOpen), c.shown) << c.atStart << c.startupDone << c.listOpen << c.closedBefore;
        // Shown at most once.
        if (c.shown) {
            // After a true showNow, a second call must be false even with no list open.
            EXPECT_FALSE(r.showNow(false));
        }
    }
}

TEST(TutorialStartRule, ACabScanHoldsNextOnlyWhileTheTutorialIsDueAndGivesItBackOnce)
{
    TutorialStartRule r;
    r.programStarted(true);
    EXPECT_FALSE(r.holdNextForScan(true)); // a list is open: the scan does not concern the tutorial
    // Nothing was held, so there is nothing to give back.
    EXPECT_FALSE(r.releaseNextAfterScan());
    EXPECT_TRUE(r.holdNextForScan(false));
    EXPECT_TRUE(r.releaseNextAfterScan());
    // The release is given only once per hold.
    EXPECT_FALSE(r.releaseNextAfterScan());
    EXPECT_TRUE(r.holdNextForScan(false));
    // Closing while Next is held drops the hold: no release follows, and no new hold is taken
    // afterwards.
    r.closed();
    EXPECT_FALSE(r.releaseNextAfterScan());
    EXPECT_FALSE(r.holdNextForScan(false));
}
