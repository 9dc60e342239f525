#include "mimic/MimicAttachment.h"

#include "platform/FileDialogs.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/LinkAttach.h"
#include "link/LinkSession.h"
#include "mimic/RouteFinder.h"
#include "mimic/RouteSearch.h"
#include "mimic/frmMimic.h"
#include "ncedata/MacroMenus.h"
#include "mimic/frmMimicReorder.h"
#include "operate/OperateAttachment.h"
#include "platform/FileErrorText.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "platform/HelpTopics.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include <algorithm>

namespace {

const QString kFilter = QStringLiteral("Mimic Lists (*.lmd)|*.lmd|All Files (*.*)|*.*");
// The room one window takes when tiled (11145 x 7650 twips) and the cascade's step (360 twips).
constexpr int kCellWidth = 743, kCellHeight = 510, kStep = 24;

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The load shows every failure under its own title; the save titles an unforeseen number "Program Error".
FileErrorMessage fileError(int number, bool saving)
{
    if (saving)
        return fileErrorMessage(number,
                                {true, false, QStringLiteral("Save Error"),
                                 QStringLiteral("Unanticipated Save As Error Code "), QStringLiteral("Program Error")});
    const QString title = QStringLiteral("Load Mimic Set Error");
    return fileErrorMessage(number, {false, true, title, QStringLiteral("Unanticipated Open Error Code "), title});
}

} // namespace

MimicAttachment::MimicAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings)
    : m_window(window), m_state(state), m_settings(settings), m_panel(m_mimic, state),
      m_editor(std::make_unique<MimicEditorAttachment>(window, state, *this))
{
    window.setWindowAvailable(SubsystemWindow::Mimic);
    // How the diagrams are arranged and whether the set loads at start, as stored.
    window.addStartValuesReader([self = QPointer(this)](const Startup::Values &v) {
        if (!self)
            return;
        self->m_state.mimicOwned().bMimicsTiled = !v.mimicsCascade;
        self->m_state.mimicOwned().bAutoLoadMimics = v.AutoLoadMimics;
    });
    connect(&m_panel, &MimicPanel::setReplaced, this, [this] { remakeWindows(1); });
    connect(&m_panel, &MimicPanel::diagramAdded, this, &MimicAttachment::remakeWindows);
    connect(&m_panel, &MimicPanel::throwsNotConfirmed, this, [this](const QStringList &lines) {
        QString text = QStringLiteral("Not confirmed by the NCE Command Station:   \r\n");
        for (const QString &l : lines)
            text += QStringLiteral("\r\n   ") + l;
        text += QStringLiteral("\r\n\r\nThe diagrams show what the station was last sent   ");
        const QString title = QStringLiteral("Mimic Turnout");
        if (m_lastOperated)
            m_lastOperated->MimicMsgBox(text, Msg::Exclamation, title);
        else
            ask(text, Msg::Exclamation, title);
    });
    window.setHandler(QStringLiteral("mnuMimicLoad"), [this] { mnuMimicLoad_Click(); });
    window.setHandler(QStringLiteral("mnuMimicSave"), [this] { cmdSaveMimics_Click(); });
    window.setHandler(QStringLiteral("mnuMimicNew"), [this] { mnuMimicNew_Click(); });
    window.setHandler(QStringLiteral("mnuMimicPrepClick"), [this] { mnuMimicPrepClick_Click(); });
    window.setHandler(QStringLiteral("mnuMimicPrepFind"), [this] { mnuMimicPrepFind_Click(); });
    window.setHandler(QStringLiteral("mnuMimicPrepEdit"), [this] { mnuMimicPrepEdit_Click(); });
    window.setHandler(QStringLiteral("mnuMimicRefresh"), [this] { mnuMimicRefresh_Click(); });
    window.setHandler(QStringLiteral("mnuMimicTile"), [this] { TileMimics(); });
    window.setHandler(QStringLiteral("mnuMimicCascade"), [this] { CascadeMimics(); });
    window.setHandler(QStringLiteral("mnuFileMimicLoad"), [this] { mnuFileMimicLoad_Click(); });
    window.setHandler(QStringLiteral("mnuMimicReorder"), [this] { mnuMimicReorder_Click(); });
    for (int i = 0; i <= MimicState::MaxMimic; ++i)
        window.setHandler(QStringLiteral("mnuMimicDiag%1").arg(i), [this, i] { mnuMimicSelDiag_Click(i); });

    Shutdown::Hooks &hooks = window.exitHooks();
    hooks.saveMimicSet = [this] { return cmdSaveMimics_Click(); };
    hooks.releaseMimicSet = [this] {
        closeWindows();
        m_mimic.MimicSet.clear();
    };
    m_route = std::make_unique<RouteFinder>(m_panel, state);
    RouteFinder::Services rs;
    rs.message = [this](const QString &text, Msg::Style style, const QString &title) {
        return ask(text, style, title);
    };
    rs.windows = [this] { return m_windows; };
    rs.arrange = [this](QChar key) { keyArrange(key); };
    rs.withPollsPaused = [this](std::function<void()> step) {
        if (!m_link || !m_state.link().bConnected) {
            step();
            return;
        }
        // The warning waits until the link has paused its polls, and gives them back when it is closed.
        QPointer<MimicAttachment> self(this);
        m_link->session().link().requestExclusiveAccess([self, step](bool granted) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, step, granted] {
                    step();
                    if (granted && self && self->m_link)
                        self->m_link->session().link().releaseExclusiveAccess();
                },
                Qt::QueuedConnection);
        });
    };
    rs.macros = [this]() -> MacroState * { return m_macros ? &m_macros->macros() : nullptr; };
    rs.showMacroWindow = [this]() -> frmNCEMacroSetup * { return m_macros ? &m_macros->showWindow() : nullptr; };
    m_route->setServices(std::move(rs));
    RoutePanelHost host;
    host.open = [this](frmMimic &w, int c, int r, const MimicPress::RouteOffer &offer) {
        m_route->openPanel(w, c, r, offer);
    };
    host.close = [this](frmMimic &w) { m_route->hidePanel(w); };
    m_editor->setRoutePanelHost(std::move(host));
    m_coreUnload = hooks.unloadWindows;
    hooks.unloadWindows = [this](const QString &prefix) {
        if (prefix == QLatin1String("Mimic"))
            closeWindows();
        if (m_coreUnload)
            m_coreUnload(prefix);
    };
}

