#include "backup/DiagnosticsMenu.h"

#include "backup/DiagnosticViews.h"
#include "platform/FileDialogs.h"
#include "backup/LogFile.h"
#include "backup/frmDiagCmnd.h"
#include "core/CommonTexts.h"
#include "core/MorvaneState.h"
#include "core/ServerControl.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "platform/VerifyReadsSetting.h"
#include "platform/HelpTopics.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

const char *const kDiagnosticEntries[] = {"mnuDiagStartLog",   "mnuDiagStopLog",      "mnuDiagSaveLog",    "mnuDiagViewLog",
                                "mnuDiagClearEmSt",  "mnuDiagTrackPower",   "mnuDiagShowAcsyCV", "mnuDiagShowAllIndex",
                                "mnuDiagCmndLog",    "mnuDiagViewTurnouts", "mnuDiagViewBlock",  "mnuDiagViewTrack",
                                "mnuDiagSaveCabLog", "mnuDiagVerifyReads"};

} // namespace

DiagnosticsMenu::DiagnosticsMenu(MainWindowHost &window, MorvaneState &state, LinkController &link, Settings &settings,
                                 QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_link(link), m_settings(settings), m_cvDisplay(state)
{
    window.setWindowAvailable(SubsystemWindow::Diagnostics);
    window.setHandler(QStringLiteral("mnuDiagStartLog"), [this] { mnuDiagStartLog_Click(); });
    window.setHandler(QStringLiteral("mnuDiagStopLog"), [this] { mnuDiagStopLog_Click(); });
    window.setHandler(QStringLiteral("mnuDiagSaveLog"), [this] { mnuDiagSaveLog_Click(); });
    window.setHandler(QStringLiteral("mnuDiagViewLog"), [this] { mnuDiagViewLog_Click(); });
    window.setHandler(QStringLiteral("mnuDiagClearEmSt"), [this] { mnuDiagClearEmSt_Click(); });
    window.setHandler(QStringLiteral("mnuDiagTrackPower"), [this] { mnuDiagTrackPower_Click(); });
    window.setHandler(QStringLiteral("mnuDiagShowAcsyCV"), [this] { mnuDiagShowAcsyCV_Click(); });
    window.setHandler(QStringLiteral("mnuDiagShowAllIndex"), [this] { mnuDiagShowAllIndex_Click(); });
    window.setHandler(QStringLiteral("mnuDiagCmndLog"), [this] { mnuDiagCmndLog_Click(); });
    window.setHandler(QStringLiteral("mnuDiagViewTurnouts"), [this] { mnuDiagViewTurnouts_Click(); });
    window.setHandler(QStringLiteral("mnuDiagViewBlock"), [this] { mnuDiagViewBlock_Click(); });
    window.setHandler(QStringLiteral("mnuDiagViewTrack"), [this] { mnuDiagViewTrack_Click(); });
    window.setHandler(QStringLiteral("mnuDiagSaveCabLog"), [this] { mnuDiagSaveCabLog_Click(); });
    window.setHandler(QStringLiteral("mnuDiagVerifyReads"), [this] { mnuDiagVerifyReads_Click(); });
    for (const char *name : kDiagnosticEntries)
        window.setItemEnabled(QLatin1String(name), true);
    window.setItemChecked(QStringLiteral("mnuDiagVerifyReads"), verifyreads::enabled(settings));
}

DiagnosticsMenu::~DiagnosticsMenu()
{
    for (const char *name : kDiagnosticEntries)
        m_window.setHandler(QLatin1String(name), nullptr);
    delete m_cmdLog.data();
}

void DiagnosticsMenu::mnuDiagCmndLog_Click()
{
    // Made on first use and kept, lists and choice, until the program ends; Close only hides it.
    if (!m_cmdLog)
        m_cmdLog = new frmDiagCmnd(m_ms.cmdLog, m_ms, m_settings, m_window.messages(), &m_window.widget());
    m_cmdLog->show();
    m_cmdLog->raise();
}

void DiagnosticsMenu::whenGranted(std::function<void()> next)
{
    m_window.widget().setCursor(Qt::WaitCursor);
    ::whenGranted(
        m_link, this, m_linkHold,
        [this, next = std::move(next)] {
            m_window.widget().unsetCursor();
            next();
        },
        [this] {
            m_window.widget().unsetCursor();
            m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                             QStringLiteral("Data Access Error"));
        });
}

void DiagnosticsMenu::mnuDiagStartLog_Click()
{
    auto start = [this] {
        m_link.giveBack(m_linkHold);
        m_ms.log.clearText();
        m_ms.log.setStatusLog(true);
        m_window.setItemChecked(QStringLiteral("mnuDiagStartLog"), true);
        m_window.setItemChecked(QStringLiteral("mnuDiagSaveLog"), false);
    };
    if (m_ms.log.sLogText().isEmpty()) {
        start();
        return;
    }
    whenGranted([this, start] {
        const Msg::Answer answer =
            m_window.messages().MsgBoxCentre(QStringLiteral("Status Log Not Empty  -  Save Log ?   "),
                                             Msg::YesNoCancel | Msg::Exclamation, QStringLiteral("Status Log"));
        if (answer == Msg::Cancel) {
            m_link.giveBack(m_linkHold);
            return;
        }
        // A log the user wanted kept but that could not be written is not thrown away.
        if (answer == Msg::Yes && !saveLog()) {
            m_link.giveBack(m_linkHold);
            return;
        }
        start();
    });
}

