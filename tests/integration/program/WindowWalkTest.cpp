// Every window and dialog of the program, opened as the program opens it against a simulated PowerPro (the
// station with the most cabs and macros), at Qt's default font and at a font a quarter larger, and looked at as a
// user would: each visible control inside its window and its parent, no button or box covered by another control,
// every caption and grid cell as wide as its text, every grid showing its rows or scrolling to them
// (LayoutCheck.h). At the default font each window is also met as a keyboard user and a screen reader meet it:
// every control named for what it is, and Tab and Shift+Tab going round all of them (AccessCheck.h). One data row
// per window and font; the table below is the list of windows.
#include "TestMain.h"
#include "../common/ProgramStation.h"
#include "AccessCheck.h"
#include "LayoutCheck.h"

#include "aiu/AiuAttachment.h"
#include "link/frmWaitNCEData.h"
#include "core/clsItem.h"
#include "core/frmSplash.h"
#include "cveditor/frmConfigVars.h"
#include "installer/LauncherDesktop.h"
#include "installer/frmInstall.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"
#include "link/frmFoundSystems.h"
#include "link/frmWaitSysScan.h"
#include "mimic/MimicAttachment.h"
#include "mimic/frmMimic.h"
#include "mimic/RoutePanel.h"
#include "mimic/frmMimicEditPanel.h"
#include "mimic/frmMimicReorder.h"
#include "mimic/frmMimicSelectOp.h"
#include "mimic/frmMimicSetBlock.h"
#include "ncedata/StationSetupMenus.h"
#include "ncedata/frmNCEMacroRange.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "ncedata/frmNCESelCab.h"
#include "ncedata/frmNCESysReset.h"
#include "operate/OperateAttachment.h"
#include "operate/OperatePanels.h"
#include "platform/WidgetMessageService.h"
#include "print/PrintAttachment.h"
#include "link/LinkAttach.h"
#include "tutorial/TutorialAttachment.h"
#include "tutorial/frmTutorial.h"
#include "update/UpdateAttachment.h"
#include "update/frmCheckDetails.h"
#include "update/frmCheckUpdate.h"
#include "update/frmChkUpdtStatus.h"
#include "update/frmWaitChkUpdt.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

class QuietDesktop : public LauncherDesktop
{
public:
    bool open(const QUrl &) override { return true; }
    void run(const QString &, const QStringList &, std::function<void(int, const QString &)> done) override
    {
        done(0, QString());
    }
    QString pdfViewer() override { return QStringLiteral("org.gnome.Evince.desktop"); }
    QString choosePrefix(QWidget *, const QString &) override { return {}; }
    void report(QWidget *, const QString &, const QString &, bool) override {}
};

bool isLoco(const clsItem &i) { return i.ItemType() == QLatin1String("Loco"); }
bool isAccessory(const clsItem &i) { return i.ItemType() == QLatin1String("Access'y") && !i.isLightIt(); }
bool isLightIt(const clsItem &i) { return i.ItemType() == QLatin1String("Access'y") && i.isLightIt(); }
bool isConsist(const clsItem &i) { return i.ItemType() == clsItem::TypeConsist; }

struct Walk;

// One window: how the program opens it, which class it is, when it has finished opening, and how it is closed
// again (its own close button, or as its close box does).
struct Window {
    const char *name;
    const char *className;
    std::function<void(Walk &)> open;
    std::function<bool(Walk &, QWidget *)> ready = nullptr;
    const char *closeButton = nullptr;
    bool modal = false; // open() returns when the window has closed
    bool stays = false; // the window stays open (the main window, the diagrams)
    // Closes a window that neither a button nor its close box closes (the transfer wait window).
    std::function<void(Walk &)> dismiss = nullptr;
    // Only met as a keyboard user and a screen reader meet it (a panel that floats over its window's controls).
    bool accessOnly = false;
};

struct Walk {
    ProgramStation &p;
    std::vector<QPointer<QWidget>> made; // windows this walk made itself, deleted after their row