MimicAttachment::~MimicAttachment()
{
    if (m_operate)
        m_operate->setTurnoutControl(nullptr);
    if (m_macros)
        m_macros->setTurnouts(nullptr);
    if (m_link) {
        LinkSession &session = m_link->session();
        LinkSession::Services s = session.services();
        s.autoLoadMimicSet = nullptr;
        session.setServices(s);
    }
    Shutdown::Hooks &hooks = m_window.exitHooks();
    hooks.saveMimicSet = nullptr;
    hooks.releaseMimicSet = nullptr;
    hooks.unloadWindows = m_coreUnload;
    for (const char *name :
         {"mnuMimicLoad", "mnuMimicSave", "mnuMimicNew", "mnuMimicPrepClick", "mnuMimicPrepFind", "mnuMimicPrepEdit",
          "mnuMimicRefresh", "mnuMimicTile", "mnuMimicCascade", "mnuFileMimicLoad", "mnuMimicReorder"})
        m_window.setHandler(QLatin1String(name), {});
    for (int i = 0; i <= MimicState::MaxMimic; ++i)
        m_window.setHandler(QStringLiteral("mnuMimicDiag%1").arg(i), {});
    closeWindows();
}

Msg::Answer MimicAttachment::ask(const QString &text, Msg::Style style, const QString &title)
{
    return m_window.messages().MsgBoxCentre(text, style, title);
}

QString MimicAttachment::lastMimicDir() const
{
    const QString dir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastMimicDir"));
    return dir.isEmpty() ? m_state.sItemListDir : dir;
}

// ---- Binding ---------------------------------------------------------------------------------------------------

void MimicAttachment::bindMacros(MacroMenus &macros)
{
    m_macros = &macros;
    macros.setTurnouts(&m_panel);
}

void MimicAttachment::bindLink(LinkAttach &link)
{
    m_link = &link;
    m_editor->bindLink(link);
    LinkSession &session = link.session();
    LinkSession::Services s = session.services();
    s.autoLoadMimicSet = [this] { autoLoad(); };
    session.setServices(s);
    m_panel.setForceAIUReport([this](int n) {
        if (m_link)
            if (CommandServer *server = m_link->session().server())
                server->setForceAIUReport(n);
    });
    LinkController &controller = session.link();
    connect(&controller, &LinkController::linkChanged, this, &MimicAttachment::applyMenuState);
    connect(&controller, &LinkController::startupCompleted, this, &MimicAttachment::applyMenuState);
    connect(&controller, &LinkController::aiuReportApplied, &m_panel, &MimicPanel::aiuReportApplied);
}

void MimicAttachment::bindOperate(OperateAttachment &operate)
{
    m_operate = &operate;
    operate.setTurnoutControl(&m_panel);
    m_panel.setOperate(&operate.host(),
                       [&operate](int owner, int index) { operate.panels().updateLinkedTurnout(owner, index); });
}

