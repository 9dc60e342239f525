/*
 * Wires the tutorial into the main window and keeps it working with the link and the settings. The
 * constructor adds the Help menu handler, listens to the link's start-up and scan signals and
 * chains a step into the exit hooks; the destructor undoes each of these. open() snapshots the
 * user's settings, suspends the link's polls and builds the tour, the tutorial form and the
 * highlight frame. tourClosed() reverses all of that and schedules the three objects for deletion.
 * In between, the tour's steps call the TutorialDemos overrides, and the highlight frame asks
 * resolve() to turn a window tag and place strings into screen rectangles.
 */
#include "tutorial/TutorialAttachment.h"

#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "core/Shutdown.h"
#include "core/SubsystemWindows.h"
#include "items/ItemListAttachment.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "link/LinkSession.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "platform/Intervals.h"
#include "platform/Settings.h"
#include "tutorial/TutorialTour.h"
#include "tutorial/frmTutHiLite.h"
#include "tutorial/frmTutorial.h"

#include <QAction>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <chrono>

namespace {
// Section and key of the start-up flag: tourClosed stores it as "1" or "0", and any non-zero
// integer read back means the user ticked the box.
const QString kTutorialStartSection = QStringLiteral("Start");
const QString kTutorialNoShowKey = QStringLiteral("NoShow");
// Passed through Intervals::of before use, so the real wait is whatever that returns for 200 ms.
constexpr std::chrono::milliseconds kTutorialShowDelay{200};
} // namespace

TutorialAttachment::TutorialAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings, Parts parts,
                                       std::function<void()> closeAllHelp, QString pagesDir, QObject *parent)
    : QObject(parent), m_window(window), m_state(state), m_settings(settings), m_parts(parts),
      m_closeAllHelp(std::move(closeAllHelp)), m_pagesDir(std::move(pagesDir))
{
    window.setWindowAvailable(SubsystemWindow::Tutorial);
    // The handler captures this, so the destructor sets it back to nullptr before the object goes.
    window.setHandler(QStringLiteral("mnuHelpTutorial"), [this] { mnuHelpStart_Click(); });
    window.setItemEnabled(QStringLiteral("mnuHelpTutorial"), true);
    LinkController &link = parts.link.session().link();
    // The scan signal only matters while a tour exists; see scanActive.
    connect(&link, &LinkController::startupCompleted, this, &TutorialAttachment::startupFinished);
    connect(&link, &LinkController::scanActive, this, &TutorialAttachment::scanActive);
    // The program's exit ends a tutorial still open: the user's settings are back before the exit stores the
    // recent files and before any save the user chooses on the way out.
    Shutdown::Hooks &hooks = window.exitHooks();
    // The hook found here is kept and called first, so the core's own shut-down step still runs;
    // the destructor puts it back.
    m_coreShutDownBegins = hooks.shutDownBegins;
    hooks.shutDownBegins = [this] {
        if (m_coreShutDownBegins)
            m_coreShutDownBegins();
        // Does nothing unless a tutorial is open, because m_traces is empty otherwise.
        putBackTraces();
    };
}

TutorialAttachment::~TutorialAttachment()
{
    m_window.setHandler(QStringLiteral("mnuHelpTutorial"), nullptr);
    m_window.exitHooks().shutDownBegins = m_coreShutDownBegins;
    // QPointer::data() gives null once a window is already destroyed, and deleting null does
    // nothing.
    delete m_form.data();
    delete m_hilite.data();
    m_tour.reset();
    m_hold.release();
}

// Each accessor returns null while no tutorial is open.
frmTutorial *TutorialAttachment::window() const { return m_form.data(); }
TutorialTour *TutorialAttachment::tour() const { return m_tour.get(); }
frmTutHiLite *TutorialAttachment::highlightFrame() const { return m_hilite.data(); }

// ---- Start-up and the Help menu ------------------------------------------------------------------------------

void TutorialAttachment::programStarted(bool atStart) { m_rule.programStarted(atStart); }