void DiagnosticsMenu::mnuDiagStopLog_Click()
{
    m_ms.log.setStatusLog(false);
    m_window.setItemChecked(QStringLiteral("mnuDiagStartLog"), false);
    m_window.setItemChecked(QStringLiteral("mnuDiagSaveLog"), true);
}

void DiagnosticsMenu::mnuDiagSaveLog_Click()
{
    whenGranted([this] {
        saveLog();
        m_link.giveBack(m_linkHold);
    });
}

bool DiagnosticsMenu::saveLog()
{
    SaveRequest req;
    req.title = QStringLiteral("Save Status Log");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
    req.filter = QStringLiteral("Log Files (Plain Text) (*.log)|*.log|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = QStringLiteral("log");
    req.fileName = backup::logFileName(QStringLiteral("Command-Status-Cumul"));
    req.helpTopic = HelpTopic::DiagnosticsMenu;
    const QString path = FileDialogs::savePath(m_window.widget(), req);
    if (path.isEmpty())
        return false;
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), QFileInfo(path).absolutePath());
    const QString error = backup::saveLogText(path, m_ms.log.sLogText());
    if (!error.isEmpty()) {
        m_window.messages().MsgBoxCentre(error, Msg::Exclamation, QStringLiteral("Save Error"));
        return false;
    }
    m_ms.log.clearText();
    return true;
}

void DiagnosticsMenu::showInBox(const char *entry, const std::function<QString()> &text)
{
    QPlainTextEdit *box = m_window.txtStatusLog();
    if (box->isVisible()) {
        box->hide();
        m_window.setItemChecked(QLatin1String(entry), false);
        return;
    }
    box->setPlainText(text());
    box->show();
    m_window.setItemChecked(QLatin1String(entry), true);
}

void DiagnosticsMenu::mnuDiagViewLog_Click()
{
    showInBox("mnuDiagViewLog", [this] { return m_ms.log.sLogText(); });
}

void DiagnosticsMenu::mnuDiagViewTurnouts_Click()
{
    showInBox("mnuDiagViewTurnouts", [this] { return backup::turnoutView(m_ms); });
}

void DiagnosticsMenu::mnuDiagViewBlock_Click()
{
    showInBox("mnuDiagViewBlock", [this] { return backup::blockView(m_ms); });
}

void DiagnosticsMenu::mnuDiagViewTrack_Click()
{
    showInBox("mnuDiagViewTrack", [this] { return backup::adjacencyView(m_ms); });
}

void DiagnosticsMenu::mnuDiagSaveCabLog_Click()
{
    whenGranted([this] {
        SaveRequest req;
        req.title = QStringLiteral("Save NCE Cab Status Log");
        req.initialDir =
            m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
        req.filter = QStringLiteral("Log Files (Plain Text) (*.log)|*.log|Plain Text Files (*.txt)|*.txt");
        req.defaultExt = QStringLiteral("log");
        req.fileName = backup::logFileName(QStringLiteral("NCECab-Status-"));
        req.helpTopic = HelpTopic::DiagnosticsMenu;
        const QString path = FileDialogs::savePath(m_window.widget(), req);
        if (!path.isEmpty()) {
            m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"),
                                   QFileInfo(path).absolutePath());
            const QString error = backup::saveLogText(path, m_cabLogText);
            if (!error.isEmpty())
                m_window.messages().MsgBoxCentre(error, Msg::Exclamation, QStringLiteral("Save Error"));
        }
        m_link.giveBack(m_linkHold);
    });
}

void DiagnosticsMenu::mnuDiagClearEmSt_Click() { m_window.server().ClearEmStop(); }

void DiagnosticsMenu::mnuDiagTrackPower_Click()
{
    m_link.setTrackPowerShown(!m_ms.link().bTrackPowerOn);
    m_window.setItemCaption(QStringLiteral("mnuDiagTrackPower"), m_ms.link().bTrackPowerOn
                                                                     ? QStringLiteral("Disable Track Power")
                                                                     : QStringLiteral("Enable Track Power"));
    m_window.server().TrackPower(m_ms.link().bTrackPowerOn);
}

void DiagnosticsMenu::mnuDiagShowAcsyCV_Click()
{
    m_cvDisplay.setShowAcsyCVs(!m_cvDisplay.showAcsyCVs());
    m_window.setItemChecked(QStringLiteral("mnuDiagShowAcsyCV"), m_cvDisplay.showAcsyCVs());
}

void DiagnosticsMenu::mnuDiagVerifyReads_Click()
{
    // Read twice: a byte garbled on the line is caught. Once: a backup takes half the time.
    const bool on = !verifyreads::enabled(m_settings);
    verifyreads::setEnabled(m_settings, on);
    m_window.setItemChecked(QStringLiteral("mnuDiagVerifyReads"), on);
}

void DiagnosticsMenu::mnuDiagShowAllIndex_Click()
{
    m_cvDisplay.setAllIndexCVs(!m_cvDisplay.allIndexCVs());
    m_window.setItemChecked(QStringLiteral("mnuDiagShowAllIndex"), m_cvDisplay.allIndexCVs());
}
