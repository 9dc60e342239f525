// The tour of the start-up tutorial: the step counter with its page and help topic, the frame every Next and
// Back runs around a step (exclusive use of the link, the highlight stopped, the rules that enable the buttons
// afterwards), the forward and backward action of each of the 47 steps, the Index with Continue, and Close.
// It owns what the tutorial window shows (`controls()`); the window only draws it and forwards the clicks.
// The actions in the other windows go through TutorialDemos. Written in three files: TutorialTour.cpp (the
// frame, the Index, Close), TutorialTourForward.cpp and TutorialTourBack.cpp.
#pragma once

#include "tutorial/TutorialSteps.h"

#include <QObject>
#include <QString>

#include <functional>

class TutorialDemos;

class TutorialTour : public QObject
{
    Q_OBJECT
public:
    enum class Focus { None, Next, Back, Continue };
    // What the window shows.
    struct Controls {
        QString page; // a page of the tutorial folder
        int step = 1;
        bool nextEnabled = true, backEnabled = false, indexEnabled = false;
        QString nextCaption = QStringLiteral("Next");
        bool indexShown = false, indexListEnabled = true, continueShown = false, waitShown = false;
        int indexSel = 0;
        Focus focus = Focus::None;
        // Why the tour waits, shown under the page; empty when it does not.
        QString notice;
    };

    explicit TutorialTour(TutorialDemos &demos, QObject *parent = nullptr);

    const Controls &controls() const { return m_c; }
    int iTutorStep() const { return m_c.step; }
    int lngTutorHelpID() const { return m_helpId; }
    bool bSectionChosen() const { return m_sectionChosen; }
    QString sTutorItemKey() const { return m_tutorKey; }
    // A step is waiting for the link or doing its work.
    bool busy() const { return m_busy; }
    bool finished() const { return m_finished; }

    // The buttons.
    void cmdTutorNext_Click();
    void cmdTutorBack_Click();
    void cmdTutorIndex_Click();
    void optIndexSel_Click(int index);
    void cmdTutContinue_Click();
    void cmdTutorHelp_Click();
    // Close Window (and the title bar's close box): ends the tour. Finish ends it the same way.
    void cmdClose_Click();
    // The link's cab scan holds Next from outside and gives it back.
    void holdNextFromOutside(bool held);
    // Another list was opened or the open one closed: a tour waiting for its example list goes on once it is open.
    void openListChanged();
    // The steps before step 26 show and change the example list; no other list is ever worked on.
    static bool needsDemoList(int step) { return step >= 3 && step <= 25; }

signals:
    void controlsChanged();
    // The tour has ended (Close or Finish): the window goes.
    void closed();

private:
    enum class Outcome { Done, Ended, Failed };

    void changed();
    void showStep(int step);
    void showPage(const QString &page) { m_c.page = page; }
    void fallBack();
    // Takes the link for a step: the busy pointer while it waits, then `granted` with the link held.
    void withLink(void (TutorialTour::*granted)());
    void runNext();
    void runContinue();
    Outcome forward(bool editorOk);
    void endNext(Outcome outcome, bool editorOk);
    bool demoListOpen() const;
    // Opens the example list again and makes in it the changes the tour had made up to `step`; false when the
    // user kept another list.
    bool rebuildDemoList(int step);
    void tickDemoRows();
    void waitForDemoList();
    Outcome forwardAction(int to, bool editorOk);
    void closingPart(bool editorOk);
    void runBack();
    Outcome backAction(int from, bool editorOk);
    bool selectTutorRow(int row);
    // The operate panels of the example loco and accessory open; false when either row is gone.
    bool operateDemoRows();
    void prepareDemoFiles();
    QString demoPath(const char *name) const;
    void holdUnless(bool condition);
    void continueRebuild(int section);
    void finishStep();
    // The link taken for a step is given back once.
    void linkGranted() { m_linkHeld = true; }
    void releaseLink();

    TutorialDemos &m_demos;
    Controls m_c;
    int m_helpId = tutorial::kHelpStart;
    bool m_noListNeeded = false, m_holdNext = false, m_sectionChosen = false;
    QString m_tutorKey;
    int m_tutorRow = 0;
    QString m_demoDir;
    bool m_busy = false;
    bool m_linkHeld = false;
    bool m_finished = false;
    bool m_heldOutside = false;
    bool m_waitDemoList = false;
    // The part of a step that runs once its highlight has ended.
    std::function<void()> m_afterFlash;
};