// ---- The set -----------------------------------------------------------------------------------------------------

void MimicAttachment::mnuMimicLoad_Click()
{
    if (m_mimic.lngMimicCount() != 0 && m_state.mimic().bMimicSetChanged) {
        const Msg::Answer a = ask(QStringLiteral("Mimic Diagrams Currently Loaded have been Changed  \r\n\r\n"
                                                 "Loading a new Mimic Set will Replace these Diagrams   \r\n\r\n"
                                                 " -  Do you wish to Save the Current Mimic Set ?   "),
                                  Msg::YesNoCancel | Msg::Exclamation, QStringLiteral("Mimic Set Changed"));
        if (a == Msg::Cancel)
            return;
        // A save that was cancelled or failed leaves the changes unsaved: the load is abandoned, so that the
        // edited diagrams are never replaced without the user's word.
        if (a == Msg::Yes && !cmdSaveMimics_Click())
            return;
    }
    SaveRequest req{QStringLiteral("Morvane - Open Mimic Set"), lastMimicDir(), kFilter, QString(), QString()};
    req.helpTopic = HelpTopic::MimicDiagram;
    const QString path = FileDialogs::openPath(m_window.widget(), req);
    if (path.isEmpty()) {
        m_state.mimicOwned().bStartMimicAuto = false;
        return;
    }
    if (!LoadMimicSet(path))
        return;
    m_mimic.bMimicsHidden = true;
    if (m_windows.empty())
        return;
    const QString first = m_windows.front()->windowTitle(), last = m_windows.back()->windowTitle();
    const QString text =
        m_windows.size() == 1
            ? QStringLiteral("Selected Mimic Set has been Loaded    \r\n\r\n%1\r\n\r\n"
                             "Do you wish to display the loaded Mimic Panel ?     ")
                  .arg(first)
            : QStringLiteral("Selected Mimic Set has been Loaded    \r\n\r\n%1  ... to ...   \r\n%2   \r\n\r\n"
                             "Do you wish to display all loaded Mimic Panels ?     ")
                  .arg(first, last);
    if (ask(text, Msg::YesNo | Msg::Information, QStringLiteral("Mimic Set Loaded")) == Msg::Yes)
        mnuMimicSelDiag_Click(0);
}

bool MimicAttachment::LoadMimicSet(const QString &path)
{
    const bool automatic = m_state.mimic().bStartMimicAuto;
    const MimicFile::ReadResult r = m_panel.LoadMimicSet(path);
    m_state.mimicOwned().bStartMimicAuto = false;
    if (!r.ok()) {
        if (automatic)
            setAutoLoad(false);
        m_window.button(QStringLiteral("MimicAutoLoad"))->setToolTip(QStringLiteral("Auto Load Mimic Set"));
        if (r.status == MimicFile::ReadResult::Status::BadHeader)
            ask(QStringLiteral(
                    "This file does not appear to be a valid  \r\nMimic List for Morvane for Windows   \r\n\r\n"
                    "Loading of the file will not proceed   "),
                Msg::Exclamation, QStringLiteral("Incorrect File Format"));
        else
            ask(fileError(r.errorNumber, false).text +
                    (r.status == MimicFile::ReadResult::Status::Damaged
                         ? QStringLiteral("\r\n\r\n") + r.detail +
                               QStringLiteral("\r\nThe loaded Mimic Set is unchanged")
                     : r.errorNumber != 53 && !r.detail.isEmpty() ? QStringLiteral("\r\n\r\n") + r.detail
                                                                  : QString()),
                Msg::Exclamation, QStringLiteral("Load Mimic Set Error"));
        applyMenuState();
        return false;
    }
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastMimicDir"), QFileInfo(path).absolutePath());
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastMimicFile"), path);
    if (automatic)
        setAutoLoad(true);
    m_window.button(QStringLiteral("MimicAutoLoad"))
        ->setToolTip(QStringLiteral("Loaded - ") + QFileInfo(path).fileName());
    m_mimic.bMimicsHidden = true;
    applyMenuState();
    return true;
}