void TutorialAttachment::startupFinished()
{
    m_rule.startupFinished();
    // A later tick of the link shows it, once the start-up's own windows have gone.
    QTimer::singleShot(Intervals::of(kTutorialShowDelay), this, [this] {
        // Checked inside the timer, because the user may have opened the tutorial from the Help
        // menu during the delay; this keeps open() from running twice.
        if (m_rule.showNow(itemListLoaded()) && !m_form)
            open();
    });
}

void TutorialAttachment::scanActive(bool active)
{
    // With no tour there is nothing to hold, so scans before or after the tutorial are ignored.
    if (!m_tour)
        return;
    // A scan start asks the rule, given whether an item list is loaded, whether to hold the tour's
    // next step; a scan end asks whether to release it. The tour hears only the outcomes the rule
    // approves.
    if (active ? m_rule.holdNextForScan(itemListLoaded()) : m_rule.releaseNextAfterScan())
        m_tour->holdNextFromOutside(active);
}

void TutorialAttachment::mnuHelpStart_Click()
{
    // Read before open() so an already open form is also brought into line with the stored flag.
    const bool noShow = m_settings.GetInt(kTutorialStartSection, kTutorialNoShowKey, 0) != 0;
    if (!m_form)
        open();
    {
        // Blocking the box's signals keeps a value loaded from settings from counting as a user
        // tick.
        const QSignalBlocker block(m_form->chkNoDisplay());
        m_form->chkNoDisplay()->setChecked(noShow);
    }
    // The menu check is the inverse of the box: "don't show" ticked means the menu item is
    // unchecked.
    m_window.setItemChecked(QStringLiteral("mnuHelpTutorial"), !noShow);
    m_form->showNormal();
    m_form->raise();
    m_form->activateWindow();
}

// Order matters: the settings are captured before any example can change them, and the tour exists
// before the form that takes it by reference.
void TutorialAttachment::open()
{
    // Whatever the examples change of the user's settings is put back when the tutorial ends.
    m_traces = TutorialTraces::take(m_settings, m_parts.itemList.recentFiles());
    // The server's cab and AIU polls stop while the tutorial is open; Close gives them back.
    m_parts.link.session().link().suspendPolls();
    // Records the suspension so tourClosed gives the polls back only once.
    m_pollsHeld = true;
    m_tour = std::make_unique<TutorialTour>(*this);
    connect(m_tour.get(), &TutorialTour::closed, this, &TutorialAttachment::tourClosed);
    frmTutorial::Services services;
    services.emergencyStop = [this] { m_window.InitiateEmStop(); };
    services.noShowTicked = [this](bool ticked) { noShowTicked(ticked); };
    m_form = new frmTutorial(*m_tour, m_pagesDir, std::move(services));
    m_form->chkNoDisplay()->setChecked(m_settings.GetInt(kTutorialStartSection, kTutorialNoShowKey, 0) != 0);
    // The frame gets a resolver rather than widgets, so each place is looked up when it is
    // highlighted and can follow windows that move or open later.
    m_hilite = new frmTutHiLite([this](const TutorialHighlight &p) { return resolve(p); });
    // A list opened or closed in the main window may be the example list a step waits for; looked at once the
    // list has been read in full.
    if (QTreeView *list = m_window.lvwItems(); list && list->model()) {
        // With m_form as context the connection ends with the form. The zero-delay timer lets
        // every other modelReset handler finish first, and the m_tour check covers a tour already
        // released by tourClosed.
        connect(list->model(), &QAbstractItemModel::modelReset, m_form, [this] {
            QTimer::singleShot(0, m_form, [this] {
                if (m_tour)
                    m_tour->openListChanged();
            });
        });
    }
    // Centred on the screen when first shown.
    m_form->adjustSize();
    // primaryScreen() can be null; the form then stays where Qt placed it. For a 400×300 frame on
    // a 1920×1040 area at the origin, the top-left lands near (760, 370).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = m_form->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        m_form->move(r.topLeft());
    }
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
}

// Writing the flag only in tourClosed means a tick followed by an untick before closing leaves the
// stored value untouched.
void TutorialAttachment::noShowTicked(bool ticked)
{
    // Only the check mark changes now; the setting is written when the tutorial closes.
    m_window.setItemChecked(QStringLiteral("mnuHelpTutorial"), !ticked);
}

