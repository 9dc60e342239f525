// The start-up tutorial in the whole program, put together as main() does, with no station and with a
// simulated one: Next walks all 47 steps, each demonstrated window showing, and Back returns to step 1; the
// Index restarts at a section; F1 opens the page of the step shown; the start-up setting is kept; and the user's
// own list file is never written.
#include "TestMain.h"
#include "app/ProgramParts.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmProgramCVs.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListFile.h"
#include "mimic/MimicAttachment.h"
#include "mimic/RouteFinder.h"
#include "mimic/frmMimic.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "platform/HelpWindow.h"
#include "platform/Intervals.h"
#include "platform/Settings.h"
#include "platform/SpecialFolders.h"
#include "platform/WidgetMessageService.h"
#include "tutorial/TutorialAttachment.h"
#include "tutorial/TutorialTour.h"
#include "tutorial/frmTutHiLite.h"
#include "tutorial/frmTutorial.h"
#include "../common/Sim.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr int kWait = 90000;

// The boxes a user answers: a changed list, macro set or mimic set is not saved; everything else is closed.
class Answers : public MessageService
{
public:
    Msg::Answer MsgBoxCentre(const QString &, Msg::Style style, const QString &title) override
    {
        titles << title;
        if (yesTo.contains(title))
            return Msg::Yes;
        if (title == QLatin1String("Item List Changed") && !listChanged.isEmpty())
            return listChanged.takeFirst();
        if (title == QLatin1String("Item List Changed") || title == QLatin1String("Save Macro Changes ?") ||
            title == QLatin1String("Mimic Set Changed"))
            return Msg::No;
        return Msg::dismissResult(style);
    }
    QStringList titles;
    // Questions answered Yes (the exit's confirmation).
    QStringList yesTo;
    // The answers to the next questions about saving a changed list, in order; No once they run out.
    QList<Msg::Answer> listChanged;
};

// Answers the dialogs a step opens as the user would: the open dialog takes the demonstration list, the save
// dialog the name it proposes, the station's setup window is looked at and closed.
class DialogAnswers : public QObject
{
public:
    explicit DialogAnswers(QString demoList) : m_demoList(std::move(demoList))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto *f = qobject_cast<QFileDialog *>(modal)) {
                if (f->acceptMode() == QFileDialog::AcceptOpen && cancelOpen) {
                    ++cancelled;
                    QMetaObject::invokeMethod(f, "reject");
                    return;
                }
                if (f->acceptMode() == QFileDialog::AcceptOpen) {
                    // Typed into the name box: selectFile() leaves the box alone once it has the focus.
                    if (auto *name = f->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                        name->setText(m_demoList);
                    else
                        f->selectFile(m_demoList);
                    ++opened;
                } else {
                    saved << f->selectedFiles().value(0);
                    checkUnder();
                }
                QMetaObject::invokeMethod(f, "accept");
                return;
            }
            if (modal->objectName() == QLatin1String("frmNCECmndSetup") && modal->isVisible()) {
                checkUnder();
                auto *ok = modal->findChild<QPushButton *>(QStringLiteral("cmdNCECmndOK"));
                setupSendable = setupSendable || (ok && ok->isEnabled());
                ++setups;
                modal->findChild<QPushButton *>(QStringLiteral("cmdNCECmndQuit"))->click();
            }
        });
        m_timer.start();
    }
    int opened = 0, setups = 0, cancelled = 0;
    bool setupSendable = false;
    bool cancelOpen = false;
    QStringList saved;
    // What must hold while a step's dialog is up; a fault it finds is kept.
    std::function<QString()> under;
    QStringList underFaults;

private:
    void checkUnder()
    {
        if (!under)
            return;
        if (const QString fault = under(); !fault.isEmpty())
            underFaults << fault;
    }

    QString m_demoList;
    QTimer m_timer;
};

struct TutorialWalkProgram {
    QTemporaryDir dir;
    std::unique_ptr<Sim> sim;
    Settings settings;
    MorvaneState state;
    Answers messages;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<ProgramParts> parts;
    QString userList;
    QByteArray userBytes;