bool MimicAttachment::cmdSaveMimics_Click()
{
    // The file keeps its texts in Windows-1252: a character it cannot hold would come back as "?".
    const std::vector<MimicFile::LostText> lost = MimicFile::textsNotHeld(m_mimic.MimicSet);
    if (!lost.empty()) {
        QStringList lines{QStringLiteral("Some texts of the Mimic Set hold characters that      "),
                          QStringLiteral("a Mimic Set file cannot store :   "), QString()};
        const size_t shown = std::min<size_t>(lost.size(), 5);
        for (size_t i = 0; i < shown; ++i)
            lines << QStringLiteral("   Diagram %1 :  %2")
                         .arg(lost[i].diagram, 2, 10, QLatin1Char('0'))
                         .arg(lost[i].text);
        if (lost.size() > shown)
            lines << QStringLiteral("   ... and %1 more").arg(lost.size() - shown);
        lines << QString() << QStringLiteral("Those characters would be saved as \"?\"   ") << QString()
              << QStringLiteral("Do you wish to save the Mimic Set all the same ?   ");
        if (ask(lines.join(QStringLiteral("\r\n")), Msg::YesNo | Msg::Exclamation,
                QStringLiteral("Mimic Set Characters")) != Msg::Yes)
            return false;
    }
    const QString dir = lastMimicDir();
    QString file = m_mimic.sMimicSetFile;
    if (file.isEmpty())
        file = QStringLiteral("New-MimicList-") +
               QLocale::c().toString(QDate::currentDate(), QStringLiteral("dd-MMM-yy")) + QStringLiteral(".lmd");
    SaveRequest req{QStringLiteral("Morvane - Save Mimic List"), dir, kFilter, QString(),
                    QFileInfo(file).completeBaseName()};
    req.helpTopic = HelpTopic::MimicDiagram;
    const QString path = FileDialogs::savePath(m_window.widget(), req);
    if (path.isEmpty())
        return false;
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastMimicDir"), QFileInfo(path).absolutePath());
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastMimicFile"), path);
    const MimicFile::WriteResult w = m_panel.saveSet(path);
    if (!w.ok()) {
        const FileErrorMessage m = fileError(w.errorNumber, true);
        ask(m.text + QStringLiteral("\r\n") + w.detail, Msg::Exclamation, m.title);
        return false;
    }
    return true;
}

void MimicAttachment::mnuMimicNew_Click()
{
    const int n = m_panel.newMimic();
    if (n == 0)
        return;
    applyMenuState();
    if (frmMimic *w = window(n)) {
        w->show();
        w->setWindowState(Qt::WindowNoState);
    }
    arrangeMimics();
    applyShowHideRule();
    m_panel.MimicRefresh();
}

void MimicAttachment::cmdDelete_Click(frmMimic &w)
{
    const int d = w.iMimicNo();
    if (w.MimicMsgBox(QStringLiteral("Do you wish to remove this Mimic Diagram    \r\n"
                                     "permanently from the loaded Mimic Set ?   \r\n\r\n"
                                     "WARNING - This action CANNOT be undone   "),
                      Msg::YesNo | Msg::Exclamation, QStringLiteral("Delete Mimic Diagram")) != Msg::Yes)
        return;
    // Every window is made again, the asking one too: that happens once the button's click has returned.
    QMetaObject::invokeMethod(
        this, [this, d] { deleteDiagram(d); }, Qt::QueuedConnection);
}

void MimicAttachment::deleteDiagram(int d)
{
    if (!m_panel.deleteMimic(d))
        return;
    if (m_mimic.lngMimicCount() > 0) {
        m_mimic.bMimicsHidden = true;
        arrangeMimics();
        m_mimic.bMimicsHidden = false;
    }
    applyMenuState();
}

// ---- Windows -------------------------------------------------------------------------------------------------------

frmMimic *MimicAttachment::window(int n) const
{
    for (frmMimic *w : m_windows)
        if (w->iMimicNo() == n)
            return w;
    return nullptr;
}

void MimicAttachment::closeWindows()
{
    // A route belongs to the diagrams it was found on.
    if (m_route)
        m_route->cmdCloseRoute_Click();
    for (frmMimic *w : m_windows) {
        m_state.windows.remove(w);
        w->m_programClose = true;
        delete w;
    }
    m_windows.clear();
}

