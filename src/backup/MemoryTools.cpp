#include "backup/MemoryTools.h"

#include "backup/HexAddressBox.h"
#include "platform/HeldMessages.h"
#include "platform/FileDialogs.h"
#include "backup/RestoreFile.h"
#include "link/TransferLockout.h"
#include "backup/frmNCECommand.h"
#include "backup/frmNCEMemory.h"
#include "backup/frmPwrCabDump.h"
#include "backup/frmNCEWatch.h"
#include "core/CommonTexts.h"
#include "core/MorvaneState.h"
#include "core/ServerControl.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "nce/ReplyRecord.h"
#include "link/MainTransferView.h"
#include "platform/CheckedFile.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "transfer/TransferDriver.h"
#include "platform/HelpTopics.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

QString hexText(std::uint32_t v) { return QString::number(v, 16).toUpper(); }

} // namespace

MemoryTools::MemoryTools(MainWindowHost &window, MorvaneState &state, LinkController &link, Settings &settings,
                         TransferDriver &driver, MainTransferView &view, QObject *parent)
    : QObject(parent), m_window(window), m_ms(state), m_link(link), m_settings(settings), m_driver(driver), m_view(view)
{
    window.setHandler(QStringLiteral("mnuDiagNCEBackup"), [this] { mnuDiagNCEBackup_Click(); });
    window.setHandler(QStringLiteral("mnuDiagNCERestore"), [this] { mnuDiagNCERestore_Click(); });
    window.setHandler(QStringLiteral("mnuDiagNCEWatch"), [this] { mnuDiagNCEWatch_Click(); });
    window.setHandler(QStringLiteral("mnuDiagNCECommand"), [this] { mnuDiagNCECommand_Click(); });
    window.setHandler(QStringLiteral("mnuDiagPwrCabFull"), [this] { mnuDiagPwrCabFull_Click(); });
    for (const char *name :
         {"mnuDiagNCEBackup", "mnuDiagNCERestore", "mnuDiagNCEWatch", "mnuDiagNCECommand", "mnuDiagPwrCabFull"})
        window.setItemEnabled(QLatin1String(name), true);
    m_view.setDiagnosticView(this);
    // Every reply the server raises shows in the raw command window while it is open.
    connect(&link, &LinkController::rawReply, this, [this](const nce::ReplyRecord &r, quint32) {
        if (m_command && m_command->isVisible())
            m_command->showReply(r.hex());
    });
}

MemoryTools::~MemoryTools()
{
    m_view.setDiagnosticView(nullptr);
    for (const char *name :
         {"mnuDiagNCEBackup", "mnuDiagNCERestore", "mnuDiagNCEWatch", "mnuDiagNCECommand", "mnuDiagPwrCabFull"})
        m_window.setHandler(QLatin1String(name), nullptr);
    delete m_memory.data();
    delete m_watch.data();
    delete m_command.data();
    delete m_dump.data();
}

std::function<MessageService &()> MemoryTools::windowMessages()
{
    return [this]() -> MessageService & { return m_window.messages(); };
}

bool MemoryTools::connectedOrSay(const QString &text, const QString &title)
{
    if (m_ms.link().bSystemFound && m_ms.link().bConnected)
        return true;
    m_window.messages().MsgBoxCentre(text, Msg::Exclamation, title);
    return false;
}

bool MemoryTools::busyOrSay()
{
    if (!m_link.transferBusy() && !m_link.memoryTurnHeld())
        return false;
    m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                     QStringLiteral("Data Access Error"));
    return true;
}

void MemoryTools::takeLink(std::function<void()> next)
{
    m_window.widget().setCursor(Qt::WaitCursor);
    whenGranted(
        m_link, this, m_linkHold,
        [this, next = std::move(next)] {
            transferLockout::lockOut(m_window, m_link);
            m_link.resetTransferArea();
            next();
        },
        [this] {
            m_window.widget().unsetCursor();
            m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                             QStringLiteral("Data Access Error"));
        });
}

