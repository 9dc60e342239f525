#include "backup/frmPwrCabDump.h"

#include "platform/HeldMessages.h"
#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "platform/FileDialogs.h"
#include "backup/LogFile.h"
#include "core/CommonTexts.h"
#include "link/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "nce/ReplyRecord.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "platform/OpenMessages.h"
#include "transfer/BackupText.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>

frmPwrCabDump::frmPwrCabDump(MainWindowHost &window, MorvaneState &state, Settings &settings, LinkController &link)
    : QDialog(&window.widget()), m_window(window), m_ms(state), m_settings(settings), m_link(link),
      m_held(this, [&window]() -> MessageService & { return window.messages(); })
{
    setObjectName(QStringLiteral("frmPwrCabDump"));
    setWindowTitle(QStringLiteral("Power Cab / SB5 Full Memory Dump"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::MemoryDump);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *grid = new QGridLayout(this);
    QString sel =
        m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("PageSel"), QString(15, QLatin1Char('1')));
    if (sel.size() != 15)
        sel = QString(15, QLatin1Char('1'));
    for (int p = 0; p < 15; ++p) {
        auto *box = new QCheckBox(QStringLiteral("Page %1").arg(p, 2, 10, QLatin1Char('0')), this);
        box->setObjectName(QStringLiteral("chkPageSel%1").arg(p));
        box->setChecked(sel.at(p) != QLatin1Char('0'));
        m_pages[static_cast<size_t>(p)] = box;
        grid->addWidget(box, p % 5, p / 5);
    }
    auto *ok = new QPushButton(QStringLiteral("Proceed"), this);
    ok->setObjectName(QStringLiteral("cmdPageReadOK"));
    auto *quit = new QPushButton(QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("cmdPageReadQuit"));
    grid->addWidget(ok, 5, 1);
    grid->addWidget(quit, 5, 2);
    connect(ok, &QPushButton::clicked, this, &frmPwrCabDump::cmdPageReadOK_Click);
    connect(quit, &QPushButton::clicked, this, &frmPwrCabDump::cmdPageReadQuit_Click);
    m_replyTimer.setSingleShot(true);
    connect(&m_replyTimer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("No Reply from the Command Station - Dump Cancelled  ")); });
    connect(&link, &LinkController::rawReply, this, &frmPwrCabDump::onReply);
}

void frmPwrCabDump::cmdPageReadQuit_Click()
{
    if (m_reading)
        return;
    close();
    freeWhenNoMessage(this);
}

void frmPwrCabDump::cmdPageReadOK_Click()
{
    if (m_reading)
        return;
    if (!m_ms.link().bConnected || !m_ms.link().bSystemFound || !m_link.server()) {
        dumpMessages().MsgBoxCentre(QStringLiteral("NCE Command Station Not Connected  "), Msg::Exclamation,
                                    QStringLiteral("Connection Error"));
        return;
    }
    // The pointer commands reach the memory only of a station behind a USB interface of version 7 (a PowerCab,
    // SB5 or DCC Twin): another connected station is told apart from none.
    if (!m_ms.link().bUSBMemAccess) {
        dumpMessages().MsgBoxCentre(QStringLiteral("The Memory Dump reads a PowerCab or SB5   \r\n"
                                                   "through an NCE USB Interface of Version 7   \r\n"
                                                   "Not Available for the Connected NCE System  "),
                                    Msg::Exclamation, windowTitle());
        return;
    }
    QString sel;
    m_total = 0;
    for (QCheckBox *box : m_pages) {
        sel += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        m_total += box->isChecked() ? 256 : 0;
    }
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("PageSel"), sel);
    m_reading = true;
    setCursor(Qt::WaitCursor);
    // A transfer or another window at the memory goes first.
    whenMemoryTurn(m_link, this, true, [this](PollGate::Hold hold, MemoryTurn turn) {
        unsetCursor();
        if (!turn || !m_link.server()) {
            m_reading = false;
            dumpMessages().MsgBoxCentre(CommonTexts::StationNotFree, Msg::Exclamation,
                                        QStringLiteral("Data Access Error"));
            return;
        }
        m_linkHold = std::move(hold);
        m_turn = std::move(turn);
        readPages();
    });
}

