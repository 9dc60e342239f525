// The whole program, put together as main() does, in each state of its connection: with no station, with one
// station, with two stations to choose from, after a cab scan, and with an operate panel open. In each, every
// menu entry and toolbar button the user can reach (enabled, shown, in an enabled menu) is run, and each must
// do something the user can see: a window or dialog, a question, a change of the list, the menus, the status bar,
// the settings or the commands queued. An entry with nothing behind it fails the test by name.
#include "TestMain.h"
#include "core/CommonTexts.h"
#include "core/MorvaneState.h"
#include "app/ProgramParts.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "link/frmWaitNCEData.h"
#include "mimic/MimicAttachment.h"
#include "ncedata/CabAllocationMenus.h"
#include "ncedata/frmNCEAllocate.h"
#include "ncedata/StationSetupMenus.h"
#include "ncedata/frmNCECmndSetup.h"
#include "mimic/MimicPainter.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "update/UpdateAttachment.h"
#include "update/frmSupport.h"

#include <optional>
#include "../common/SimControl.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace {

class ProgramMenusSim
{
public:
    bool start(const QString &system, const QString &pty)
    {
        m_proc.start(qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/ncesim"),
                     {QStringLiteral("--system"), system, QStringLiteral("--link"), pty});
        return m_proc.waitForStarted(60000) && QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 60000);
    }
    ~ProgramMenusSim()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.write("quit\n");
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }

private:
    QProcess m_proc;
};

// Closes whatever modal dialog a handler opens (a file dialog, the properties box) and counts it.
class ModalCloser : public QObject
{
public:
    ModalCloser()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            ++closed;
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->done(QDialog::Rejected);
            else
                modal->close();
        });
        m_timer.start();
    }
    int closed = 0;

private:
    QTimer m_timer;
};

// The program as the user has it: main()'s parts over private settings, boxes answered by a script.
struct Program {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<ProgramMenusSim>> sims;
    Settings settings;
    MorvaneState state;
    ScriptedMessages messages;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<ProgramParts> parts;

