/*
 * Wires the AIU allocation into the main window and the link. The constructor registers the menu
 * handlers, the stored start values and the exit hook, and the destructor removes each of them so
 * nothing calls into a destroyed object. bindLink adds the link's automatic load and keeps the
 * check mark in step with the link. Menu commands first pause polling through takeLink, which
 * keeps a poll-gate hold in m_linkHold until the step ends and releases it. The allocation window
 * is created on demand and reused; every load goes through m_allocation, which reports back
 * through this object's AutoLoadIndicator side.
 */
#include "aiu/AiuAttachment.h"

#include "aiu/frmAIUAllocView.h"
#include "platform/FileDialogs.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "platform/BoundedWait.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "core/TextFormat.h"
#include "core/CommonTexts.h"
#include "platform/HelpTopics.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

using namespace std::chrono_literals;

AiuAttachment::AiuAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_settings(settings), m_allocation(state, settings)
{
    window.setWindowAvailable(SubsystemWindow::AIUAllocation);
    // The last AIU allocated and whether the allocation loads once connected, as stored.
    window.addStartValuesReader([self = QPointer(this)](const Startup::Values &v) {
        // The QPointer guard makes a call that arrives after this object is destroyed do nothing.
        if (!self)
            return;
        self->m_ms.aiuOwned().iLastAIUAlloc = v.LastAIUAlloc;
        self->m_ms.aiuOwned().bAutoLoadAIU = v.AIULoadAuto;
    });
    window.setHandler(QStringLiteral("mnuFileAIUAlloc"), [this] { mnuFileAIUAlloc_Click(); });
    window.setHandler(QStringLiteral("mnuViewAIUAlloc"), [this] { mnuViewAIUAlloc_Click(); });
    // The hidden Save entry does nothing while the allocation window is closed; openView enables
    // it and the window's destruction disables it again.
    window.setHandler(QStringLiteral("mnuFileSaveAIU"), [this] {
        if (m_view)
            m_view->cmdViewAIUSave_Click();
    });
    // The exit path saves unsaved edits through the window, opening it first so that it holds them.
    window.exitHooks().saveAIUAllocation = [this] {
        frmAIUAllocView *v = m_view ? m_view.data() : openView();
        // The hook's result is the window's own save result, false when no window is there.
        return v && v->cmdViewAIUSave_Click();
    };
}

AiuAttachment::~AiuAttachment()
{
    // The handlers, the exit hook and the link's service all point at this object, so each is
    // cleared before it goes.
    for (const char *name : {"mnuFileAIUAlloc", "mnuViewAIUAlloc", "mnuFileSaveAIU"})
        m_window.setHandler(QLatin1String(name), nullptr);
    m_window.exitHooks().saveAIUAllocation = nullptr;
    // Services is replaced as a whole: copying it first keeps every other service the session
    // holds and clears only this one.
    if (m_link) {
        LinkSession::Services services = m_link->session().services();
        services.autoLoadAIUAllocation = nullptr;
        m_link->session().setServices(services);
    }
    // Deleting a null pointer does nothing, so a window already destroyed, which clears the
    // QPointer, needs no check.
    delete m_view.data();
}

void AiuAttachment::bindLink(LinkAttach &link)
{
    m_link = &link;
    // The same read, change and write of the whole Services struct as in the destructor, so other
    // services are kept.
    LinkSession::Services services = link.session().services();
    services.autoLoadAIUAllocation = [this] { autoLoad(); };
    link.session().setServices(services);
    // The link switches the automatic load off itself when the file has gone: the entry shows it.
    connect(&link.session().link(), &LinkController::linkChanged, this,
            [this] { showAutoLoad(m_ms.aiu().bAutoLoadAIU); });
    // The flag is on only when the stored text is exactly "1"; the last AIU is read as an integer,
    // 0 when absent or not a number.
    connect(&link.session().link(), &LinkController::switchesToReread, this, [this] {
        m_ms.aiuOwned().bAutoLoadAIU =
            m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("AIULoadAuto"), QStringLiteral("0")) == QLatin1String("1");
        m_ms.aiuOwned().iLastAIUAlloc =
            m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastAIUAlloc"), QStringLiteral("0")).toInt();
        m_window.setItemChecked(QStringLiteral("mnuFileAIUAlloc"), m_ms.aiu().bAutoLoadAIU);
    });
}