    bool start(const QString &system, bool withUserList)
    {
        if (!system.isEmpty()) {
            const QString pty = dir.filePath(QStringLiteral("pty"));
            sim = std::make_unique<Sim>(system, pty, dir.filePath(QStringLiteral("ncesim.log")));
            if (!sim->started())
                return false;
            settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        }
        settings.Sync();
        QStringList args;
        if (withUserList) {
            // The user's own list, open when the tutorial starts.
            userList = dir.filePath(QStringLiteral("My Layout.itl"));
            QFile::remove(userList);
            if (!QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), userList))
                return false;
            QFile f(userList);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            userBytes = f.readAll();
            args << userList;
        }
        // The start copies fresh demonstration files in place of any an earlier test left.
        for (const char *name : {"MV-Tutorial-Demo-44.itl", "MV-Tutorial-Demo-44-Checked.itl",
                                 "RouteList-000-063-Demo-44.rbk", "VudoVizid-MimicList-Demo-44.lmd"})
            QFile::remove(demo(name));
        window = std::make_unique<frmMorvane>(state, settings);
        window->setMessageService(&messages);
        parts = std::make_unique<ProgramParts>(*window, state, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.arguments = args;
        options.exampleDirs = {QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists")};
        options.helpDir = QStringLiteral(MORVANE_DATA_DIR "/help");
        window->Form_Load(options);
        window->show();
        parts->start();
        return true;
    }
    ~TutorialWalkProgram()
    {
        parts.reset();
        window.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::processEvents();
    }

    TutorialAttachment &tutorial() { return parts->tutorial(); }
    TutorialTour &tour() { return *tutorial().tour(); }
    ItemListController &list() { return parts->itemList().controller(); }
    QString demoDir() const { return QDir(SpecialFolders::Documents()).filePath(QStringLiteral("Morvane Item Lists")); }
    QString demo(const char *name) const { return QDir(demoDir()).filePath(QLatin1String(name)); }

    bool startedUp() const
    {
        return state.startup().bStartupDone &&
               (sim ? state.link().bConnected && !state.transfers().bNCECabs : state.link().bConnectTried);
    }
    // Highlights ended since the last press of Next or Back, and that button.
    int flashes = 0;
    QString lastPress;

    // A step's dialog opens only after the step's highlight has ended, and while it is up the tutorial's Back
    // and Next, which could not act, are disabled.
    QString underDialog()
    {
        frmTutHiLite *f = tutorial().highlightFrame();
        frmTutorial *w = tutorial().window();
        if (!f || !w)
            return {};
        if (f->bHiLiteFlashing())
            return QStringLiteral("step %1: a dialog opened while its highlight flashed").arg(tour().iTutorStep());
        if (lastPress == QLatin1String("cmdTutorNext") && flashes == 0)
            return QStringLiteral("step %1: a dialog opened before its highlight").arg(tour().iTutorStep());
        if (w->button(QStringLiteral("cmdTutorBack"))->isEnabled() ||
            w->button(QStringLiteral("cmdTutorNext"))->isEnabled())
            return QStringLiteral("step %1: Back or Next enabled under a dialog").arg(tour().iTutorStep());
        return {};
    }
    void countFlashes()
    {
        QObject::connect(tutorial().highlightFrame(), &frmTutHiLite::flashEnded, tutorial().highlightFrame(),
                         [this] { ++flashes; });
    }

    bool press(const char *button, int expectStep)
    {
        QPushButton *b = tutorial().window()->button(QLatin1String(button));
        if (!b || !b->isEnabled())
            return false;
        flashes = 0;
        lastPress = QLatin1String(button);
        b->click();
        return QTest::qWaitFor([&] { return !tour().busy() && tour().iTutorStep() == expectStep; }, kWait);
    }
    QWidget *tagged(const QString &tag) const { return qobject_cast<QWidget *>(state.windows.find(tag)); }
    bool shown(const QString &tag) const
    {
        QWidget *w = tagged(tag);
        return w && w->isVisible();
    }
    frmConfigVars *editor() const { return qobject_cast<frmConfigVars *>(tagged(QStringLiteral("ConfigVarsL1"))); }
    int visibleMimics() const
    {
        int n = 0;
        for (QObject *o : state.windows.withPrefix(QStringLiteral("Mimic-")))
            n += qobject_cast<QWidget *>(o)->isVisible() ? 1 : 0;
        return n;
    }
    int checkedRows()
    {
        int n = 0;
        for (int r = 1; r <= list().shownRows(); ++r)
            n += list().rowChecked(r) ? 1 : 0;
        return n;
    }

    // What each forward step must show in the window it drives.
    QString stepFault(int s)
    {
        const frmConfigVars *ed = editor();
        const bool editorStep = s >= 5 && s <= 17;
        if (editorStep && !(ed && ed->isVisible()))
            return QStringLiteral("the item's CV editor is not open");
        switch (s) {
        case 3:
            return state.items().bItemListLoaded && QFileInfo(parts->itemList().listState().sItemListFile).fileName() ==
                                                        QLatin1String("MV-Tutorial-Demo-44.itl")
                       ? QString()
                       : QStringLiteral("the demonstration list is not open");
        case 4:
            return state.items().iCurRow == 1 ? QString() : QStringLiteral("row 1 is not current");
        case 9:
            return ed->findChild<QWidget *>(QStringLiteral("fraDefSpTb0"))->isVisible()
                       ? QString()
                       : QStringLiteral("the speed table is not shown");
        case 11:
            return ed->bCVsChanged() ? QString() : QStringLiteral("the mapping demonstration changed nothing");
        case 13:
            return ed->valueEditorOpen() ? QString() : QStringLiteral("the value editor is not open");
        case 16:
            return ed->programDialog() && ed->programDialog()->isVisible() ? QString()
                                                                           : QStringLiteral("no Program dialog");
        case 18:
            return !ed && state.items().bListChanged ? QString() : QStringLiteral("the item was not committed");
        case 19:
            return checkedRows() == 4 ? QString() : QStringLiteral("%1 rows ticked").arg(checkedRows());
        case 20: {
            const auto r = ItemListFile::read(demo("MV-Tutorial-Demo-44-Checked.itl"), 100);
            if (!r.ok() || r.items.size() != 4)
                return QStringLiteral("the checked items were not saved");
            // The open list stays the list the items were taken from.
            return QFileInfo(parts->itemList().listState().sItemListFile).fileName() ==
                           QLatin1String("MV-Tutorial-Demo-44.itl")
                       ? QString()
                       : QStringLiteral("saving the checked items changed the open file");
        }
        case 25:
            return state.windows.withPrefix(QStringLiteral("Operate")).size() == 2 ? QString()
                                                                                   : QStringLiteral("no two panels");
        case 26:
            return state.windows.withPrefix(QStringLiteral("Operate")).isEmpty() ? QString()
                                                                                 : QStringLiteral("panels open");
        case 27:
        case 28: {
            frmNCEMacroSetup *m = parts->macros().window();
            if (!m || !m->isVisible())
                return QStringLiteral("the route macro window is not shown");
            if (s == 28 && parts->macros().macros().MacroDescription[0].isEmpty())
                return QStringLiteral("the route list is not loaded");
            return {};
        }
        case 29: {
            frmNCEMacroSetup *m = parts->macros().window();
            return !m || !m->isVisible() ? QString() : QStringLiteral("the route macro window is still shown");
        }
        case 30:
            return visibleMimics() >= 2 ? QString() : QStringLiteral("the mimic windows are not shown");
        case 32:
        case 33: {
            bool occupied = true;
            for (int b : MimicAttachment::kDemoBlocks)
                occupied = occupied && (state.blocks().BlockTable[size_t(b)] & 0x800);
            return occupied == (s == 32) ? QString() : QStringLiteral("the demonstration blocks not as shown");
        }
        case 34:
        case 35: {
            QWidget *m = tagged(s == 34 ? QStringLiteral("Mimic-01") : QStringLiteral("Mimic-02"));
            QWidget *panel = m ? m->findChild<QWidget *>(QStringLiteral("pbxFindRoute")) : nullptr;
            if (!panel || !panel->isVisible())
                return QStringLiteral("no route panel");
            const RouteState &r = parts->mimic().routeFinder().state();
            return (s == 34 ? r.bRouteStartSet : r.bRouteEndSet) ? QString()
                                                                 : QStringLiteral("the route cell not taken");
        }
        case 37:
            return visibleMimics() == 0 ? QString() : QStringLiteral("the mimic windows are still shown");
        default:
            return {};
        }
    }

    // Where a step holds Next, the user does what its page asks, then Back and Next.
    bool actWhereHeld(int s)
    {
        if (tutorial().window()->button(QStringLiteral("cmdTutorNext"))->isEnabled())
            return true;
        if (s == 41) {
            list().mnuFileNew();
        } else if (s == 43 || s == 46) {
            list().selectOnlyRow(1);
            list().setCurrentRow(1);
            list().editCVs();
        } else if (s == 44) {
            for (QObject *o : state.windows.withPrefix(QStringLiteral("ConfigVars")))
                static_cast<frmConfigVars *>(o)->cmdQuitCV_Click();
            if (!QTest::qWaitFor([&] { return state.windows.withPrefix(QStringLiteral("ConfigVars")).isEmpty(); },
                                 kWait))
                return false;
        }
        return press("cmdTutorBack", s - 1) && press("cmdTutorNext", s) &&
               tutorial().window()->button(QStringLiteral("cmdTutorNext"))->isEnabled();
    }

    QStringList walk()
    {
        QStringList faults;
        DialogAnswers dialogs(demo("MV-Tutorial-Demo-44.itl"));
        dialogs.under = [this] { return underDialog(); };
        tutorial().mnuHelpStart_Click();
        frmTutorial *w = tutorial().window();
        if (!w || !w->isVisible())
            return {QStringLiteral("the tutorial window did not open")};
        countFlashes();
        // The first Next shows the Index; Continue with its first section starts at step 2.
        w->button(QStringLiteral("cmdTutorNext"))->click();
        if (!QTest::qWaitFor([&] { return tour().controls().indexShown && !tour().busy(); }, kWait))
            return {QStringLiteral("no Index")};
        if (!press("cmdTutContinue", 2))
            return {QStringLiteral("Continue did not reach step 2")};
        for (int s = 3; s <= tutorial::kSteps; ++s) {
            if (!press("cmdTutorNext", s))
                return faults << QStringLiteral("Next did not reach step %1").arg(s);
            if (w->pageShown() != QLatin1String(tutorial::step(s)->page))
                faults << QStringLiteral("step %1 shows %2").arg(s).arg(w->pageShown());
            const QString fault = stepFault(s);
            if (!fault.isEmpty())
                faults << QStringLiteral("step %1: %2").arg(s).arg(fault);
            if (!actWhereHeld(s))
                return faults << QStringLiteral("step %1 held Next after the user acted").arg(s);
        }
        // The user's own new list stays open: Back brings the demonstration list back where its steps need it.
        if (w->button(QStringLiteral("cmdTutorNext"))->text() != QLatin1String("Finish"))
            faults << QStringLiteral("no Finish at step 47");
        for (int s = tutorial::kSteps; s > 1; --s) {
            if (!press("cmdTutorBack", s - 1))
                return faults << QStringLiteral("Back did not reach step %1").arg(s - 1);
            if (w->pageShown() != QLatin1String(tutorial::step(s - 1)->page))
                faults << QStringLiteral("back at step %1 shows %2").arg(s - 1).arg(w->pageShown());
        }
        if (w->button(QStringLiteral("cmdTutorBack"))->isEnabled())
            faults << QStringLiteral("Back enabled at step 1");
        if (dialogs.opened == 0 || dialogs.saved.isEmpty() || dialogs.setups == 0)
            faults << QStringLiteral("dialogs: %1 opened, %2 saved, %3 setups")
                          .arg(dialogs.opened)
                          .arg(dialogs.saved.size())
                          .arg(dialogs.setups);
        if (dialogs.setupSendable)
            faults << QStringLiteral("the example setup window could send");
        faults << dialogs.underFaults;
        // The panels the tour opens and closes on the example items have nothing to ask about.
        for (const QString &title : std::as_const(messages.titles))
            if (title.endsWith(QLatin1String(" - Settings Changed")))
                faults << QStringLiteral("closing a panel asked: ") + title;
        return faults;
    }

    // Index, a section chosen, Continue: the tour lands on the section's first step with that step's window
    // showing. Returns what went wrong.
    enum class Choice { Click, Toggle };
    QString continueAt(int section, Choice how = Choice::Click)
    {
        frmTutorial *w = tutorial().window();
        if (!w->fraIndex()->isVisible()) {
            QPushButton *index = w->button(QStringLiteral("cmdTutorIndex"));
            if (!index->isEnabled())
                return QStringLiteral("Index disabled");
            index->click();
            if (!QTest::qWaitFor([&] { return w->fraIndex()->isVisible() && !tour().busy(); }, kWait))
                return QStringLiteral("no Index");
        }
        if (how == Choice::Click) {
            w->optIndexSel(section)->click();
        } else {
            // As a screen reader chooses it: the option's Toggle action, no click.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w->optIndexSel(section));
            if (!a || !a->actionInterface())
                return QStringLiteral("the option has no accessible actions");
            a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            if (!w->optIndexSel(section)->isChecked())
                return QStringLiteral("the Toggle action did not choose the option");
        }
        // While the section is prepared, the Index keeps its size: Continue and the last section stay whole.
        QString squeezed;
        const QMetaObject::Connection watch = QObject::connect(&tour(), &TutorialTour::controlsChanged, w, [&] {
            if (!w->fraWaitIndex()->isVisible() || !w->fraIndex()->isVisible())
                return;
            w->layout()->activate();
            QPushButton *c = w->button(QStringLiteral("cmdTutContinue"));
            const QRect last = w->optIndexSel(tutorial::kSections - 1)->geometry();
            if (c->isVisible() && c->width() < c->sizeHint().width())
                squeezed = QStringLiteral("Continue squeezed to %1 pixels").arg(c->width());
            if (!w->fraIndex()->rect().contains(last) || last.width() < w->optIndexSel(tutorial::kSections - 1)->sizeHint().width())
                squeezed = QStringLiteral("the last section cut");
            const QLabel *wait = w->fraWaitIndex()->findChild<QLabel *>(QStringLiteral("lblWaitIndex"));
            if (wait->height() < wait->heightForWidth(wait->width()))
                squeezed = QStringLiteral("the wait text cut");
        });
        const int first = tutorial::sections()[size_t(section)].firstStep;
        const bool reached = press("cmdTutContinue", first);
        QObject::disconnect(watch);
        if (!squeezed.isEmpty())
            return squeezed;
        if (!reached)
            return QStringLiteral("Continue stopped at step %1").arg(tour().iTutorStep());
        if (w->pageShown() != QLatin1String(tutorial::step(first)->page))
            return QStringLiteral("shows %1").arg(w->pageShown());
        if (w->fraIndex()->isVisible() || !w->button(QStringLiteral("cmdTutorNext"))->isEnabled())
            return QStringLiteral("the Index still shown or Next held");
        return stepFault(first);
    }

    // The open list's items as they would be written.
    QByteArray listInMemory()
    {
        QByteArray out;
        ItemListFile::serialise(parts->itemList().listState().ItemList, out);
        return out;
    }

    bool userListUnchanged() const
    {
        QFile f(userList);
        return f.open(QIODevice::ReadOnly) && f.readAll() == userBytes;
    }
};

} // namespace