    bool start(const QStringList &systems)
    {
        QStringList ports;
        for (const QString &system : systems) {
            const QString pty = dir.filePath(QStringLiteral("pty%1").arg(sims.size()));
            sims.push_back(std::make_unique<ProgramMenusSim>());
            if (!sims.back()->start(system, pty))
                return false;
            ports << pty;
        }
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), ports.join(QLatin1Char(' ')));
        settings.Sync();
        const QString list = dir.filePath(QStringLiteral("Layout.itl"));
        QFile::remove(list);
        if (!QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list))
            return false;
        window = std::make_unique<frmMorvane>(state, settings);
        window->setMessageService(&messages);
        parts = std::make_unique<ProgramParts>(*window, state, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.arguments = {list};
        options.helpDir = QStringLiteral(MORVANE_DATA_DIR "/help");
        options.startLink = [this] { parts->startLink(); };
        window->Form_Load(options);
        window->show();
        parts->start();
        return true;
    }
    ~Program()
    {
        parts.reset();
        window.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::processEvents();
    }

    LinkController &link() { return parts->link().session().link(); }

    // Connected, the start-up reads and the first cab scan done, nothing running.
    bool idle() const
    {
        return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
               !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
               window->itemEnabled(QStringLiteral("mnuNCE"));
    }

    // Everything the user could see change, as text.
    QString seen(const ModalCloser &closer)
    {
        QStringList s;
        s << QString::number(messages.asked().size()) << QString::number(closer.closed);
        QStringList tops;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                tops << QString::fromLatin1(w->metaObject()->className()) + w->objectName() + w->windowTitle();
        tops.sort();
        s << tops.join(QLatin1Char(','));
        for (QAction *a : window->findChildren<QAction *>())
            s << a->objectName() + QString::number(a->isEnabled()) + QString::number(a->isChecked()) +
                     QString::number(a->isVisible()) + a->text();
        for (int panel = 1; panel <= 6; ++panel)
            s << window->panelText(panel) + window->panelPicture(panel);
        s << QString::number(window->findChild<QToolBar *>()->isVisible())
          << QString::number(window->statusBar()->isVisible());
        ItemListController &list = parts->itemList().controller();
        const QAbstractItemModel &rows = list.sortedModel();
        for (int r = 0; r < rows.rowCount(); ++r) {
            QString row = QString::number(list.rowSelected(r + 1));
            for (int c = 0; c < rows.columnCount(); ++c)
                row += rows.index(r, c).data().toString() + rows.index(r, c).data(Qt::CheckStateRole).toString();
            s << row;
        }
        const ItemListState &ls = parts->itemList().listState();
        s << ls.sItemListFile << QString::number(ls.iCopyCount()) << QString::number(ls.iViewType)
          << QString::number(list.isSorted()) << QString::number(int(list.sortOrder()))
          << QString::number(ls.undo.iUndoIndex) << QString::number(state.queue.waiting())
          << QString::number(state.link().bUserNCECabScan) << QString::number(state.link().bNCECabRescan)
          << QString::number(state.iOperateCount);
        // What every diagram of the mimic set draws in each cell.
        MimicState &mimic = parts->mimic().mimicState();
        for (int n = 1; n <= mimic.lngMimicCount(); ++n) {
            QString cells;
            for (int r = 0; r < clsMimic::Size; ++r)
                for (int c = 0; c < clsMimic::Size; ++c)
                    cells +=
                        QString::number(MimicPainter::look(*mimic.diagram(n), c, r, state).picture) + QLatin1Char(' ');
            s << cells;
        }
        if (QWidget *views = window->findChild<QWidget *>(QStringLiteral("lvwItemsViews")))
            s << views->property("arrangement").toString();
        if (QWidget *active = QApplication::activeWindow())
            s << QStringLiteral("active ") + active->objectName() + active->windowTitle();
        settings.Sync();
        QFile conf(settings.FileName());
        if (conf.open(QIODevice::ReadOnly))
            s << QString::fromUtf8(conf.readAll());
        return s.join(QLatin1Char('\n'));
    }

    static bool shown(QAction *a)
    {
        if (!a->isEnabled() || !a->isVisible())
            return false;
        // Each menu the entry sits in must be open to the user: enabled, and shown unless it is the pop-up.
        for (QObject *w : a->associatedObjects()) {
            for (auto *m = qobject_cast<QMenu *>(w); m;
                 m = qobject_cast<QMenu *>(m->menuAction()->associatedObjects().value(0))) {
                QAction *title = m->menuAction();
                if (!title->isEnabled())
                    return false;
                if (!title->isVisible() && m->objectName() != QLatin1String("mnuPopUp"))
                    return false;
            }
        }
        return true;
    }

    // The item a screen reader finds for the entry in its menu.
    static QAccessibleInterface *accessibleEntry(QAction *a)
    {
        for (QObject *o : a->associatedObjects())
            if (auto *m = qobject_cast<QMenu *>(o))
                if (QAccessibleInterface *in = QAccessible::queryAccessibleInterface(m))
                    for (int i = 0; i < in->childCount(); ++i)
                        if (QAccessibleInterface *c = in->child(i); c && c->object() == a)
                            return c;
        return nullptr;
    }

    // The entries of the menus on the bar that a screen reader offers at this moment (it lists each one of a
    // closed menu too, and a key reaches it); an entry it shows as unavailable is not offered.
    QList<QAction *> offeredEntries()
    {
        QList<QAction *> offered;
        std::function<void(QMenu *)> collect = [&](QMenu *m) {
            for (QAction *a : m->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                if (a->menu()) {
                    collect(a->menu());
                    continue;
                }
                QAccessibleInterface *in = accessibleEntry(a);
                if (!in || !in->state().disabled)
                    offered << a;
            }
        };
        for (QAction *title : window->menuBar()->actions())
            if (title->isVisible() && title->menu())
                collect(title->menu());
        return offered;
    }

    // Presses each entry as a screen reader does; the name of the first that showed nothing, if any.
    QString firstSwallowed(const QList<QAction *> &entries)
    {
        ModalCloser closer;
        for (QAction *a : entries) {
            if (a->objectName() == QLatin1String("mnuFileExit"))
                continue; // leaving is the exit path's own test
            QAccessibleInterface *in = accessibleEntry(a);
            if (!in || !in->actionInterface())
                return a->objectName() + QStringLiteral(" (no press)");
            // An entry the last one turned off (Cut leaves no row to allocate) is no longer offered.
            if (in->state().disabled)
                continue;
            const QString before = seen(closer);
            in->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            if (!QTest::qWaitFor([&] { return seen(closer) != before; }, 60000))
                return a->objectName();
        }
        return {};
    }

    // The first diagram holds a row of track, one cell of it marked as lying on an open route, each cell as
    // placed and not yet drawn again.
    void staleDiagram()
    {
        clsMimic *m = parts->mimic().mimicState().diagram(1);
        QVERIFY(m);
        for (int c = 0; c < clsMimic::Size; ++c)
            m->place(c, 7, 0x10);
        m->setCellAttrib(5, 7, clsMimic::AttrOpenPath);
    }

    // Runs every entry the user can reach; answers the names of those with nothing behind them.
    QStringList entriesThatDoNothing()
    {
        ModalCloser closer;
        QStringList failed;
        QSet<QString> proven;
        // The list-changing File entries and the connection searches go last, so that the others find the list
        // and the station as the state left them.
        const QStringList menus = {QStringLiteral("mnuEdit"),  QStringLiteral("mnuView"),  QStringLiteral("mnuItem"),
                                   QStringLiteral("mnuPopUp"), QStringLiteral("mnuRoute"), QStringLiteral("mnuMimic"),
                                   QStringLiteral("mnuDiag"),  QStringLiteral("mnuHelp"),  QStringLiteral("mnuNCE"),
                                   QStringLiteral("mnuFile")};
        QList<QAction *> entries;
        std::function<void(QMenu *)> collect = [&](QMenu *m) {
            for (QAction *a : m->actions()) {
                if (a->isSeparator())
                    continue;
                if (a->menu()) {
                    const QList<QAction *> inner = a->menu()->actions();
                    if (shown(a) && std::none_of(inner.begin(), inner.end(), [](QAction *i) { return shown(i); }))
                        failed << a->objectName() + QStringLiteral(" (an empty menu)");
                    collect(a->menu());
                    continue;
                }
                entries << a;
            }
        };
        for (const QString &name : menus)
            if (QMenu *m = window->menu(name))
                collect(m);

        const auto run = [&](QAction *a, const QString &name) {
            // As a user does, the next entry waits for a transfer or a scan the last one started to end.
            if (state.link().bConnected)
                (void)QTest::qWaitFor(
                    [&] {
                        // A scan asked for waits for the panels to close; anything else ends by itself.
                        const bool scanDue = state.link().bNCECabRescan && !state.opBuff.anyPanelSlotInUse();
                        return !link().transferBusy() && !state.transfers().bNCECabs &&
                               !window->findChild<QDialog *>(QStringLiteral("frmWaitNCEData")) && !scanDue;
                    },
                    120000);
            // By File Order shows from a sorted list.
            if (name == QLatin1String("button FileOrder"))
                parts->itemList().controller().SortItemsByColumn(0);
            // Refresh All draws every diagram again and traces its routes: it shows on a diagram whose cells are
            // not drawn as they are marked.
            if (name == QLatin1String("mnuMimicRefresh"))
                staleDiagram();
            // From the main window, as the user clicks it: an entry that brings a window forward shows.
            window->activateWindow();
            QCoreApplication::processEvents();
            const QString before = seen(closer);
            a->trigger();
            // What an entry shows can wait for the command server's answer, which a busy machine gives late.
            if (!QTest::qWaitFor([&] { return seen(closer) != before; }, 60000))
                failed << name;
            else
                proven << name;
            // The consist manager holds the main menus until it closes: close it as the user would.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QLatin1String("frmNCECnstSetup"))
                    if (auto *close = w->findChild<QPushButton *>(QStringLiteral("cmdNCECnstQuit")))
                        close->click();
        };
        for (QAction *a : entries) {
            const QString name = a->objectName();
            if (!shown(a))
                continue;
            if (!window->hasHandler(name)) {
                failed << name + QStringLiteral(" (no handler)");
                continue;
            }
            if (name == QLatin1String("mnuFileExit"))
                continue; // leaving is the exit path's own test
            run(a, name);
        }
        for (QAction *b : window->toolbarEntries()) {
            if (b->isSeparator() || !b->isEnabled())
                continue;
            const QString key = b->objectName().mid(3);
            const QString handler = window->buttonHandler(key);
            if (handler.isEmpty() || !window->hasHandler(handler)) {
                failed << QStringLiteral("button ") + key + QStringLiteral(" (no handler)");
                continue;
            }
            // The Refresh button runs View > Refresh after marking the scan as the user's.
            const QString entry = handler == QLatin1String("tbrRefresh") ? QStringLiteral("mnuViewRefresh") : handler;
            if (!proven.contains(entry))
                run(b, QStringLiteral("button ") + key);
        }
        return failed;
    }
};

} // namespace