    QWidget &main() { return *p.window; }
    template <typename T>
    T *keep(T *w)
    {
        made.emplace_back(w);
        return w;
    }
    // A panel that lies in a corner of a diagram window, in a window of the diagram's size.
    template <typename Panel>
    void cornerPanel()
    {
        auto *host = keep(new QWidget);
        host->resize(p.parts->mimic().windows().front()->size());
        auto *panel = new Panel(host);
        host->show();
        panel->show();
    }
    // Opens the CV editor of the first loco and clicks one of its buttons.
    void editorButton(const char *button)
    {
        QVERIFY(p.selectItem(isLoco));
        trigger("mnuItemEditCVs");
        QWidget *editor = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (t->inherits("frmConfigVars") && t->isVisible())
                        editor = t;
                return editor != nullptr;
            },
            120000));
        auto *b = editor->findChild<QPushButton *>(QLatin1String(button));
        QVERIFY(b);
        QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), 120000);
        b->click();
    }
    // Closes what the editor opened with its own button, then the editor.
    void closeEditor(const char *quit)
    {
        for (QWidget *t : QApplication::topLevelWidgets()) {
            if (auto *b = t->findChild<QPushButton *>(QLatin1String(quit)); b && b->isVisible())
                b->click();
        }
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->inherits("frmConfigVars") && t->isVisible())
                if (auto *b = t->findChild<QPushButton *>(QStringLiteral("cmdQuitCV")))
                    b->click();
    }
    // An accessory of the list made a Light-It decoder, when the list has none.
    void makeLightIt()
    {
        if (!p.selectItem(isLightIt))
            for (clsItem &item : p.parts->itemList().listState().ItemList)
                if (isAccessory(item)) {
                    item.setFlagAt(6, QLatin1Char('L'));
                    break;
                }
    }
    void run(const char *entry) { p.window->runHandler(QLatin1String(entry)); }
    // As a user would: once the entry's menu is open to them.
    void trigger(const char *entry) { QVERIFY2(p.trigger(entry), entry); }
};

bool stationQuiet(Walk &w, QWidget *) { return w.p.quiet(); }

QPushButton *shownButton(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

// An operate panel turned to its options face by its Options button, as the user turns it.
bool optionsShown(Walk &, QWidget *window)
{
    if (QPushButton *options = shownButton(window, QStringLiteral("Options")); options && options->isEnabled())
        options->click();
    return shownButton(window, QStringLiteral("OK")) != nullptr;
}

// Leaves the options face by its Cancel, then closes the panel.
void closeOptions(const char *className)
{
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->inherits(className) && t->isVisible()) {
            if (QPushButton *cancel = shownButton(t, QStringLiteral("Cancel")))
                cancel->click();
            t->close();
        }
}