// Called from both tourClosed and the exit hook; resetting m_traces makes the second call a no-op.
void TutorialAttachment::putBackTraces()
{
    if (!m_traces)
        return;
    m_traces->putBack(m_settings);
    m_parts.itemList.restoreRecentFiles(m_traces->recentFiles());
    m_traces.reset();
    m_settings.Sync();
}

// Runs from the tour's closed signal, so the form, frame and tour are only scheduled with
// deleteLater: the tour must outlive its own emission. The flag is read from the form before the
// form is hidden or scheduled for deletion.
void TutorialAttachment::tourClosed()
{
    closeHelp();
    if (m_form)
        m_settings.SaveSetting(kTutorialStartSection, kTutorialNoShowKey,
                               m_form->chkNoDisplay()->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    putBackTraces();
    m_settings.Sync();
    // Paired with the suspension in open(); the flag keeps a repeated close from giving polls back
    // twice.
    if (m_pollsHeld) {
        m_parts.link.session().link().givePollsBack();
        m_pollsHeld = false;
    }
    stopHighlight();
    // The editors the tour opened go with it; those the user opened stay.
    closeEditors();
    m_rule.closed();
    giveBackLink();
    if (m_form) {
        m_form->hide();
        m_form->deleteLater();
    }
    if (m_hilite)
        m_hilite->deleteLater();
    // release() leaves m_tour null at once, so scanActive and the pending list-reset callback see
    // no tour even before deletion happens.
    if (m_tour)
        m_tour.release()->deleteLater();
    m_window.widget().raise();
    m_window.widget().activateWindow();
}

// ---- Around every step ---------------------------------------------------------------------------------------

void TutorialAttachment::takeLink(std::function<void()> granted)
{
    // Answered after the link's tick, so that the step never runs inside the tick; bounded by the link's wait.
    whenLinkGranted(m_parts.link.session().link(), this, [this, granted = std::move(granted)](PollGate::Hold hold) {
        // The hold is kept until giveBackLink, so the link stays granted for the whole step.
        m_hold = std::move(hold);
        granted();
    });
}

void TutorialAttachment::giveBackLink()
{
    // An empty hold means no grant is outstanding, so nothing is returned.
    if (m_hold)
        m_parts.link.session().link().giveBack(m_hold);
}

void TutorialAttachment::closeHelp()
{
    // The help-closing callback may be empty.
    if (m_closeAllHelp)
        m_closeAllHelp();
}

void TutorialAttachment::showHelp(int topic) { m_window.ShowHelpTopic(topic); }

void TutorialAttachment::highlight(const TutorialHighlight &place)
{
    // The highlight calls do nothing once the frame is gone, so a step running during shut-down
    // still returns normally.
    if (m_hilite)
        m_hilite->highlight(place);
}

void TutorialAttachment::highlightPause(int ms)
{
    if (m_hilite)
        m_hilite->pause(ms);
}

void TutorialAttachment::stopHighlight()
{
    if (m_hilite)
        m_hilite->stop();
}

void TutorialAttachment::afterHighlight(std::function<void()> then)
{
    // With no frame the continuation runs at once, so the step still goes on.
    if (m_hilite)
        m_hilite->whenDone(std::move(then));
    else
        then();
}

void TutorialAttachment::setBusyPointer(bool busy)
{
    if (!m_form)
        return;
    if (busy) {
        m_form->setCursor(Qt::WaitCursor);
        return;
    }
    // A busy pointer only changes the cursor; raising waits until the step ends.
    m_form->unsetCursor();
    // The step may have brought other windows forward; the tutorial stays in front of them (a modal window it
    // opened excepted: the user closes that first).
    if (!QApplication::activeModalWidget())
        m_form->raise();
}

// ---- Highlight places ----------------------------------------------------------------------------------------

QWidget *TutorialAttachment::windowOf(const QString &tag) const
{
    // An empty tag means the main window; "RouteMacroSetup" is reached through the macro menus;
    // other tags are looked up by name and give null for a missing or non-widget object.
    if (tag.isEmpty())
        return &m_window.widget();
    if (tag == QLatin1String("RouteMacroSetup"))
        return m_parts.macros.window();
    return qobject_cast<QWidget *>(m_state.windows.find(tag));
}

std::optional<QRect> TutorialAttachment::placeIn(QWidget *w, const QString &what) const
{
    // Maps a rectangle from the widget's coordinates to screen coordinates, the form every place
    // is returned in.
    auto global = [](const QWidget *widget, const QRect &r) {
        return QRect(widget->mapToGlobal(r.topLeft()), r.size());
    };
    // "menu:File" skips the five prefix characters and looks up "File"; an empty action rectangle
    // means the title is not in the bar, which counts as not found.
    if (what.startsWith(QLatin1String("menu:"))) {
        auto *main = qobject_cast<QMainWindow *>(w);
        QMenu *menu = m_window.menu(what.mid(5));
        if (!main || !menu || !main->menuBar())
            return std::nullopt;
        const QRect r = main->menuBar()->actionGeometry(menu->menuAction());
        return r.isEmpty() ? std::nullopt : std::optional<QRect>(global(main->menuBar(), r));
    }
    // The first visible toolbar button for the action among w's toolbars; an unknown action gives
    // null and so no match.
    if (what.startsWith(QLatin1String("button:"))) {
        QAction *a = m_window.button(what.mid(7));
        for (QToolBar *bar : w->findChildren<QToolBar *>()) {
            if (QWidget *b = a ? bar->widgetForAction(a) : nullptr; b && b->isVisible())
                return global(b, b->rect());
        }
        return std::nullopt;
    }
    // These places always use the main window's item list, whatever window the tag named; an empty
    // list yields nothing.
    if (what.startsWith(QLatin1String("row:")) || what == QLatin1String("lastrow") || what == QLatin1String("checks")) {
        QTreeView *list = m_window.lvwItems();
        if (!list || !list->model() || list->model()->rowCount() == 0)
            return std::nullopt;
        const int rows = list->model()->rowCount();
        if (what == QLatin1String("checks")) {
            QRect r = list->viewport()->rect();
            // Covers the full viewport height but at most the left 24 pixels.
            r.setWidth(qMin(r.width(), 24));
            return global(list->viewport(), r);
        }
        // "row:N" is one-based, so "row:3" is index 2; non-numeric text gives toInt() 0, hence -1,
        // which fails the range check.
        const int row = what == QLatin1String("lastrow") ? rows - 1 : what.mid(4).toInt() - 1;
        if (row < 0 || row >= rows)
            return std::nullopt;
        QRect r = list->visualRect(list->model()->index(row, 0));
        // Stretched from x 0 across the viewport so the whole row is framed whatever the column
        // widths.
        r.setLeft(0);
        r.setWidth(list->viewport()->width());
        return global(list->viewport(), r);
    }
    if (what.startsWith(QLatin1String("tab:")) || what == QLatin1String("page")) {
        // Uses the first tab widget found among w's children. "tab:N" is a zero-based tab index;
        // an invalid one gives an empty rectangle and so nothing.
        auto *tabs = w->findChild<QTabWidget *>();
        if (!tabs)
            return std::nullopt;
        if (what == QLatin1String("page"))
            return tabs->currentWidget()
                       ? std::optional<QRect>(global(tabs->currentWidget(), tabs->currentWidget()->rect()))
                       : std::nullopt;
        const QRect r = tabs->tabBar()->tabRect(what.mid(4).toInt());
        return r.isEmpty() ? std::nullopt : std::optional<QRect>(global(tabs->tabBar(), r));
    }
    // Any other text is the object name of a child, found only while visible.
    QWidget *c = w->findChild<QWidget *>(what);
    if (!c || !c->isVisible())
        return std::nullopt;
    return global(c, c->rect());
}

std::optional<std::pair<QRect, QRect>> TutorialAttachment::resolve(const TutorialHighlight &place) const
{
    QWidget *w = windowOf(place.window);
    if (!w || !w->isVisible())
        return std::nullopt;
    const auto first = placeIn(w, place.first);
    if (!first)
        return std::nullopt;
    QRect second;
    // The second place is optional: absent or not found gives an empty rectangle, and the first
    // still shows.
    if (!place.second.isEmpty())
        second = placeIn(w, place.second).value_or(QRect());
    return std::make_pair(*first, second);
}