void MemoryTools::release()
{
    m_window.widget().unsetCursor();
    m_link.giveBack(m_linkHold);
    m_link.givePollsBack();
    transferLockout::releaseMenus(m_window, m_link);
    transferLockout::setOperateEntries(m_window, true);
    m_window.widget().raise();
}

// ---- Raw memory backup and restore ------------------------------------------------------------------------

void MemoryTools::mnuDiagNCEBackup_Click()
{
    if (!connectedOrSay(QStringLiteral("NCE Command Station Not Connected"), QStringLiteral("Connection Error")) ||
        m_memory || m_watch || busyOrSay())
        return;
    takeLink([this] {
        m_restoreMode = false;
        m_memory = new frmNCEMemory(windowMessages(), &m_window.widget());
        m_memory->lblNCEMemAccess()->setText(QStringLiteral("Backing up . . ."));
        // Behind the USB interface the station's memory ends at 0FFF.
        m_memory->txtNCEMemStart()->setText(m_ms.link().bUSBMemAccess ? QStringLiteral("0000")
                                                                      : QStringLiteral("8000"));
        m_memory->txtNCEMemEnd()->setText(m_ms.link().bUSBMemAccess ? QStringLiteral("0FFF") : QStringLiteral("FFFF"));
        m_memory->lblNCEMemAddr()->setText(QStringLiteral("Address :"));
        connect(m_memory, &frmNCEMemory::transferClicked, this, &MemoryTools::memoryTransfer);
        connect(m_memory, &frmNCEMemory::cancelClicked, this, &MemoryTools::memoryCancel);
        m_window.widget().unsetCursor();
        m_memory->show();
    });
}

void MemoryTools::mnuDiagNCERestore_Click()
{
    if (!connectedOrSay(QStringLiteral("NCE Power Pro Not Connected"), QStringLiteral("Connection Error")) ||
        m_memory || m_watch || busyOrSay())
        return;
    SaveRequest req;
    req.title = QStringLiteral("Restore NCE Memory Backup");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
    req.filter =
        QStringLiteral("Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    req.defaultExt = QStringLiteral("mbk");
    req.helpTopic = HelpTopic::MemoryAccess;
    const QString path = FileDialogs::openPath(m_window.widget(), req);
    if (path.isEmpty())
        return;
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), QFileInfo(path).absolutePath());
    const CheckedRead file = checkedfile::read(path, checkedfile::kMemoryBackupMax);
    if (!file.ok()) {
        m_window.messages().MsgBoxCentre(checkedfile::loadErrorText(file), Msg::Exclamation,
                                         QStringLiteral("Load Error"));
        return;
    }
    const QString text = QString::fromLatin1(file.bytes);
    const RestoreFile range = backup::rawRestoreRange(text);
    if (!range.ok()) {
        m_window.messages().MsgBoxCentre(range.error, Msg::Exclamation, QStringLiteral("Incorrect File Format"));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    takeLink([this, text, range, name] {
        m_restoreMode = true;
        m_restoreText = text;
        m_memory = new frmNCEMemory(windowMessages(), &m_window.widget());
        m_memory->lblNCEMemAccess()->setText(QStringLiteral("Restoring from . . ."));
        m_memory->lblNCERestoreFile()->setText(name);
        m_memory->lblNCERestoreFile()->show();
        m_memory->txtNCEMemStart()->setText(QStringLiteral("%1").arg(range.start, 4, 16, QLatin1Char('0')).toUpper());
        m_memory->txtNCEMemEnd()->setText(QStringLiteral("%1").arg(range.end, 4, 16, QLatin1Char('0')).toUpper());
        m_memory->lblNCEMemAddr()->setText(QStringLiteral("Address :"));
        connect(m_memory, &frmNCEMemory::transferClicked, this, &MemoryTools::memoryTransfer);
        connect(m_memory, &frmNCEMemory::cancelClicked, this, &MemoryTools::memoryCancel);
        m_window.widget().unsetCursor();
        m_memory->show();
    });
}