void MimicAttachment::remakeWindows(int firstNew)
{
    closeWindows();
    for (int n = 1; n <= m_mimic.lngMimicCount(); ++n) {
        auto *w = new frmMimic(m_panel, n, &m_window.widget());
        frmMimic::Requests r;
        r.operate = [this](frmMimic &win) { operate(win); };
        r.closedByUser = [this](frmMimic &) {
            applyMenuState();
            applyShowHideRule();
        };
        r.arrange = [this](QChar key) { keyArrange(key); };
        r.closeRoute = [this] {
            if (m_route)
                m_route->cmdCloseRoute_Click();
        };
        r.emergencyStop = [this] { m_window.InitiateEmStop(); };
        r.oneClick = [this] { return m_mimic.bOneClickMode; };
        r.tooltips = [this] { return m_state.link().bSystemFound && m_state.link().bConnected; };
        r.message = [this](const QString &text, Msg::Style style, const QString &title) {
            return ask(text, style, title);
        };
        r.lastMimicDir = [this] { return lastMimicDir(); };
        r.setLastMimicDir = [this](const QString &dir) {
            m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastMimicDir"), dir);
        };
        r.routeMark = [this](const frmMimic &win, int c, int row) {
            using Mark = MimicCellName::RouteMark;
            if (!m_route)
                return Mark::None;
            const RouteState &rs = m_route->state();
            const QString code = route::cellCode(win.iMimicNo(), c, row);
            return code == rs.sRouteStartCell ? Mark::Start
                   : code == rs.sRouteEndCell ? Mark::End
                   : code == rs.sRouteViaCell ? Mark::Via
                                              : Mark::None;
        };
        w->setRequests(std::move(r));
        m_state.windows.add(w, w->tag());
        m_windows.push_back(w);
    }
    m_editor->attachWindows(firstNew);
    applyMenuState();
}

void MimicAttachment::keyArrange(QChar key)
{
    switch (key.unicode()) {
    case u'T':
        TileMimics();
        break;
    case u'C':
        CascadeMimics();
        break;
    case u'D':
        if (m_state.mimic().bMimicsTiled) {
            m_state.mimicOwned().iTileFirst =
                qMin(m_state.mimic().iTileFirst + m_state.mimic().iTileCols, m_mimic.lngMimicCount());
            TileMimics();
        }
        break;
    case u'U':
        if (m_state.mimic().bMimicsTiled) {
            m_state.mimicOwned().iTileFirst = qMax(m_state.mimic().iTileFirst - m_state.mimic().iTileCols, 1);
            TileMimics();
        }
        break;
    case u'H':
        HideMimics();
        break;
    default:
        break;
    }
}

void MimicAttachment::placeWindow(frmMimic &w, const QPoint &at)
{
    w.setWindowState(Qt::WindowNoState);
    w.move(at);
    if (const clsMimic *m = m_mimic.diagram(w.iMimicNo()))
        w.setGridLines(m->Options == 128);
    m_window.setItemChecked(QStringLiteral("mnuMimicDiag%1").arg(w.iMimicNo()), true);
    if (clsMimic *m = m_mimic.diagram(w.iMimicNo()))
        m->Shown = true;
    w.show();
}

void MimicAttachment::arrangeMimics()
{
    if (m_state.mimic().bMimicsTiled)
        TileMimics();
    else
        CascadeMimics();
}

void MimicAttachment::showArranged()
{
    arrangeMimics();
    m_mimic.bMimicsHidden = false;
    m_window.setItemCaption(QStringLiteral("mnuMimicDiag0"), QStringLiteral("Hide All"));
}

void MimicAttachment::beginArrange(bool tiled)
{
    m_state.mimicOwned().bMimicsTiled = tiled;
    m_window.setItemChecked(QStringLiteral("mnuMimicCascade"), !tiled);
    m_window.setItemChecked(QStringLiteral("mnuMimicTile"), tiled);
    m_settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ShowMimics"),
                           tiled ? QStringLiteral("Tiled") : QStringLiteral("Cascade"));
    for (frmMimic *w : m_windows) {
        w->hide();
        m_window.setItemChecked(QStringLiteral("mnuMimicDiag%1").arg(w->iMimicNo()), false);
    }
}

void MimicAttachment::TileMimics()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (m_state.mimic().iTileCols == 0)
        m_state.mimicOwned().iTileCols = qMax(1, area.width() / kCellWidth);
    if (m_state.mimic().iTileRows == 0)
        m_state.mimicOwned().iTileRows = qMax(1, area.height() / kCellHeight);
    const int x0 = area.left() + (area.width() - m_state.mimic().iTileCols * kCellWidth) / 2;
    const int y0 = area.top() + (area.height() - m_state.mimic().iTileRows * kCellHeight) / 2;
    beginArrange(true);
    int c = 0, r = 0;
    for (frmMimic *w : m_windows) {
        if (w->iMimicNo() < m_state.mimic().iTileFirst)
            continue;
        const clsMimic *m = m_mimic.diagram(w->iMimicNo());
        if (m && !m->NoArrange) {
            placeWindow(*w, QPoint(x0 + c * kCellWidth, y0 + r * kCellHeight));
            if (++c == m_state.mimic().iTileCols) {
                c = 0;
                ++r;
            }
        }
        if (r == m_state.mimic().iTileRows)
            break;
    }
}