const std::vector<Window> &windows()
{
    static const std::vector<Window> table = {
        // The main window and the frames it shows by itself.
        {"main window", "frmMorvane", [](Walk &) {}, nullptr, nullptr, false, true},
        // Diagnostics mode adds the server log and the USB status box under the list.
        {"main window in diagnostics mode", "frmMorvane", [](Walk &w) { w.p.window->setDiagnostics(true); }, nullptr,
         nullptr, false, true, [](Walk &w) { w.p.window->setDiagnostics(false); }, true},
        {"splash", "frmSplash", [](Walk &w) { w.keep(new frmSplash(&w.main()))->show(); }},
        {"about", "frmAbout", [](Walk &w) { w.run("mnuHelpAbout"); }},
        {"help", "HelpWindow", [](Walk &w) { w.run("mnuHelpTopics"); }},
        {"message box", "QMessageBox",
         [](Walk &w) {
             WidgetMessageService box(&w.main());
             box.MsgBoxCentre(QStringLiteral("This action will Reset the NCE Command Station   \r\nback to the "
                                             "original Factory Settings    \r\n\r\nAre you certain that you wish "
                                             "to proceed ? "),
                              {Msg::Buttons::YesNoCancel, Msg::Icon::Question}, QStringLiteral("Confirm Action"));
         },
         nullptr, nullptr, true},
        {"emergency stop alert", "frmUserAlert", [](Walk &w) { QTest::keyClick(&w.main(), Qt::Key_Pause); }, nullptr,
         "cmdResume"},
        {"systems found", "frmFoundSystems",
         [](Walk &w) {
             w.keep(new frmFoundSystems({QStringLiteral("PowerPro (Version 1.3) on ttyUSB0"),
                                         QStringLiteral("PowerCab (Version 1.65) on ttyACM0")},
                                        &w.main()))
                 ->show();
         }},
        {"system scan", "frmWaitSysScan", [](Walk &w) { w.keep(new frmWaitSysScan(&w.main()))->show(); }},

        // The item list's windows.
        {"find item", "frmFindItem", [](Walk &w) { w.trigger("mnuEditFind"); }},
        {"list properties", "frmMrvnProps", [](Walk &w) { w.trigger("mnuFileProperties"); }, nullptr, nullptr, true},
        {"throttle", "frmOperItem",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isLoco));
             w.trigger("mnuItemOperate");
         }},
        {"accessory panel", "frmOperAcsy",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isAccessory));
             w.trigger("mnuItemOperate");
         }},
        {"throttle options", "frmOperItem",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isLoco));
             w.trigger("mnuItemOperate");
         },
         optionsShown, nullptr, false, false, [](Walk &) { closeOptions("frmOperItem"); }},
        {"accessory options", "frmOperAcsy",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isAccessory));
             w.trigger("mnuItemOperate");
         },
         optionsShown, nullptr, false, false, [](Walk &) { closeOptions("frmOperAcsy"); }},
        {"Light-It panel", "frmOperLite",
         [](Walk &w) {
             // The demonstration list has no Light-It decoder: an accessory of it becomes one for this row (once:
             // the CV editor's row needs the other accessory).
             w.makeLightIt();
             QVERIFY(w.p.selectItem(isLightIt));
             w.trigger("mnuItemOperate");
         }},
        {"cab allocation", "frmNCEAllocate",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isLoco));
             w.trigger("mnuItemAllocNCE");
         },
         [](Walk &w, QWidget *window) {
             auto *cancel = window->findChild<QPushButton *>(QStringLiteral("cmdNCECabQuit"));
             return w.p.quiet() && cancel && cancel->isEnabled();
         },
         "cmdNCECabQuit"},
        {"loco tracking", "frmLocoTrack", [](Walk &w) { w.p.parts->operate().panels().showLocoTracking(); }},
        {"CV editor of a loco", "frmConfigVars",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isLoco));
             w.trigger("mnuItemEditCVs");
         },
         nullptr, "cmdQuitCV"},
        {"CV editor of an accessory", "frmConfigVars",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isAccessory));
             w.trigger("mnuItemEditCVs");
         },
         nullptr, "cmdQuitCV"},
        {"CV value editor", "frmConfigVars",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isLoco));
             w.trigger("mnuItemEditCVs");
         },
         [](Walk &, QWidget *window) {
             // The editor of a CV, as a click on its cell opens it.
             auto *editor = qobject_cast<frmConfigVars *>(window);
             if (editor && !editor->valueEditorOpen())
                 editor->openValueEditor(1);
             return editor && editor->valueEditorOpen();
         },
         "cmdQuitCV"},
        {"CV editor of a Light-It", "frmConfigVars",
         [](Walk &w) {
             w.makeLightIt();
             QVERIFY(w.p.selectItem(isLightIt));
             w.trigger("mnuItemEditCVs");
         },
         nullptr, "cmdQuitCV"},
        {"CV editor of a consist", "frmConfigVars",
         [](Walk &w) {
             QVERIFY(w.p.selectItem(isConsist));
             w.trigger("mnuItemEditCVs");
         },
         nullptr, "cmdQuitCV"},
        {"CV programming dialog", "frmProgramCVs", [](Walk &w) { w.editorButton("cmdProgram"); }, nullptr, nullptr,
         false, false, [](Walk &w) { w.closeEditor("cmdProgQuit"); }},
        {"CV read and verify panel", "frmVerifyPanel", [](Walk &w) { w.editorButton("cmdVerify"); }, nullptr, nullptr,
         false, false, [](Walk &w) { w.closeEditor("cmdVrfyQuit"); }},
        {"print", "frmPrint", [](Walk &w) { w.p.parts->print().mnuFilePrint_Click(); }, nullptr, nullptr, true},

        // The command station's windows.
        {"cab status", "frmNCEHandSetup", [](Walk &w) { w.run("mnuNCESetupHCab"); },
         [](Walk &w, QWidget *) { return w.p.quiet() && !w.p.parts->link().cabRefreshRunning(); }, "cmdNCEHandQuit"},
        {"station setup", "frmNCECmndSetup", [](Walk &w) { w.run("mnuNCESetupCmnd"); }, stationQuiet, "cmdNCECmndQuit"},
        {"factory reset code", "frmNCESysReset",
         [](Walk &w) {
             w.keep(new frmNCESysReset(w.p.parts->stationSetup(), QStringLiteral("WmQz"), {}, &w.main()))->show();
         },
         nullptr, "cmdAbort"},
        {"consist manager", "frmNCECnstSetup", [](Walk &w) { w.run("mnuViewConsists"); },
         [](Walk &w, QWidget *window) {
             if (!w.p.quiet())
                 return false;
             // The widest address, selected as a click selects it: it is then shown bold.
             auto *grid = window->findChild<QTableView *>(QStringLiteral("fxgCnsts"));
             if (!grid)
                 return false;
             const QModelIndex widest = grid->model()->index(7, 12);
             QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(widest).center());
             QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(widest).center());
             return grid->model()->data(widest, Qt::FontRole).value<QFont>().bold();
         },
         "cmdNCECnstQuit"},
        {"route macros", "frmNCEMacroSetup", [](Walk &w) { w.run("mnuRouteDisplay"); }, stationQuiet, "cmdMacroQuit"},
        {"route macro entry editor", "frmNCEMacroSetup", [](Walk &w) { w.run("mnuRouteDisplay"); },
         [](Walk &w, QWidget *window) {
             // The floating editor of an entry, as a right-click on its cell opens it.
             auto *macros = qobject_cast<frmNCEMacroSetup *>(window);
             if (!w.p.quiet() || !macros)
                 return false;
             if (!macros->editorOpen())
                 macros->pressCell(20, 2, Qt::RightButton, Qt::NoModifier);
             return macros->editorOpen();
         },
         "cmdMacroQuit", false, false, nullptr, true},
        {"macro range", "frmNCEMacroRange",
         [](Walk &w) { frmNCEMacroRange::ask(frmNCEMacroRange::Mode::Backup, 0, w.p.messages, &w.main()); }, nullptr,
         nullptr, true},
        {"cab range", "frmNCESelCab",
         [](Walk &w) {
             frmNCESelCab dialog(w.p.messages, &w.main());
             dialog.exec();
         },
         nullptr, nullptr, true},
        {"AIU allocation", "frmAIUAllocView", [](Walk &w) { w.run("mnuViewAIUAlloc"); }, stationQuiet,
         "cmdViewAIUQuit"},
        {"combined data", "frmComboDataSetup", [](Walk &w) { w.run("mnuFileComboData"); }},
        {"transfer wait", "frmWaitNCEData",
         [](Walk &w) { frmWaitNCEData::load(w.main(), QStringLiteral("Retrieving NCE Consist Data")); }, nullptr,
         nullptr, false, false, [](Walk &w) { frmWaitNCEData::unload(w.main()); }},
        {"command log", "frmDiagCmnd", [](Walk &w) { w.run("mnuDiagCmndLog"); }, nullptr, "cmdClose"},
        {"raw command", "frmNCECommand", [](Walk &w) { w.run("mnuDiagNCECommand"); }, stationQuiet, "cmdExit"},
        {"memory backup", "frmNCEMemory", [](Walk &w) { w.run("mnuDiagNCEBackup"); }, stationQuiet, "cmdNCEMemQuit"},
        {"memory watch", "frmNCEWatch", [](Walk &w) { w.run("mnuDiagNCEWatch"); }, stationQuiet, "cmdNCEViewQuit"},
        {"memory dump", "frmPwrCabDump", [](Walk &w) { w.run("mnuDiagPwrCabFull"); }, nullptr, "cmdPageReadQuit"},

        // The mimic panel's windows, over the demonstration set.
        {"mimic diagram", "frmMimic", [](Walk &w) { w.p.parts->mimic().ShowMimics(); }, nullptr, nullptr, false, true},
        {"mimic print options", "frmMimicPrint",
         [](Walk &w) { w.p.parts->mimic().windows().front()->showPrintOptions(); }},
        {"mimic reorder", "frmMimicReorder",
         [](Walk &w) { w.keep(new frmMimicReorder(w.p.parts->mimic().panel(), &w.main()))->show(); }, nullptr,
         "cmdCancel"},
        {"mimic selection panel", "frmMimicSelectOp",
         [](Walk &w) {
             auto *host = w.keep(new QWidget);
             host->resize(w.p.parts->mimic().windows().front()->size());
             new frmMimicSelectOp(host);
             host->show();
             host->findChild<QWidget *>()->show();
         }},
        {"mimic block panel", "frmMimicSetBlock",
         [](Walk &w) {
             auto *host = w.keep(new QWidget);
             host->resize(w.p.parts->mimic().windows().front()->size());
             new frmMimicSetBlock(host);
             host->show();
             host->findChild<QWidget *>()->show();
         }},
        {"mimic cell edit panel", "frmMimicEditPanel", [](Walk &w) { w.cornerPanel<frmMimicEditPanel>(); }},
        {"route finder panel", "RoutePanel", [](Walk &w) { w.cornerPanel<RoutePanel>(); }},

        // Help > Check for Updates and Support.
        {"update check", "frmCheckUpdate",
         [](Walk &w) { w.keep(new frmCheckUpdate(w.p.parts->updates().context(), &w.main()))->show(); }, nullptr,
         "cmdQuitUpdate"},
        {"update details", "frmCheckDetails",
         [](Walk &w) {
             w.keep(new frmCheckDetails(QStringLiteral("Morvane 4.4.3"),
                                        QStringLiteral("Cab status window shows all 64 cabs|Mimic reorder mended"),
                                        &w.main()))
                 ->show();
         }},
        {"update status", "frmChkUpdtStatus", [](Walk &w) { w.keep(new frmChkUpdtStatus(&w.main()))->show(); }},
        {"update wait", "frmWaitChkUpdt", [](Walk &w) { w.keep(new frmWaitChkUpdt(&w.main()))->show(); }},
        {"support", "frmSupport", [](Walk &w) { w.run("mnuHelpSupport"); }, nullptr, "cmdClose"},
        // Help > Start-Up Tutorial: its page with the buttons below, and with the Index laid over the page.
        {"tutorial", "frmTutorial", [](Walk &w) { w.run("mnuHelpTutorial"); }, nullptr, "cmdClose"},
        {"tutorial index", "frmTutorial", [](Walk &w) { w.run("mnuHelpTutorial"); },
         [](Walk &w, QWidget *) {
             // The first page's Next shows the Index, as the user presses it once the page has enabled it.
             frmTutorial *t = w.p.parts->tutorial().window();
             if (t->fraIndex()->isVisible())
                 return true;
             QPushButton *next = t->button(QStringLiteral("cmdTutorNext"));
             if (t->lblTutorPage()->text() == QLatin1String("1") && next->isEnabled())
                 next->click();
             return false;
         },
         "cmdClose"},

        // The installer launcher.
        {"installer", "frmInstall",
         [](Walk &w) {
             static QuietDesktop desktop;
             w.keep(new frmInstall(QStringLiteral(MORVANE_DATA_DIR "/install"), desktop))->show();
         }},
    };
    return table;
}