void MemoryTools::memoryTransfer()
{
    if (!m_memory)
        return;
    // Asked from the window's Transfer button: the box counts as open on the window while it runs.
    auto say = [this](const QString &text, const QString &title) {
        const OpenMessages::Hold hold(OpenMessages::of(m_memory));
        m_window.messages().MsgBoxCentre(text, Msg::Exclamation, title);
    };
    if (!m_ms.link().bSystemFound || !m_ms.link().bConnected) {
        say(QStringLiteral("NCE Power Pro Not Connected  "), QStringLiteral("Data Access Error"));
        return;
    }
    const QString mode = m_memory->lblNCEMemAccess()->text();
    QLineEdit *startBox = m_memory->txtNCEMemStart();
    QLineEdit *endBox = m_memory->txtNCEMemEnd();
    bool okStart = false, okEnd = false;
    const std::uint32_t typedStart = startBox->text().toUInt(&okStart, 16);
    const std::uint32_t typedEnd = endBox->text().toUInt(&okEnd, 16);
    if (mode == QLatin1String("Backing up . . .")) {
        if (!okStart) {
            startBox->setText(QStringLiteral("8000"));
            return;
        }
        const std::uint32_t start = typedStart / 16 * 16;
        startBox->setText(hexText(start));
        if (!okEnd || typedEnd < start) {
            hexaddress::refuse(endBox, QStringLiteral("End Memory Address cannot be less than Start Address  "),
                               QStringLiteral("FFFF"));
            return;
        }
        m_memory->cmdNCEMemTransfer()->setEnabled(false);
        m_memory->lblNCEMemRetry()->setText(QStringLiteral("0"));
        // The last line is read whole: the serial station reads a 16-byte block at each line address up to the
        // end given, the USB interface four bytes at a time up to the last byte given.
        const std::uint32_t end = typedEnd / 16 * 16 + (m_ms.link().bUSBMemAccess ? 15 : 0);
        if (!m_link.startWithHold(m_linkHold, [&] {
                return m_link.nceMemoryRead({nce::MemArea::Memory, start, end, ReadPurpose::Backup});
            })) {
            m_memory->cmdNCEMemTransfer()->setEnabled(true);
            sayNotStarted();
        }
        return;
    }
    if (mode != QLatin1String("Restoring from . . ."))
        return;
    const RestoreFile range = backup::rawRestoreRange(m_restoreText);
    const QString fileStart = QStringLiteral("%1").arg(range.start, 4, 16, QLatin1Char('0')).toUpper();
    const QString fileEnd = QStringLiteral("%1").arg(range.end, 4, 16, QLatin1Char('0')).toUpper();
    if (!okStart || typedStart > range.end || typedStart < range.start) {
        hexaddress::refuse(startBox,
                           QStringLiteral("Start Memory Address cannot be less than \r\n") + fileStart +
                               QStringLiteral(" Hex") + QStringLiteral(" or greater than ") + fileEnd +
                               QStringLiteral(" Hex"),
                           fileStart);
        return;
    }
    const std::uint32_t start = typedStart / 16 * 16;
    startBox->setText(hexText(start));
    if (!okEnd || typedEnd > range.end || typedEnd < start) {
        hexaddress::refuse(
            endBox,
            QStringLiteral("End Memory Address cannot be less than  \r\nStart Address or greater than ") + fileEnd +
                QStringLiteral(" Hex"),
            fileEnd);
        return;
    }
    const std::uint32_t end = typedEnd / 16 * 16 + 15;
    m_memory->cmdNCEMemTransfer()->setEnabled(false);
    m_memory->lblNCEMemRetry()->setText(QStringLiteral("0"));
    // The restore starts at the line the user chose, wherever it lies in the file.
    if (!m_link.startWithHold(m_linkHold, [&] {
            return m_link.nceMemoryWrite(
                {nce::MemArea::Memory, start, end, backup::rawRestoreFrom(m_restoreText, start)});
        })) {
        m_memory->cmdNCEMemTransfer()->setEnabled(true);
        sayNotStarted();
    }
}