void MimicAttachment::CascadeMimics()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    beginArrange(false);
    int x = area.left(), y = area.top(), k = 0;
    for (frmMimic *w : m_windows) {
        const clsMimic *m = m_mimic.diagram(w->iMimicNo());
        if (!m || m->NoArrange)
            continue;
        ++k;
        x += kStep;
        y += kStep;
        placeWindow(*w, QPoint(x, y));
        if (x + kCellWidth > area.left() + area.width() - kStep ||
            y + kCellHeight > area.top() + area.height() - kStep || k == 8) {
            x = area.left();
            y = area.top();
            k = 0;
        }
    }
}

void MimicAttachment::HideMimics() { setAllShown(false); }

void MimicAttachment::ShowMimics() { setAllShown(true); }

void MimicAttachment::setAllShown(bool shown)
{
    if (m_windows.empty())
        return;
    for (frmMimic *w : m_windows) {
        w->setVisible(shown);
        m_window.setItemChecked(QStringLiteral("mnuMimicDiag%1").arg(w->iMimicNo()), shown);
    }
    m_mimic.bMimicsHidden = !shown;
    m_window.setItemCaption(QStringLiteral("mnuMimicDiag0"),
                            shown ? QStringLiteral("Hide All") : QStringLiteral("Show All"));
}

void MimicAttachment::applyShowHideRule()
{
    const int n = m_mimic.lngMimicCount();
    if (n == 0)
        return;
    int shown = 0;
    for (frmMimic *w : m_windows)
        shown += w->isVisible() ? 1 : 0;
    m_mimic.bMimicsHidden = !(shown > n / 2);
    m_window.setItemCaption(QStringLiteral("mnuMimicDiag0"),
                            m_mimic.bMimicsHidden ? QStringLiteral("Show All") : QStringLiteral("Hide All"));
}

void MimicAttachment::mnuMimicSelDiag_Click(int index)
{
    if (index == 0) {
        if (m_mimic.lngMimicCount() == 0)
            return;
        if (m_mimic.bMimicsHidden) {
            showArranged();
        } else {
            HideMimics();
        }
    } else {
        frmMimic *w = window(index);
        if (!w) {
            ask(QStringLiteral("Selected Mimic Diagram Not Found "), Msg::Exclamation,
                QStringLiteral("Mimic Set Error"));
            return;
        }
        const bool shown = w->isVisible();
        if (shown)
            w->hide();
        else {
            w->show();
            w->setWindowState(Qt::WindowNoState);
            w->raise();
        }
        if (clsMimic *m = m_mimic.diagram(index))
            m->Shown = !shown;
        m_window.setItemChecked(QStringLiteral("mnuMimicDiag%1").arg(index), !shown);
    }
    applyShowHideRule();
    m_panel.MimicRefresh();
}

void MimicAttachment::mnuMimicReorder_Click()
{
    if (m_reorder)
        return;
    HideMimics();
    m_mimic.bMimicsHidden = true;
    m_window.setItemCaption(QStringLiteral("mnuMimicDiag0"), QStringLiteral("Show All"));
    m_reorder = new frmMimicReorder(m_panel, &m_window.widget());
    m_reorder->setOnClose([this] {
        if (m_mimic.lngMimicCount() != 0) {
            showArranged();
            m_panel.UpdateLayoutPaths();
            m_state.mimicOwned().bMimicSetChanged = true;
        }
        m_reorder = nullptr;
        applyMenuState();
    });
    applyMenuState();
    m_reorder->show();
}

// ---- Modes and menus ------------------------------------------------------------------------------------------------

void MimicAttachment::setMode(bool &flag, const QString &menu, const QString &button, const QString &offTip,
                              const QString &onTip)
{
    struct Mode {
        bool *flag;
        const char *menu, *button, *offTip, *onTip;
    };
    const Mode modes[] = {
        {&m_mimic.bOneClickMode, "mnuMimicPrepClick", "OneClick", "Execute Actions with Single Click - Off",
         "Execute Actions with Single Click - On"},
        {&m_mimic.bEditMimicMode, "mnuMimicPrepEdit", "EditMimic", "Edit Selected Mimic Diagram - Off",
         "Edit Selected Mimic Diagram - On"},
        {&m_mimic.bFindRouteMode, "mnuMimicPrepFind", "FindRoute", "Find Route between Selected Locations - Off",
         "Find Route between Selected Locations - On"},
    };
    auto show = [this](const QString &menuName, const QString &buttonName, bool on, const QString &tip) {
        m_window.setItemChecked(menuName, on);
        if (QAction *b = m_window.button(buttonName)) {
            b->setCheckable(true);
            b->setChecked(on);
            b->setToolTip(tip);
        }
        m_window.setButtonImage(buttonName, on ? buttonName + QStringLiteral("Active") : buttonName);
    };
    const bool on = !flag;
    if (on) {
        // Only one mode at a time.
        for (const Mode &m : modes)
            if (m.flag != &flag && *m.flag) {
                *m.flag = false;
                show(QLatin1String(m.menu), QLatin1String(m.button), false, QLatin1String(m.offTip));
            }
    }
    flag = on;
    show(menu, button, on, on ? onTip : offTip);
}