class ProgramMenusTest : public QObject
{
    Q_OBJECT

private slots:
    void withNoStation()
    {
        Program p;
        QVERIFY(p.start({}));
        QVERIFY(QTest::qWaitFor(
            [&] { return p.state.link().bConnectTried && p.window->itemEnabled(QStringLiteral("mnuHelp")); }, 120000));
        const QStringList failed = p.entriesThatDoNothing();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char(' '))));
    }

    void withOneStation()
    {
        Program p;
        QVERIFY(p.start({QStringLiteral("powercab")}));
        QVERIFY(QTest::qWaitFor([&] { return p.idle() && !p.link().transferBusy(); }, 180000));
        // The list opened from the command line before the station answered: row 1 is current and, once
        // connected, Operate and its button are on for it without a click.
        ItemListController &list = p.parts->itemList().controller();
        QCOMPARE(p.state.items().iCurRow, 1);
        QVERIFY(list.rowText(1, 1) == QLatin1String("Loco") || list.rowText(1, 1) == QLatin1String("Access'y"));
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuItemOperate")));
        QVERIFY(p.window->buttonEnabled(QStringLiteral("Operate")));
        const QStringList failed = p.entriesThatDoNothing();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char(' '))));
    }

    void withTwoStationsToChooseFrom()
    {
        Program p;
        QVERIFY(p.start({QStringLiteral("powercab"), QStringLiteral("powerpro")}));
        // The choice of station is up.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QWidgetList tops = QApplication::topLevelWidgets();
                return std::any_of(tops.begin(), tops.end(),
                                   [](QWidget *w) { return w->isVisible() && w->inherits("frmFoundSystems"); });
            },
            180000));
        const QStringList failed = p.entriesThatDoNothing();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char(' '))));
    }

    void afterACabScan()
    {
        Program p;
        QVERIFY(p.start({QStringLiteral("powerpro")}));
        QVERIFY(QTest::qWaitFor([&] { return p.idle() && !p.link().transferBusy(); }, 180000));
        QSignalSpy scan(&p.link(), &LinkController::scanActive);
        p.window->runHandler(QStringLiteral("tbrRefresh"));
        QVERIFY(QTest::qWaitFor([&] { return scan.size() >= 2 && p.idle() && !p.link().transferBusy(); }, 180000));
        // The strip named each phase and cab as the scan went; it keeps the last one it showed.
        const auto *strip = p.window->pbxCabScan()->findChild<QLabel *>(QStringLiteral("lblCabScan"));
        QVERIFY(strip);
        QVERIFY2(QRegularExpression(QStringLiteral("^>>> Reading Status of All Cabs \\(including AIUs\\) << Please "
                                                   "Wait >> Cab \\d\\d (Status|Data) <<<$"))
                     .match(strip->text())
                     .hasMatch(),
                 qPrintable(strip->text()));
        const QStringList failed = p.entriesThatDoNothing();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char(' '))));
    }

    void supportWindowTakesNoHoldOfTheLink()
    {
        // The support window only reads the link's state. Holding the link's polls while it is open would keep
        // every scan from starting, so that a scan that fell due (and the NCE entries that wait for it) waits
        // until the window closes.
        Program p;
        QVERIFY(p.start({QStringLiteral("powercab")}));
        QVERIFY(QTest::qWaitFor([&] { return p.idle() && !p.link().transferBusy(); }, 180000));
        // Another window waits for the link when the support window opens.
        std::optional<PollGate::Hold> other;
        p.link().requestHold([&](PollGate::Hold hold) { other = std::move(hold); });
        p.window->runHandler(QStringLiteral("mnuHelpSupport"));
        QVERIFY(p.parts->updates().supportWindow() && p.parts->updates().supportWindow()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return other.has_value(); }, 60000));
        QVERIFY(other->held());
        QCOMPARE(p.state.pollGate.holders(), 1);
        other->release();
        QCOMPARE(p.state.pollGate.holders(), 0);
        QVERIFY(p.parts->updates().supportWindow()->isVisible());
    }

    // With an operate panel open, a cab rescan the user asked for waits for the panels to close. Meanwhile each
    // NCE entry that reads or writes the station's memory, chosen as the user chooses it, says that the station
    // is not free (or is not on offer), on every station kind; none returns without a word.
    void nceEntriesSayWhyWhileARescanWaits_data()
    {
        QTest::addColumn<QString>("system");
        QTest::newRow("PowerCab") << "powercab";
        QTest::newRow("PowerPro") << "powerpro";
        QTest::newRow("SB5") << "sb5";
        QTest::newRow("DCC Twin") << "twin";
    }
    void nceEntriesSayWhyWhileARescanWaits()
    {
        QFETCH(QString, system);
        Program p;
        QVERIFY(p.start({system}));
        QVERIFY(QTest::qWaitFor([&] { return p.idle() && !p.link().transferBusy(); }, 180000));
        ItemListController &list = p.parts->itemList().controller();
        int loco = 0;
        for (int r = 1; r <= list.shownRows() && !loco; ++r)
            if (list.rowText(r, 1).startsWith(QLatin1String("Loco")))
                loco = r;
        QVERIFY(loco > 0);
        list.selectOnlyRow(loco);
        list.itemClick(loco);
        list.listMouseUp(false, false);
        p.window->action(QStringLiteral("mnuItemOperate"))->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.state.opBuff.anyPanelSlotInUse(); }, 60000));
        p.messages.answer(Msg::No);
        p.window->action(QStringLiteral("mnuViewRefresh"))->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.state.link().bNCECabRescan; }, 60000));

        for (const char *name : {"mnuNCESystBack", "mnuNCECnstBack", "mnuNCEHandBack", "mnuNCEMacrBack",
                                 "mnuNCEMacrRest", "mnuNCESetupCmnd", "mnuNCESetupHCab"}) {
            QAction *entry = p.window->action(QLatin1String(name));
            QVERIFY2(entry, name);
            if (!Program::shown(entry))
                continue;
            const qsizetype before = p.messages.asked().size();
            p.window->activateWindow();
            entry->trigger();
            QVERIFY2(QTest::qWaitFor([&] { return p.messages.asked().size() > before; }, 30000), name);
            QCOMPARE(p.messages.asked().at(before).message, CommonTexts::StationNotFree);
        }
        QVERIFY(p.state.link().bNCECabRescan);
    }

    // While the menus are closed (at start-up with no station; during the connect-time reads and the cab scan
    // that follows on a PowerPro) every entry a screen reader lists in them reads as unavailable, or answers when
    // pressed; none is swallowed without a word. Once the scan has ended, the entries come back with their menus.
    void entriesUnderAClosedMenuReadAsOffOrAnswer_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("moment");
        QTest::newRow("start-up, no station") << QString() << "start-up";
        QTest::newRow("connect-time reads, PowerPro") << "powerpro" << "reads";
        QTest::newRow("cab scan, PowerPro") << "powerpro" << "scan";
    }
    void entriesUnderAClosedMenuReadAsOffOrAnswer()
    {
        QFETCH(QString, system);
        QFETCH(QString, moment);
        Program p;
        QVERIFY(p.start(system.isEmpty() ? QStringList() : QStringList{system}));
        const auto locked = [&] {
            if (moment == QLatin1String("start-up"))
                return !p.state.startup().bStartupDone;
            if (moment == QLatin1String("reads"))
                return frmWaitNCEData::find(*p.window) != nullptr;
            return p.state.startup().bStartupDone && p.window->pbxCabScan()->isVisible();
        };
        QVERIFY(QTest::qWaitFor(locked, 180000));
        const QList<QAction *> offered = p.offeredEntries();
        QVERIFY(locked());
        // An entry offered in a closed menu could only be swallowed.
        QStringList closed;
        for (QAction *a : offered)
            if (!Program::shown(a))
                closed << a->objectName();
        QVERIFY2(closed.isEmpty(), qPrintable(closed.join(QLatin1Char(' '))));
        if (moment == QLatin1String("scan")) {
            // Before any press opens a window that holds the list: what the scan closed comes back.
            QVERIFY(QTest::qWaitFor([&] { return p.idle() && !p.link().transferBusy(); }, 180000));
            for (const char *name :
                 {"mnuFileOpen", "mnuVAIByType", "mnuNCESetupCmnd", "mnuRouteDisplay", "mnuMimicLoad"}) {
                QAccessibleInterface *in = Program::accessibleEntry(p.window->action(QLatin1String(name)));
                QVERIFY2(in && !in->state().disabled, name);
            }
        }
        const QString swallowed = p.firstSwallowed(offered);
        QVERIFY2(swallowed.isEmpty(), qPrintable(swallowed));
    }

    // Item > Allocate NCE Cab chosen as soon as the title names the station the search found, before that station
    // answers as connected: the user is told it is still connecting, not that none is connected. Once connected,
    // it opens.
    void allocateWhileTheNamedStationConnects_data()
    {
        QTest::addColumn<QString>("system");
        QTest::newRow("PowerCab") << "powercab";
        QTest::newRow("PowerPro") << "powerpro";
    }
    void allocateWhileTheNamedStationConnects()
    {
        QFETCH(QString, system);
        Program p;
        QVERIFY(p.start({system}));
        QAction *allocate = p.window->action(QStringLiteral("mnuItemAllocNCE"));
        bool pressed = false;
        bool reachable = false;
        QObject::connect(&p.link(), &LinkController::linkChanged, p.window.get(), [&] {
            if (pressed || p.window->windowTitle().contains(QLatin1String("No NCE System")) ||
                p.state.link().bConnected)
                return;
            pressed = true;
            reachable = p.window->entryReachable(allocate);
            Program::accessibleEntry(allocate)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        });
        QVERIFY(QTest::qWaitFor([&] { return pressed; }, 180000));
        QVERIFY(reachable);
        QCOMPARE(p.messages.asked().size(), 1);
        QCOMPARE(p.messages.asked().at(0).message,
                 QStringLiteral("The NCE Command Station is still connecting - Please try again  "));

        QVERIFY(QTest::qWaitFor([&] { return p.idle() && !p.link().transferBusy(); }, 180000));
        ItemListController &list = p.parts->itemList().controller();
        int loco = 0;
        for (int r = 1; r <= list.shownRows() && !loco; ++r)
            if (list.rowText(r, 1).startsWith(QLatin1String("Loco")))
                loco = r;
        QVERIFY(loco > 0);
        list.selectOnlyRow(loco);
        list.itemClick(loco);
        list.listMouseUp(false, false);
        QVERIFY(p.window->entryReachable(allocate));
        allocate->trigger();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const frmNCEAllocate *w = p.parts->cabAllocation().window();
                return w && w->isVisible() && w->stage() == caballoc::Stage::Choosing;
            },
            120000));
        QCOMPARE(p.messages.asked().size(), 1);
    }

    // NCE > Command Station Setup pressed the moment it is offered after connecting a PowerPro (its connect-time
    // reads just ended, its cab scan about to start) opens the setup or says why it cannot.
    void setupChosenTheMomentItIsOffered()
    {
        Program p;
        QVERIFY(p.start({QStringLiteral("powerpro")}));
        QAction *setup = p.window->action(QStringLiteral("mnuNCESetupCmnd"));
        bool pressed = false;
        QObject::connect(setup, &QAction::changed, p.window.get(), [&] {
            if (pressed || !setup->isEnabled())
                return;
            pressed = true;
            QTimer::singleShot(0, p.window.get(), [&] {
                Program::accessibleEntry(setup)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
            });
        });
        QVERIFY(QTest::qWaitFor([&] { return pressed; }, 180000));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const frmNCECmndSetup *w = p.parts->stationSetup().setupWindow();
                return !p.messages.asked().isEmpty() || (w && w->isVisible());
            },
            120000));
        if (!p.messages.asked().isEmpty())
            QCOMPARE(p.messages.asked().at(0).message, CommonTexts::StationNotFree);
    }

    void withAnOperatePanelOpen()
    {
        Program p;
        QVERIFY(p.start({QStringLiteral("powercab")}));
        QVERIFY(QTest::qWaitFor([&] { return p.idle() && !p.link().transferBusy(); }, 180000));
        ItemListController &list = p.parts->itemList().controller();
        int loco = 0;
        for (int r = 1; r <= list.shownRows() && !loco; ++r)
            if (list.rowText(r, 1).startsWith(QLatin1String("Loco")))
                loco = r;
        QVERIFY(loco > 0);
        list.selectOnlyRow(loco);
        list.itemClick(loco);
        list.listMouseUp(false, false);
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuItemOperate")));
        p.window->action(QStringLiteral("mnuItemOperate"))->trigger();
        QVERIFY(QTest::qWaitFor([&] { return p.state.opBuff.anyPanelSlotInUse(); }, 60000));
        const QStringList failed = p.entriesThatDoNothing();
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char(' '))));
    }
};

MORVANE_QTEST_MAIN(ProgramMenusTest)
#include "ProgramMenusTest.moc"