// The windows whose buttons stand for a state, by the names of those buttons.
QRegularExpression toggleNames(const char *row)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("throttle"), QStringLiteral("^(F[0-8] - .+|Forward|Reverse|Stop Item|Emergency Stop)$")},
        {QStringLiteral("accessory panel"), QStringLiteral("^Output [1-8] (Normal|Reverse)$")},
        {QStringLiteral("Light-It panel"), QStringLiteral("^LED [1-3] - .+$")},
    };
    const QString pattern = names.value(QLatin1String(row));
    return pattern.isEmpty() ? QRegularExpression() : QRegularExpression(pattern);
}

QWidget *shownWindow(const char *className)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (w->inherits(className))
            return w;
        // A panel that lives inside another window is looked at with all of that window.
        for (QWidget *c : w->findChildren<QWidget *>())
            if (c->inherits(className) && c->isVisible() && !c->isWindow())
                return w;
    }
    return nullptr;
}

} // namespace

class WindowWalkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_font = QApplication::font();
        m_p = std::make_unique<ProgramStation>(QStringLiteral("powerpro"));
        QVERIFY(m_p->stationStarted());
        const QString list = m_p->dir.filePath(QStringLiteral("Layout.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list));
        m_p->load({list});
        m_p->start();
        QVERIFY2(m_p->waitIdle(), qPrintable(m_p->why()));
        QVERIFY(m_p->parts->mimic().LoadMimicSet(
            QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/VudoVizid-MimicList-Demo-44.lmd")));
        QVERIFY(!m_p->parts->mimic().windows().empty());
    }

    void cleanupTestCase()
    {
        QApplication::setFont(m_font);
        m_p.reset();
    }

    void walk_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<double>("scale");
        for (double scale : {1.0, 1.25})
            for (size_t i = 0; i < windows().size(); ++i)
                if (scale == 1.0 || !windows()[i].accessOnly)
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1 at %2x").arg(QLatin1String(windows()[i].name)).arg(scale)))
                        << int(i) << scale;
    }

    void walk()
    {
        QFETCH(int, window);
        QFETCH(double, scale);
        const Window &row = windows()[size_t(window)];
        QFont font = m_font;
        font.setPointSizeF(m_font.pointSizeF() * scale);
        QApplication::setFont(font);

        Walk walk{*m_p, {}};
        // What a screen reader hears from the window's opening to its closing.
        HeardEvents heard;
        QVERIFY(HeardEvents::listening());
        QStringList found;
        bool checked = false;
        QPointer<QWidget> seen;
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, this, [&] {
            if (checked)
                return;
            QWidget *w = shownWindow(row.className);
            if (!w || (row.ready && !row.ready(walk, w)))
                return;
            checked = true;
            seen = w;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (!row.accessOnly)
                found = layoutcheck::checkAllPages(w);
            if (scale == 1.0) {
                found << accesscheck::checkAllPages(w) << accesscheck::checkSurfaces(w);
                if (const QRegularExpression toggles = toggleNames(row.name); !toggles.pattern().isEmpty())
                    found << accesscheck::checkToggles(w, toggles);
            }
            if (row.modal) {
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
            }
        });
        look.start();
        row.open(walk);
        QVERIFY2(QTest::qWaitFor([&] { return checked; }, 120000), "the window never opened");
        look.stop();

        if (row.dismiss) {
            row.dismiss(walk);
        } else if (!row.modal && !row.stays && seen) {
            QPushButton *close =
                row.closeButton ? seen->findChild<QPushButton *>(QLatin1String(row.closeButton)) : nullptr;
            if (close && close->isVisible() && close->isEnabled())
                close->click();
            else
                seen->close();
        }
        for (const QPointer<QWidget> &w : walk.made)
            delete w.data();
        QVERIFY2(QTest::qWaitFor([&] { return m_p->idle(); }, 120000), qPrintable(m_p->why()));
        if (scale == 1.0)
            for (const HeardEvents::Heard &h : heard.all())
                if (HeardEvents::misleads(h))
                    found << QStringLiteral("%1 raises a %2 event while not showing (heard as \"%3\")")
                                 .arg(h.who, h.type == QAccessible::Focus ? "focus" : "selection", h.name);
        found.removeDuplicates();
        for (const QString &f : found)
            qWarning().noquote() << f;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("\n") + found.join(QLatin1Char('\n'))));
    }

private:
    QFont m_font;
    std::unique_ptr<ProgramStation> m_p;
};

MORVANE_QTEST_MAIN(WindowWalkTest)
#include "WindowWalkTest.moc"