void frmPwrCabDump::readPages()
{
    hide();
    frmWaitNCEData::load(m_window.widget(), QStringLiteral("NCE Data Transfer - PowerCab/SB5 Status"));
    m_text.clear();
    m_line.clear();
    m_bytesRead = 0;
    m_pageIndex = -1;
    m_read = 64;
    sendNext();
}

void frmPwrCabDump::sendNext()
{
    QByteArray cmd;
    if (m_read >= 64) {
        // The next checked page, from its first byte.
        do {
            ++m_pageIndex;
        } while (m_pageIndex < 15 && !m_pages[static_cast<size_t>(m_pageIndex)]->isChecked());
        if (m_pageIndex >= 15) {
            save();
            return;
        }
        m_read = -1;
        cmd = QByteArray::fromHex("0301B3") + char(m_pageIndex) + char(0);
    } else {
        cmd = QByteArray::fromHex("0204B504");
    }
    m_pendingId = m_link.server() ? m_link.server()->queueCommand(cmd) : 0;
    if (m_pendingId == 0) {
        fail(QStringLiteral("The Command Server did not take the Command - Dump Cancelled  "));
        return;
    }
    m_replyTimer.start(replyWait);
}

void frmPwrCabDump::onReply(const nce::ReplyRecord &reply, quint32 id)
{
    if (!m_reading || id != m_pendingId || m_pendingId == 0)
        return;
    m_replyTimer.stop();
    m_pendingId = 0;
    if (m_read >= 0) {
        if (reply.received() < 4) {
            fail(QStringLiteral("Short Reply from the Command Station - Dump Cancelled  "));
            return;
        }
        const QString d = reply.dataHex(0, 4);
        m_line += d;
        m_bytesRead += 4;
        if (m_read % 4 == 3) {
            const std::uint32_t address = static_cast<std::uint32_t>(m_pageIndex * 256 + (m_read / 4) * 16);
            m_text += backup::line(BackupLineForm::Line16, address, m_line);
            m_line.clear();
            if (frmWaitNCEData *w = frmWaitNCEData::find(m_window.widget()))
                w->setProgress(m_total ? 100.0 * m_bytesRead / m_total : 100.0);
        }
    }
    ++m_read;
    sendNext();
}

void frmPwrCabDump::fail(const QString &text)
{
    m_replyTimer.stop();
    m_pendingId = 0;
    frmWaitNCEData::unload(m_window.widget());
    dumpMessages().MsgBoxCentre(text, Msg::Exclamation, QStringLiteral("Data Transfer Error"));
    cleanUp();
}

void frmPwrCabDump::save()
{
    frmWaitNCEData::unload(m_window.widget());
    SaveRequest req;
    req.title = QStringLiteral("Save NCE Memory Backup");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), m_ms.sItemListDir);
    req.filter = QStringLiteral("Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = QStringLiteral("mbk");
    req.fileName = backup::logFileName(QStringLiteral("NCE-PwrCabSB5SelPage-Backup-")) + QStringLiteral(".mbk");
    req.helpTopic = HelpTopic::MemoryDump;
    const QString path = FileDialogs::savePath(m_window.widget(), req);
    if (!path.isEmpty()) {
        m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastBackDir"), QFileInfo(path).absolutePath());
        const QString error = backup::saveLogText(path, m_text);
        if (!error.isEmpty())
            dumpMessages().MsgBoxCentre(error, Msg::Exclamation, QStringLiteral("Save Error"));
        else
            dumpMessages().MsgBoxCentre(QStringLiteral("PowerCab/SB5 Data Saved to File "), Msg::Information,
                                        QStringLiteral("NCE Backup Complete"));
    }
    cleanUp();
}

void frmPwrCabDump::cleanUp()
{
    m_reading = false;
    m_turn.release();
    m_linkHold.release();
    m_window.widget().unsetCursor();
    close();
    // A reply can end the read while a message of this window is open: it is freed once that has returned.
    OpenMessages::of(this).whenNone([this] { deleteLater(); });
}