void MimicAttachment::mnuMimicPrepEdit_Click()
{
    setMode(m_mimic.bEditMimicMode, QStringLiteral("mnuMimicPrepEdit"), QStringLiteral("EditMimic"),
            QStringLiteral("Edit Selected Mimic Diagram - Off"), QStringLiteral("Edit Selected Mimic Diagram - On"));
}

void MimicAttachment::mnuMimicPrepClick_Click()
{
    setMode(m_mimic.bOneClickMode, QStringLiteral("mnuMimicPrepClick"), QStringLiteral("OneClick"),
            QStringLiteral("Execute Actions with Single Click - Off"),
            QStringLiteral("Execute Actions with Single Click - On"));
}

void MimicAttachment::mnuMimicPrepFind_Click()
{
    setMode(m_mimic.bFindRouteMode, QStringLiteral("mnuMimicPrepFind"), QStringLiteral("FindRoute"),
            QStringLiteral("Find Route between Selected Locations - Off"),
            QStringLiteral("Find Route between Selected Locations - On"));
}

void MimicAttachment::mnuMimicRefresh_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_panel.MimicRefresh();
    QApplication::restoreOverrideCursor();
}

void MimicAttachment::applyMenuState()
{
    const bool loaded = m_state.mimic().bMimicSetLoaded;
    const bool connected = m_state.link().bConnected;
    const int n = m_mimic.lngMimicCount();
    m_window.setItemEnabled(QStringLiteral("mnuMimicLoad"), true);
    m_window.setItemEnabled(QStringLiteral("mnuMimicSave"), loaded && !connected);
    m_window.setItemEnabled(QStringLiteral("mnuMimicNew"), !connected && n < MimicState::MaxMimic);
    // The modes belong to the set, not to its diagrams: a set loaded with none offers them for the diagrams
    // added to it (a set whose last diagram was deleted is no longer loaded).
    m_window.setItemEnabled(QStringLiteral("mnuMimicPrepFind"), loaded);
    // Diagrams are edited only while no station is connected.
    m_window.setItemEnabled(QStringLiteral("mnuMimicPrepEdit"), loaded && !connected);
    m_window.setItemEnabled(QStringLiteral("mnuMimicReorder"), loaded && !connected && n > 1 && !m_reorder);
    m_window.setButtonEnabled(QStringLiteral("FindRoute"), loaded);
    m_window.setButtonEnabled(QStringLiteral("EditMimic"), loaded && !connected);
    m_window.setItemEnabled(QStringLiteral("mnuMimicPrepClick"), loaded && connected);
    m_window.setButtonEnabled(QStringLiteral("OneClick"), loaded && connected);
    for (const char *name : {"mnuMimicSelDiag", "mnuMimicArrange", "mnuMimicCascade", "mnuMimicTile"})
        m_window.setItemEnabled(QLatin1String(name), loaded);
    // Refresh All draws every diagram again from the turnout table and traces every route again (a list opened
    // after the set leaves them as drawn before); with a station it also asks the AIUs to report every input.
    m_window.setItemEnabled(QStringLiteral("mnuMimicRefresh"), loaded);
    m_window.setItemCaption(QStringLiteral("mnuMimicDiag0"), !loaded ? QStringLiteral("No Mimics Loaded")
                                                             : m_mimic.bMimicsHidden ? QStringLiteral("Show All")
                                                                                     : QStringLiteral("Hide All"));
    m_window.setItemEnabled(QStringLiteral("mnuMimicDiag0"), loaded && n > 0);
    for (int i = 1; i <= MimicState::MaxMimic; ++i) {
        const QString name = QStringLiteral("mnuMimicDiag%1").arg(i);
        const clsMimic *m = m_mimic.diagram(i);
        m_window.setItemVisible(name, m != nullptr);
        m_window.setItemEnabled(name, m != nullptr);
        m_window.setItemCaption(name, m ? two(i) + QLatin1Char(' ') + m->Title : QStringLiteral("Mimic ") + two(i));
        const frmMimic *w = window(i);
        m_window.setItemChecked(name, w && w->isVisible());
    }
}

// ---- Automatic loading
// -----------------------------------------------------------------------------------------------