void AiuAttachment::autoLoad()
{
    // With nothing stored, the default None is taken as the path and checked like any other.
    const QString path = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastAIUFile"), QStringLiteral("None"));
    if (!QFileInfo::exists(path)) {
        m_window.messages().MsgBoxCentre(
            QStringLiteral("The selected AIU Allocation file has    \nnot been found in the specified folder     \n\n"
                           "Loading of the AIU Data cannot proceed     "),
            Msg::Exclamation, QStringLiteral("Error Opening AIU Allocation"));
        // resetTip is false, so the toolbar tip keeps its current text while the flag, setting,
        // check mark and picture go off.
        m_allocation.switchAutoLoadOff(*this, false);
        return;
    }
    // A load that fails tells the user and switches the automatic load off: it is not tried on every cycle.
    loadAutomatic(path);
}

void AiuAttachment::loadAutomatic(const QString &path)
{
    // Set before the load so that LoadAIUAllocation switches the automatic load on when the file
    // loads and off when it fails; that call clears the flag again.
    m_ms.aiuOwned().bStartAIUAuto = true;
    m_window.setItemEnabled(QStringLiteral("mnuFileAIUAlloc"), true);
    // Reports are forced only after a successful load with the link connected, at least one AIU
    // detected and a link bound. The count is twice the detected AIUs: with 3 detected the server
    // is told 6.
    m_window.setButtonEnabled(QStringLiteral("AIUAlloc"), true);
    // Every detected AIU reports its inputs again, against the allocation now current.
    if (m_allocation.LoadAIUAllocation(path, m_window.messages(), *this) && m_ms.link().bConnected &&
        m_ms.transfers().iNumDetAIUs > 0 && m_link)
        if (CommandServer *server = m_link->session().link().server())
            server->setForceAIUReport(qint16(2 * m_ms.transfers().iNumDetAIUs));
}

void AiuAttachment::showAutoLoad(bool on)
{
    m_window.setItemChecked(QStringLiteral("mnuFileAIUAlloc"), on);
    // The toolbar picture is chosen by name: AIUAlloc when on, NoAIUAlloc when off.
    m_window.setButtonImage(QStringLiteral("AIUAlloc"), on ? QStringLiteral("AIUAlloc") : QStringLiteral("NoAIUAlloc"));
}

void AiuAttachment::setAutoLoadToolTip(const QString &tip)
{
    // Without that toolbar button the tip is simply not set.
    if (QAction *b = m_window.button(QStringLiteral("AIUAlloc")))
        b->setToolTip(tip);
}

bool AiuAttachment::takeLink()
{
    // Only a running link polls; without one there is nothing to pause.
    if (!m_ms.link().bConnected)
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Waits at most 6 seconds, showing the wait cursor, for the poll gate to grant a hold; a hold
    // that is not held means the wait ran out.
    PollGate::Hold hold = m_ms.pollGate.waitForGrant(6s);
    QApplication::restoreOverrideCursor();
    const bool granted = hold.held();
    // Only a granted hold replaces m_linkHold, and it stays held until a caller releases it; a
    // refused wait returns false and leaves m_linkHold as it was.
    if (granted)
        m_linkHold = std::move(hold);
    return granted;
}

frmAIUAllocView *AiuAttachment::openView()
{
    // Built once and kept while it lives. Its callbacks force reports through the link's command
    // server, pause and resume polling through takeLink and m_linkHold, and end a cab
    // deallocation; each checks m_link, so before bindLink they leave the link alone.
    if (!m_view) {
        m_view = new frmAIUAllocView(m_window, m_ms, m_allocation, m_settings, *this);
        m_view->setForceReport([this](int count) {
            if (m_link)
                if (CommandServer *server = m_link->session().link().server())
                    server->setForceAIUReport(qint16(count));
        });
        m_view->setPollPause([this] { takeLink(); });
        m_view->setPollResume([this] { m_linkHold.release(); });
        m_view->setCabDeallocEnd([this] {
            if (m_link)
                m_link->session().link().setCabDeAlloc(false);
        });
        // Destroying the window disables the hidden Save entry; the next openView builds a new
        // window.
        connect(m_view, &QObject::destroyed, this,
                [this] { m_window.setItemEnabled(QStringLiteral("mnuFileSaveAIU"), false); });
    }
    // Every call, new window or not, enables Save and brings the window to the front, so a second
    // View command only raises it.
    m_window.setItemEnabled(QStringLiteral("mnuFileSaveAIU"), true);
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
    return m_view;
}