class TutorialWalkTest : public QObject
{
    Q_OBJECT

private slots:
    // The link's tick and the highlight's phases run four times as fast.
    void initTestCase() { Intervals::setScale(0.25); }

    void walksAllStepsAndBackWithNoStation()
    {
        TutorialWalkProgram p;
        QVERIFY(p.start({}, true));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
        // A list opened at start-up keeps the tutorial from showing itself.
        QVERIFY(!p.tutorial().window());
        const QStringList faults = p.walk();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QVERIFY(p.userListUnchanged());
    }

    // F1 pressed in the tutorial's window opens the help page of the step it shows, as More Info does: the
    // start page's, then each step's own as the tour goes on; never the contents.
    void f1OpensThePageOfTheStepShown()
    {
        TutorialWalkProgram p;
        QVERIFY(p.start({}, true));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
        DialogAnswers dialogs(p.demo("MV-Tutorial-Demo-44.itl"));
        p.tutorial().mnuHelpStart_Click();
        frmTutorial *w = p.tutorial().window();
        QVERIFY(w && w->isVisible());
        const auto f1 = [&] {
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w, kWait))
                return QStringLiteral("the tutorial never became the active window");
            QTest::keyClick(w->windowHandle(), Qt::Key_F1);
            HelpWindow *help = p.window->helpWindow();
            return help && help->isVisible() ? QFileInfo(help->currentPage()).fileName() : QStringLiteral("no help");
        };
        const auto page = [](int topic) { return QStringLiteral("topic-%1.html").arg(topic); };
        QCOMPARE(f1(), page(tutorial::kHelpStart));
        p.window->CloseAllHelp();
        // The Index, then Continue to the first section and Next: each step's page.
        w->button(QStringLiteral("cmdTutorNext"))->click();
        QVERIFY(QTest::qWaitFor([&] { return p.tour().controls().indexShown && !p.tour().busy(); }, kWait));
        QCOMPARE(f1(), page(tutorial::kHelpStart));
        QVERIFY(p.press("cmdTutContinue", 2));
        QCOMPARE(f1(), page(tutorial::step(2)->helpId));
        QVERIFY(p.press("cmdTutorNext", 3));
        QCOMPARE(f1(), page(tutorial::step(3)->helpId));
        QVERIFY(tutorial::step(2)->helpId != tutorial::step(3)->helpId);
        // More Info opens the same page.
        p.window->CloseAllHelp();
        w->button(QStringLiteral("cmdTutorHelp"))->click();
        QCOMPARE(QFileInfo(p.window->helpWindow()->currentPage()).fileName(), page(tutorial::step(3)->helpId));
        w->button(QStringLiteral("cmdClose"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !p.tutorial().window(); }, kWait));
    }

    void indexContinueLandsOnEachSectionsFirstStep()
    {
        TutorialWalkProgram p;
        QVERIFY(p.start({}, true));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
        DialogAnswers dialogs(p.demo("MV-Tutorial-Demo-44.itl"));
        p.tutorial().mnuHelpStart_Click();
        QVERIFY(p.tutorial().window());
        p.tutorial().window()->button(QStringLiteral("cmdTutorNext"))->click();
        QVERIFY(QTest::qWaitFor([&] { return p.tutorial().window()->fraIndex()->isVisible(); }, kWait));
        // Out of order, as a user picks them; each from wherever the section before left the windows.
        bool toggle = false;
        for (int section : {5, 2, 8, 6, 1, 7, 3, 4, 0}) {
            // Every other section is chosen by an assistive tool's Toggle action.
            toggle = !toggle;
            const QString fault = p.continueAt(section, toggle ? TutorialWalkProgram::Choice::Toggle : TutorialWalkProgram::Choice::Click);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("section %1: %2").arg(section).arg(fault)));
        }
        QVERIFY(p.userListUnchanged());
    }

    void theUsersOwnListIsNeverWorkedOnWhenTheExampleListIsNotOpened()
    {
        TutorialWalkProgram p;
        QVERIFY(p.start({}, true));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
        // The user's list holds an unsaved change of their own.
        p.state.itemsOwned().bListChanged = true;
        const QByteArray before = p.listInMemory();
        DialogAnswers dialogs(p.demo("MV-Tutorial-Demo-44.itl"));
        dialogs.cancelOpen = true;
        // Continue's question about the changed list is cancelled; at step 3 it is answered No and the open
        // dialog is cancelled.
        p.messages.listChanged = {Msg::Cancel, Msg::No};
        p.tutorial().mnuHelpStart_Click();
        frmTutorial *w = p.tutorial().window();
        QVERIFY(w);
        w->button(QStringLiteral("cmdTutorNext"))->click();
        QVERIFY(QTest::qWaitFor([&] { return w->fraIndex()->isVisible() && !p.tour().busy(); }, kWait));
        QVERIFY(p.press("cmdTutContinue", 2));
        QVERIFY(p.press("cmdTutorNext", 3));
        QCOMPARE(dialogs.cancelled, 1);
        // Step 3 says why it waits and holds Next.
        QVERIFY(w->lblTutorNotice()->isVisible());
        QVERIFY(!w->button(QStringLiteral("cmdTutorNext"))->isEnabled());
        QVERIFY(w->button(QStringLiteral("cmdTutorBack"))->isEnabled());

        // The Index's restart at the section after the list's own steps: its question cancelled, it waits too.
        p.messages.listChanged = {Msg::Cancel};
        QCOMPARE(p.continueAt(3), QStringLiteral("Continue stopped at step 21"));
        QVERIFY(w->lblTutorNotice()->isVisible());
        QVERIFY(!w->button(QStringLiteral("cmdTutorNext"))->isEnabled());

        // Nothing of the tour reached the user's list: not its items, ticks or changed mark, not its file, and
        // no checked-items file was written beside it.
        QCOMPARE(p.parts->itemList().listState().sItemListFile, p.userList);
        QCOMPARE(p.listInMemory(), before);
        QCOMPARE(p.checkedRows(), 0);
        QVERIFY(p.state.items().bListChanged);
        QVERIFY(p.userListUnchanged());
        QCOMPARE(QDir(p.dir.path()).entryList({QStringLiteral("*Checked*")}), QStringList());

        // Once the user opens the example list, Next goes on from where the tour waited.
        p.messages.listChanged = {Msg::No};
        p.list().OpenItemList(p.demo("MV-Tutorial-Demo-44.itl"));
        QVERIFY(QTest::qWaitFor(
            [&] { return w->button(QStringLiteral("cmdTutorNext"))->isEnabled() && !w->lblTutorNotice()->isVisible(); },
            kWait));
        QVERIFY(p.press("cmdTutorNext", 22));
        QVERIFY(p.userListUnchanged());
    }

    // The example list taken in step 3's open dialog from another folder, its name in other letters: the dialog
    // takes it, so the step goes on with it, and Next leads on to the list's own steps.
    void stepThreeTakesTheExampleListFromAnyFolder()
    {
        TutorialWalkProgram p;
        QVERIFY(p.start({}, true));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
        QVERIFY(QDir(p.dir.path()).mkpath(QStringLiteral("Elsewhere")));
        const QString copy = p.dir.filePath(QStringLiteral("Elsewhere/mv-tutorial-demo-44.ITL"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), copy));
        DialogAnswers dialogs(copy);
        p.tutorial().mnuHelpStart_Click();
        frmTutorial *w = p.tutorial().window();
        QVERIFY(w);
        QPushButton *next = w->button(QStringLiteral("cmdTutorNext"));
        const auto nextTo = [&](int step) {
            QTest::mouseClick(next, Qt::LeftButton);
            return QTest::qWaitFor([&] { return !p.tour().busy() && p.tour().iTutorStep() == step; }, kWait);
        };
        QTest::mouseClick(next, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return w->fraIndex()->isVisible() && !p.tour().busy(); }, kWait));
        QVERIFY(p.press("cmdTutContinue", 2));
        QVERIFY(nextTo(3));
        QCOMPARE(dialogs.opened, 1);
        QCOMPARE(p.parts->itemList().listState().sItemListFile, copy);
        QCOMPARE(p.list().shownRows(), 9);
        QVERIFY(!w->lblTutorNotice()->isVisible());
        QVERIFY(next->isEnabled());
        QVERIFY(nextTo(4));
        QCOMPARE(p.state.items().iCurRow, 1);
    }

    void closeWindowClosesTheEditorsTheTutorialOpenedAndNoOther()
    {
        TutorialWalkProgram p;
        QVERIFY(p.start({}, true));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
        DialogAnswers dialogs(p.demo("MV-Tutorial-Demo-44.itl"));
        p.tutorial().mnuHelpStart_Click();
        frmTutorial *w = p.tutorial().window();
        w->button(QStringLiteral("cmdTutorNext"))->click();
        QVERIFY(QTest::qWaitFor([&] { return w->fraIndex()->isVisible() && !p.tour().busy(); }, kWait));
        QCOMPARE(p.continueAt(1), QString());
        QVERIFY(p.editor() && p.editor()->isVisible());
        // The user opens an editor of their own beside the tutorial's.
        p.list().selectOnlyRow(2);
        p.list().setCurrentRow(2);
        p.list().editCVs();
        const QString own = QStringLiteral("ConfigVars") + p.state.items().sCurItemKey;
        QVERIFY(QTest::qWaitFor([&] { return p.shown(own); }, kWait));
        w->button(QStringLiteral("cmdClose"))->click();
        QVERIFY(QTest::qWaitFor([&] { return !p.tutorial().window(); }, kWait));
        QVERIFY(!p.editor());
        QVERIFY(p.shown(own));
    }

    void theUsersUnsavedMacrosAndMimicsAreOfferedForSavingBeforeTheExamplesReplaceThem()
    {
        TutorialWalkProgram p;
        QVERIFY(p.start({}, true));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
        // The user's own route list and mimic set, open and changed since they were saved.
        const QString routes = p.dir.filePath(QStringLiteral("My Routes.rbk"));
        const QString mimics = p.dir.filePath(QStringLiteral("My Mimics.lmd"));
        QVERIFY(QFile::copy(p.demo("RouteList-000-063-Demo-44.rbk"), routes));
        QVERIFY(QFile::copy(p.demo("VudoVizid-MimicList-Demo-44.lmd"), mimics));
        const auto bytes = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray routeBytes = bytes(routes), mimicBytes = bytes(mimics);
        QVERIFY(p.parts->macros().showWindow().loadPath(routes));
        p.parts->macros().macros().MacroSetEdited = 1;
        QVERIFY(p.parts->mimic().LoadMimicSet(mimics));
        p.state.mimicOwned().bMimicSetChanged = true;

        // A new macro set, the example route list and the example mimic set each ask first.
        struct Case {
            const char *title;
            std::function<void()> act;
        };
        const Case cases[] = {
            {"Save Macro Changes ?", [&] { p.tutorial().TutorialRouteNew(); }},
            {"Save Macro Changes ?", [&] { p.tutorial().TutorialLoadFile(p.demo("RouteList-000-063-Demo-44.rbk")); }},
            {"Mimic Set Changed", [&] { p.tutorial().TutorialMimicLoad(p.demo("VudoVizid-MimicList-Demo-44.lmd")); }},
        };
        for (const Case &c : cases) {
            p.messages.titles.clear();
            p.parts->macros().macros().MacroSetEdited = 1;
            c.act();
            QVERIFY2(p.messages.titles.contains(QLatin1String(c.title)), c.title);
        }
        // Answered No each time: the examples are shown, and the user's files are as they were.
        QVERIFY(p.state.mimic().bMimicSetLoaded);
        QCOMPARE(bytes(routes), routeBytes);
        QCOMPARE(bytes(mimics), mimicBytes);
        QVERIFY(p.userListUnchanged());
    }

    void showsItselfAtStartUpUntilSwitchedOff()
    {
        {
            TutorialWalkProgram p;
            p.settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("NoShow"), QStringLiteral("0"));
            QVERIFY(p.start({}, false));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    frmTutorial *w = p.tutorial().window();
                    return w && w->isVisible();
                },
                kWait));
            frmTutorial *w = p.tutorial().window();
            QVERIFY(!w->chkNoDisplay()->isChecked());
            w->chkNoDisplay()->click();
            w->button(QStringLiteral("cmdClose"))->click();
            QVERIFY(QTest::qWaitFor([&] { return !p.tutorial().window(); }, kWait));
        }
        QCOMPARE(Settings().GetInt(QStringLiteral("Start"), QStringLiteral("NoShow"), 0), 1);
        {
            TutorialWalkProgram p;
            QVERIFY(p.start({}, false));
            QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
            // Not due, so no later tick can show it.
            QVERIFY(!p.tutorial().rule().bTutorialAtStart);
            QVERIFY(!p.tutorial().window());
            // Help > Start-Up Tutorial still opens it, with the box ticked; clearing it turns the showing back on.
            p.tutorial().mnuHelpStart_Click();
            frmTutorial *w = p.tutorial().window();
            QVERIFY(w && w->isVisible());
            QVERIFY(w->chkNoDisplay()->isChecked());
            w->chkNoDisplay()->click();
            w->button(QStringLiteral("cmdClose"))->click();
            QVERIFY(QTest::qWaitFor([&] { return !p.tutorial().window(); }, kWait));
        }
        QCOMPARE(Settings().GetInt(QStringLiteral("Start"), QStringLiteral("NoShow"), 1), 0);
        {
            TutorialWalkProgram p;
            QVERIFY(p.start({}, false));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    frmTutorial *w = p.tutorial().window();
                    return w && w->isVisible();
                },
                kWait));
        }
    }

    // The tutorial's example files leave the user's last files, folders and recent files as they were, whether
    // the tutorial ends with Close Window, with Finish or with the program's exit.
    void theUsersLastFilesAndRecentFilesAreBackWhenTheTutorialEnds_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("Close Window") << QStringLiteral("close");
        QTest::newRow("Finish") << QStringLiteral("finish");
        QTest::newRow("File > Exit") << QStringLiteral("exit");
    }
    void theUsersLastFilesAndRecentFilesAreBackWhenTheTutorialEnds()
    {
        QFETCH(QString, ending);
        TutorialWalkProgram p;
        // The user's own files, as an earlier run stored them; no route folder stored yet.
        const QString mine = p.dir.filePath(QStringLiteral("My Layout.itl"));
        const QString older = p.dir.filePath(QStringLiteral("Older Layout.itl"));
        const QString mimics = p.dir.filePath(QStringLiteral("My Mimics.lmd"));
        Settings &s = p.settings;
        s.SaveSetting(QStringLiteral("Start"), QStringLiteral("NoShow"), QStringLiteral("1"));
        s.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastListFile"), mine);
        s.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastListDir"), p.dir.path());
        s.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastMimicFile"), mimics);
        s.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastMimicDir"), p.dir.path());
        s.DeleteSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"));
        s.DeleteSetting(QStringLiteral("MRUFiles"), QString());
        s.SaveSetting(QStringLiteral("MRUFiles"), QStringLiteral("0"), older);
        s.SaveSetting(QStringLiteral("MRUFiles"), QStringLiteral("1"), mine);
        const auto stored = [&s] {
            s.Sync();
            QStringList v;
            for (const char *key : {"LastListFile", "LastListDir", "LastMimicFile", "LastMimicDir", "LastRouteDir"})
                v << QLatin1String(key) + QLatin1Char('=') +
                         (s.Contains(QStringLiteral("Main"), QLatin1String(key))
                              ? s.GetSetting(QStringLiteral("Main"), QLatin1String(key))
                              : QStringLiteral("(none)"));
            for (int i = 0; i < 8; ++i)
                v << QStringLiteral("MRU%1=").arg(i) + s.GetSetting(QStringLiteral("MRUFiles"), QString::number(i));
            return v;
        };
        const QStringList before = stored();
        QVERIFY(p.start({}, false));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, kWait));
        QCOMPARE(p.parts->itemList().recentFiles(), (QStringList{mine, older}));

        // Help > Start-Up Tutorial; the checked items saved (step 20), then the route list and the mimic set
        // of the examples shown (section 7).
        DialogAnswers dialogs(p.demo("MV-Tutorial-Demo-44.itl"));
        p.window->action(QStringLiteral("mnuHelpTutorial"))->trigger();
        frmTutorial *w = p.tutorial().window();
        QVERIFY(w);
        w->button(QStringLiteral("cmdTutorNext"))->click();
        QVERIFY(QTest::qWaitFor([&] { return w->fraIndex()->isVisible() && !p.tour().busy(); }, kWait));
        QCOMPARE(p.continueAt(2), QString());
        QVERIFY(p.press("cmdTutorNext", 19));
        QVERIFY(p.press("cmdTutorNext", 20));
        QCOMPARE(p.stepFault(20), QString());
        QCOMPARE(p.continueAt(7), QString());
        // The examples are where the settings point now.
        const QStringList during = stored();
        QVERIFY2(during.join(QLatin1Char(' ')).contains(QLatin1String("MV-Tutorial-Demo-44-Checked.itl")),
                 qPrintable(during.join(QLatin1Char(' '))));
        QCOMPARE(s.GetSetting(QStringLiteral("Main"), QStringLiteral("LastMimicFile")),
                 p.demo("VudoVizid-MimicList-Demo-44.lmd"));
        QVERIFY(s.Contains(QStringLiteral("Main"), QStringLiteral("LastRouteDir")));

        if (ending == QLatin1String("close")) {
            w->button(QStringLiteral("cmdClose"))->click();
        } else if (ending == QLatin1String("finish")) {
            QCOMPARE(p.continueAt(8), QString());
            for (int step = tutorial::sections()[8].firstStep + 1; step <= tutorial::kSteps; ++step) {
                QVERIFY2(p.press("cmdTutorNext", step), qPrintable(QString::number(step)));
                QVERIFY2(p.actWhereHeld(step), qPrintable(QString::number(step)));
            }
            QCOMPARE(w->button(QStringLiteral("cmdTutorNext"))->text(), QStringLiteral("Finish"));
            w->button(QStringLiteral("cmdTutorNext"))->click();
        } else {
            bool ended = false;
            p.window->exitHooks().endProcess = [&ended] { ended = true; };
            p.messages.yesTo << QStringLiteral("Confirm Program Exit");
            p.window->action(QStringLiteral("mnuFileExit"))->trigger();
            QVERIFY(ended);
        }
        QVERIFY(QTest::qWaitFor([&] { return !p.tutorial().window(); }, kWait));
        QCOMPARE(stored(), before);
        if (ending != QLatin1String("exit")) {
            // The File menu lists the user's files again, newest first.
            QCOMPARE(p.parts->itemList().recentFiles(), (QStringList{mine, older}));
            QCOMPARE(p.window->action(QStringLiteral("mnuFileMRU0"))->text().endsWith(QLatin1String("My Layout.itl")),
                     true);
        }
    }

    void walksAllStepsAndBackWithAStation()
    {
        TutorialWalkProgram p;
        QVERIFY(p.start(QStringLiteral("powercab"), true));
        QVERIFY(QTest::qWaitFor([&] { return p.startedUp(); }, 180000));
        const QStringList faults = p.walk();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QVERIFY(p.userListUnchanged());
    }
};

MORVANE_QTEST_MAIN(TutorialWalkTest)
#include "TutorialWalkTest.moc"