void MimicAttachment::setAutoLoad(bool on)
{
    m_state.mimicOwned().bAutoLoadMimics = on;
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("AutoLoadMimics"),
                           on ? QStringLiteral("1") : QStringLiteral("0"));
    m_window.setItemChecked(QStringLiteral("mnuFileMimicLoad"), on);
    m_window.setButtonImage(QStringLiteral("MimicAutoLoad"),
                            on ? QStringLiteral("MimicLoadEnable") : QStringLiteral("MimicLoadDisable"));
}

void MimicAttachment::autoLoad()
{
    const QString path =
        m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastMimicFile"), QStringLiteral("None"));
    if (!QFileInfo::exists(path)) {
        ask(QStringLiteral("The selected Mimic Set file has not    \nbeen found in the specified folder     \n\n"
                           "Loading of the Mimic Set cannot proceed     "),
            Msg::Exclamation, QStringLiteral("Error Opening Mimic Set"));
        setAutoLoad(false);
        return;
    }
    // A load that fails switches the automatic load off: it is not tried again on every cycle.
    m_state.mimicOwned().bStartMimicAuto = true;
    LoadMimicSet(path);
}

void MimicAttachment::mnuFileMimicLoad_Click()
{
    const QString title = QStringLiteral("Mimic Set - Automatic Load");
    if (m_state.mimic().bAutoLoadMimics) {
        const Msg::Answer a = ask(
            QStringLiteral(
                " Automatic loading of the last-used Mimic Set    \r\n is currently performed when Morvane starts   "
                "\r\n\r\n Do you wish to contine automatic loading ?   "),
            Msg::YesNo | Msg::Question, title);
        setAutoLoad(a != Msg::No);
        return;
    }
    const Msg::Answer a =
        ask(QStringLiteral(
                " Automatic loading of the last-used Mimic Set   \r\n is currently disabled when Morvane starts   "
                "\r\n\r\n Do you wish to commence automatic loading ?   "),
            Msg::YesNo | Msg::Question, title);
    if (a == Msg::No) {
        setAutoLoad(false);
        return;
    }
    const QString last =
        m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastMimicFile"), QStringLiteral("None"));
    if (QFileInfo::exists(last)) {
        m_state.mimicOwned().bStartMimicAuto = true;
        LoadMimicSet(last);
        return;
    }
    setAutoLoad(false);
    const Msg::Answer b =
        ask(QStringLiteral(
                " No Mimic Set has been loaded previously    \r\n To commence automatic loading you need     \r\n"
                " to specify which Mimic Set to load         \r\n If no file is selected then automatic       \r\n"
                " loading of a Mimic Set will be cancelled    \r\n\r\n Load a Mimic Set now ?     "),
            Msg::YesNo | Msg::Question, QStringLiteral(" Load Mimic Set"));
    if (b == Msg::No)
        return;
    m_state.mimicOwned().bStartMimicAuto = true;
    mnuMimicLoad_Click();
    m_state.mimicOwned().bStartMimicAuto = false;
}

// ---- Operating a cell
// -------------------------------------------------------------------------------------------------

void MimicAttachment::operate(frmMimic &w)
{
    if (m_dblClickBusy)
        return;
    m_dblClickBusy = true;
    if (m_state.log.bStatusLog())
        m_state.log.trace(QStringLiteral("Mimic-DblClk Enter"));
    const clsMimic *m = m_mimic.diagram(w.iMimicNo());
    const int c = w.LastCol, r = w.LastRow;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_lastOperated = &w;
    const MimicPanel::CellAction done = m_panel.operateCell(w.iMimicNo(), c, r);
    QApplication::restoreOverrideCursor();
    if (done == MimicPanel::CellAction::NotConnected) {
        w.MimicMsgBox(
            QStringLiteral("NCE Command Station Not Connected   \r\n\r\nThe turnout has not been operated   "),
            Msg::Exclamation, QStringLiteral("Mimic Turnout"));
    } else if (done == MimicPanel::CellAction::Link) {
        const int target = m->CellLinkMimic(c, r);
        if (target != 0 && m_mimic.active(target)) {
            if (frmMimic *to = window(target)) {
                to->show();
                to->setWindowState(Qt::WindowNoState);
                m_window.setItemChecked(QStringLiteral("mnuMimicDiag%1").arg(target), true);
                to->ShowLinked(m->CellText(c, r));
                to->raise();
                to->activateWindow();
            } else {
                w.MimicMsgBox(
                    QStringLiteral(
                        "Linked Mimic Diagram has been Deleted \r\n\r\nDelete this Link or Edit it to link to   \r\n"
                        "an Active Mimic Diagram in this Mimic Set   "),
                    Msg::Exclamation, QStringLiteral("Linked Mimic Error"));
            }
        }
    }
    m_dblClickBusy = false;
}