void AiuAttachment::mnuViewAIUAlloc_Click()
{
    // Editing is refused while iCfgVarsLoaded is not zero; the refusal also releases m_linkHold.
    if (m_ms.iCfgVarsLoaded != 0) {
        m_window.messages().MsgBoxCentre(QStringLiteral("AIU Allocation Cannot be Edited   ") + TextFormat::CrLf +
                                             QStringLiteral("while any Accessory Items are   ") + TextFormat::CrLf +
                                             QStringLiteral("also being Edited   "),
                                         Msg::Exclamation, QStringLiteral("Editing Inhibited"));
        m_linkHold.release();
        return;
    }
    openView();
}

void AiuAttachment::mnuFileAIUAlloc_Click()
{
    // Polling stays paused through all the questions; the result is not checked, so the questions
    // still come when the wait ran out.
    takeLink();
    MessageService &msg = m_window.messages();
    // When on, No switches the automatic load off and Yes leaves it; when off, Yes goes on to find
    // a file to load.
    if (m_ms.aiu().bAutoLoadAIU) {
        if (msg.MsgBoxCentre(QStringLiteral(" Automatic loading of AIU Allocation is    ") + TextFormat::CrLf +
                                 QStringLiteral(" currently performed when Morvane starts   ") + TextFormat::CrLf + TextFormat::CrLf +
                                 QStringLiteral(" Do you wish to contine automatic loading ?   "),
                             Msg::YesNo | Msg::Question, CommonTexts::AiuAutoLoadTitle) == Msg::No)
            m_allocation.switchAutoLoadOff(*this, false);
    } else if (msg.MsgBoxCentre(QStringLiteral(" Automatic loading of AIU Allocation when   ") + TextFormat::CrLf +
                                    QStringLiteral(" Morvane starts is currently disabled   ") + TextFormat::CrLf + TextFormat::CrLf +
                                    QStringLiteral(" Do you wish to commence automatic loading ?   "),
                                Msg::YesNo | Msg::Question, CommonTexts::AiuAutoLoadTitle) == Msg::Yes) {
        const QString last = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastAIUFile"), QStringLiteral("None"));
        // isFile is false both for a missing path and for a folder, so either leads to the offer
        // to choose a file.
        if (QFileInfo(last).isFile()) {
            m_ms.aiuOwned().bStartAIUAuto = true;
            m_allocation.LoadAIUAllocation(last, msg, *this);
        } else if (msg.MsgBoxCentre(QStringList{QStringLiteral(" No AIU Allocation file has been defined    "),
                                                QStringLiteral(" To commence automatic loading you need     "),
                                                QStringLiteral(" to specify an AIU Allocation file          "),
                                                QStringLiteral(" If no file is selected then an autoload    "),
                                                QStringLiteral(" of AIU Allocation will be cancelled       "),
                                                QString(), QStringLiteral(" Load an AIU Allocation file now ?     ")}
                                        .join(TextFormat::CrLf),
                                    Msg::YesNo | Msg::Question, QStringLiteral(" Load AIU Allocation")) == Msg::Yes) {
            SaveRequest req;
            req.title = QStringLiteral("Load AIU Allocation File");
            req.initialDir = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastAIUDir"), m_ms.sItemListDir);
            // Description and pattern pairs separated by bars: allocation files, plain text files
            // and all files.
            req.filter = QStringLiteral("Allocation Files (Plain Text) (*.abk)|*.abk|Plain Text Files (*.txt)|*.txt|"
                                        "All Files (*.*)|*.*");
            req.helpTopic = HelpTopic::AiuAllocation;
            const QString path = FileDialogs::openPath(m_window.widget(), req);
            // A cancelled dialog gives an empty path and nothing is stored or loaded. A chosen
            // path is stored as the last file, and its folder as the last folder, before the load,
            // so both are kept even when the load fails.
            if (!path.isEmpty()) {
                m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastAIUFile"), path);
                m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastAIUDir"), QFileInfo(path).absolutePath());
                m_ms.aiuOwned().bStartAIUAuto = true;
                m_allocation.LoadAIUAllocation(path, msg, *this);
            }
        }
    }
    // Reached on every path: bStartAIUAuto is cleared even when no load ran, and the hold taken at
    // the start is released.
    m_ms.aiuOwned().bStartAIUAuto = false;
    m_linkHold.release();
}

frmAIUAllocView *AiuAttachment::view() const { return m_view.data(); }