void MemoryTools::sayNotStarted()
{
    const QString why = m_link.transferRefusal();
    if (!why.isEmpty())
        m_window.messages().MsgBoxCentre(why, Msg::Exclamation, QStringLiteral("Data Access Error"));
}

void MemoryTools::memoryCancel()
{
    if (!m_memory)
        return;
    m_driver.run([](MemoryTransferEngine &e) { e.cancelMemoryWindow(); });
    m_memory->hide();
    freeWhenNoMessage(m_memory);
    m_memory = nullptr;
    m_restoreText.clear();
    release();
}

void MemoryTools::memAddress(const QString &text)
{
    if (m_memory)
        m_memory->lblNCEMemAddr()->setText(text);
}

void MemoryTools::memProgress(double percent)
{
    if (m_memory)
        m_memory->prgNCEMemory()->setValue(qRound(percent));
}

void MemoryTools::memRetries(int count)
{
    if (m_memory)
        m_memory->lblNCEMemRetry()->setText(QString::number(count));
}

void MemoryTools::memFailed()
{
    if (m_memory) {
        m_memory->failed();
        m_memory->cmdNCEMemTransfer()->setEnabled(true);
    }
}

void MemoryTools::memClose()
{
    // The transfer is complete; the engines gave the link and the menus back.
    if (!m_memory)
        return;
    m_memory->hide();
    freeWhenNoMessage(m_memory);
    m_memory = nullptr;
    m_restoreText.clear();
    m_link.giveBack(m_linkHold);
}

// ---- Memory watch -----------------------------------------------------------------------------------------

void MemoryTools::mnuDiagNCEWatch_Click()
{
    if (!connectedOrSay(QStringLiteral("NCE Command Station Not Connected"), QStringLiteral("Connection Error")) ||
        m_memory || m_watch || busyOrSay())
        return;
    takeLink([this] {
        m_watch = new frmNCEWatch(windowMessages(), &m_window.widget());
        m_watch->setStartText(m_ms.link().bUSBMemAccess ? QStringLiteral("0000") : QStringLiteral("8000"));
        m_watch->showLamp(frmNCEWatch::Lamp::Red);
        connect(m_watch, &frmNCEWatch::displayClicked, this, &MemoryTools::watchDisplay);
        connect(m_watch, &frmNCEWatch::pauseClicked, this, &MemoryTools::watchPause);
        connect(m_watch, &frmNCEWatch::exitClicked, this, &MemoryTools::watchExit);
        m_window.widget().unsetCursor();
        m_watch->setWindowModality(Qt::ApplicationModal);
        m_watch->show();
    });
}

void MemoryTools::watchDisplay()
{
    if (!m_watch)
        return;
    if (!m_ms.link().bSystemFound || !m_ms.link().bConnected) {
        {
            const OpenMessages::Hold hold(OpenMessages::of(m_watch));
            m_window.messages().MsgBoxCentre(QStringLiteral("NCE Command Station Not Connected  "), Msg::Exclamation,
                                             QStringLiteral("Data Access Error"));
        }
        watchExit();
        return;
    }
    bool ok = false;
    const std::uint32_t start = m_watch->startText().toUInt(&ok, 16);
    if (m_ms.link().bUSBMemAccess && (!ok || start > 0x0FFF)) {
        m_watch->refuseStart(QStringLiteral("Start Memory Address cannot be greater than 0FFF Hex"),
                             QStringLiteral("0000"));
        return;
    }
    if (!m_ms.link().bUSBMemAccess && (!ok || start < 0x4000)) {
        m_watch->refuseStart(QStringLiteral("Start Memory Address cannot be less than 4000 Hex"),
                             QStringLiteral("4000"));
        return;
    }
    m_watch->setStartText(hexText(start));
    const std::uint32_t end = start + static_cast<std::uint32_t>(m_watch->byteCount()) - 1;
    m_watch->setRunning(true);
    if (!m_link.startWithHold(m_linkHold, [&] {
            return m_link.nceMemoryRead({nce::MemArea::Memory, start, end, ReadPurpose::View});
        })) {
        m_watch->setRunning(false);
        sayNotStarted();
    }
}

void MemoryTools::watchPause()
{
    if (!m_watch)
        return;
    m_driver.run([](MemoryTransferEngine &e) { e.requestWatchPause(); });
    m_watch->setPauseWait(true);
}

void MemoryTools::watchExit()
{
    if (!m_watch)
        return;
    m_watch->hide();
    m_driver.run([](MemoryTransferEngine &e) { e.cancelWatch(); });
    freeWhenNoMessage(m_watch);
    m_watch = nullptr;
    release();
}

void MemoryTools::watchText(const QString &text)
{
    if (m_watch)
        m_watch->setMemoryText(text);
}

void MemoryTools::watchLamp(ScanLamp lamp)
{
    if (m_watch)
        m_watch->showLamp(lamp == ScanLamp::Green    ? frmNCEWatch::Lamp::Green
                          : lamp == ScanLamp::Yellow ? frmNCEWatch::Lamp::Yellow
                                                     : frmNCEWatch::Lamp::Red);
}

void MemoryTools::watchPaused()
{
    if (m_watch)
        m_watch->paused();
}

void MemoryTools::watchClose()
{
    // A failed reply: the engines report it and give the link and the menus back.
    if (!m_watch)
        return;
    m_watch->hide();
    freeWhenNoMessage(m_watch);
    m_watch = nullptr;
}

// ---- Raw command and memory dump --------------------------------------------------------------------------

void MemoryTools::mnuDiagNCECommand_Click()
{
    if (!connectedOrSay(QStringLiteral("NCE Power Pro Not Connected"), QStringLiteral("Connection Error")))
        return;
    if (m_command) {
        m_command->show();
        m_command->raise();
        return;
    }
    if (m_commandOpening)
        return;
    m_commandOpening = true;
    m_window.widget().setCursor(Qt::WaitCursor);
    // What is typed may move the memory pointer: a transfer or another window at the memory ends first. The
    // polls stay paused while the command window is open.
    whenMemoryTurn(m_link, this, false, [this](PollGate::Hold hold, MemoryTurn turn) {
        m_commandOpening = false;
        if (!turn) {
            m_window.widget().unsetCursor();
            m_window.messages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                             QStringLiteral("Data Access Error"));
            return;
        }
        m_commandHold = std::move(hold);
        m_commandTurn = std::move(turn);
        openCommandWindow();
    });
}

void MemoryTools::openCommandWindow()
{
    m_command = new frmNCECommand(m_window.messages(), &m_window.widget());
    QPointer<MemoryTools> self(this);
    connect(m_command, &frmNCECommand::sendCommand, this, [self](const QByteArray &bytes) {
        if (self && self->m_link.server() && self->m_command && self->m_link.server()->queueCommand(bytes))
            self->m_command->showSent(bytes);
    });
    connect(m_command, &frmNCECommand::closed, this, [self] {
        if (!self)
            return;
        self->m_commandTurn.release();
        self->m_commandHold.release();
        self->m_window.widget().unsetCursor();
        freeWhenNoMessage(self->m_command);
        self->m_command = nullptr;
        self->m_window.widget().raise();
    });
    m_command->show();
}

void MemoryTools::mnuDiagPwrCabFull_Click()
{
    if (m_dump) {
        m_dump->show();
        m_dump->raise();
        return;
    }
    m_dump = new frmPwrCabDump(m_window, m_ms, m_settings, m_link);
    m_dump->show();
}
