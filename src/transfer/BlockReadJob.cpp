/*
 * Drives reads of command-station memory one reply at a time: startMemoryRead() sends the first
 * command, and each later reply arrives through step(). On the serial station each step reads a
 * 16-byte block with ReadMem16. On USB a pointer command comes first, then 4-byte ReadMemAtPointer
 * reads, with m_respCount telling the pointer reply apart from data replies. Bytes collect in
 * m_raw until the range is done, and endOfArea() hands them to one consumer: the consist decoder,
 * the macro window, the cab refresh, the setup handover or the backup save. The combined backup
 * walks its groups through comboStep() and comboMove(). Turnout states are read on the serial
 * station and then lead straight into the consist read.
 */
#include "transfer/BlockReadJob.h"

#include "core/MorvaneState.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/BackupText.h"
#include "transfer/CabReadJob.h"
#include "transfer/EngineFrame.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/SetupReadJob.h"
#include "transfer/TransferCabs.h"
#include "transfer/TransferItems.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferView.h"

#include "transfer/BackupSave.h"
#include "platform/VerifyReadsSetting.h"
#include "platform/HelpTopics.h"

#include <QFileInfo>

#include <algorithm>

using engine::hexNoPad;
using engine::hexText;
using engine::op;
using nce::Op;

BlockReadJob::BlockReadJob(EngineFrame &frame, const JobServices &services, CabReadJob &cabRead,
                           SetupReadJob &setupRead)
    : JobContext(frame, services), m_cabRead(cabRead), m_setupRead(setupRead)
{
}

// m_saving keeps the job counted as running while a save dialog is open, even after the read
// itself is over.
bool BlockReadJob::running() const { return g.transfers().bNCEBackup || g.transfers().bNCETurns || m_saving; }

void BlockReadJob::step()
{
    // The serial and USB reads differ only in how each step talks to the station; the turnout states are read
    // on the serial station only.
    if (g.transfers().bNCEBackup)
        f.usb() ? usbBlockStep() : serialBlockStep();
    else if (g.transfers().bNCETurns && !f.usb())
        turnoutStep();
}

void BlockReadJob::startMemoryRead(const ReadRequest &request)
{
    f.setRange(request.start, request.end);
    f.begin(*this);
    const ReadPurpose purpose = request.purpose;
    m_flags.beginBlockRead(request.area, purpose != ReadPurpose::View && purpose != ReadPurpose::Turnouts,
                           purpose == ReadPurpose::Turnouts);
    if (purpose == ReadPurpose::CabAllocation || purpose == ReadPurpose::CabStatus)
        m_cabRead.beginRefresh(request.cab, purpose == ReadPurpose::CabAllocation);
    else
        m_cabRead.endRefresh();
    m_macroRetrieve = purpose == ReadPurpose::MacroRetrieve;
    m_firstMacro = request.firstMacro;
    m_fileName = request.fileName;
    m_setup = purpose == ReadPurpose::Setup;
    // Each transfer starts from its own clean counters and with its one retry, however the last one ended.
    m_retried = false;
    m_text.clear();
    m_raw.clear();
    m_group = 0;
    m_count = 0;
    m_respCount = 0;
    // On USB the first reply answers the pointer command; m_respCount 0 marks it as carrying no
    // data.
    f.expectReply(1);
    if (f.usb())
        f.limitRangeEnd(nce::mem::kUsbLast);
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory && g.transfers().bNCEBackup)
        f.resetRetries();
    // Tables the program reads for itself (consists after connecting, cab pages, the setup area) are read once;
    // backups and the macro retrieve are read twice when the user asks for it.
    const bool checked = m_macroRetrieve || (purpose == ReadPurpose::Backup && !g.link().bLoadNCECnst);
    // The verify setting counts as on when it has never been stored, because its default text is
    // "1".
    f.check().restart(checked && verifyreads::fromText(m_link.setting(verifyreads::path(), QStringLiteral("1"))));
    f.takeLink();
    f.setAddr(f.rangeStart());
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory && g.transfers().bNCEBackup)
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(f.rangeStart()));
    if (f.usb()) {
        m_respCount = 0;
        f.expectReply(1);
        f.startTags(0x21);
        f.send(f.command({op(Op::SetMemPointer), f.addrHi(), f.addrLo()}));
    } else {
        f.startTags(0x30);
        f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
    }
}

// ---- Block reads -----------------------------------------------------------------------------------------

void BlockReadJob::serialBlockStep()
{
    // The reply must carry the expected tag and exactly 16 bytes, unless an AIU read is set, which
    // lets other counts through.
    if (!f.tagOk() || (f.reply().received() != 16 && !g.transfers().bNCEAIURead)) {
        blockBad();
        return;
    }
    const std::uint32_t a = f.addr();
    m_raw += f.replyData(0, 16);
    if (!f.nextSerialBlock(a)) {
        areaComplete();
        return;
    }
    blockProgress(f.addr());
    f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
}

void BlockReadJob::usbBlockStep()
{
    if (!f.tagOk() || (f.reply().received() != f.expectedReply() && !g.transfers().bNCEAIURead)) {
        blockBad();
        return;
    }
    std::uint32_t a = f.addr();
    // A zero count means the reply answers a pointer command (at the start, after a retry, or
    // after a repoint) and adds no bytes. Otherwise the data are kept, a moves past them, and
    // m_count sums every data byte for the combined progress.
    if (m_respCount != 0) {
        m_raw += f.replyData(0, f.expectedReply());
        a += static_cast<std::uint32_t>(f.expectedReply());
        m_count += f.expectedReply();
    }
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined && m_respCount != 0) {
        comboStep(a);
        return;
    }
    if (m_respCount != 0 && (a > f.rangeEnd() || a >= nce::mem::kUsbTop)) {
        // Past the end, so that the extra replies of an AIU read complete the area again.
        f.setAddr(a);
        areaComplete();
        return;
    }
    // In a cab backup, after 64 replies of 4 bytes (256 bytes) the pointer is set again at the
    // next address; the count restarts at 0 so that the pointer's reply adds no data.
    if (g.transfers().iNCEMemArea == nce::MemArea::Cabs && m_respCount >= 64 && !m_cabRead.refreshing() && !m_setup &&
        !g.link().bLoadNCECnst && !m_macroRetrieve) {
        f.nextTag(1);
        f.setAddr(a);
        m_respCount = 0;
        f.sendSetPointer();
        return;
    }
    f.nextTag(4);
    f.expectReply(4);
    // Areas up to Consists hold the count at 1, so they never reach the 64 above. Later areas
    // count replies, which the repoint check and comboStep rely on.
    m_respCount = g.transfers().iNCEMemArea <= nce::MemArea::Consists ? 1 : m_respCount + 1;
    f.setAddr(a);
    if (g.transfers().iNCEMemArea == nce::MemArea::Combined) {
        // Combined progress is measured against 1204 bytes on DCC Twin and 1092 otherwise, and is
        // shown only while m_count is at most total - 2.
        const int total = f.twin() ? 1204 : 1092;
        if (m_count <= total - 2)
            m_view.setProgress(100.0 * m_count / total);
    } else {
        blockProgress(a);
    }
    f.send(f.command({op(Op::ReadMemAtPointer), 4}));
}

void BlockReadJob::blockProgress(std::uint32_t a)
{
    // The span adds one read step so that the last block still stays within 100%. On serial, start
    // 0x0000 and end 0x00FF give a span of 256, so the block at 0x0080 shows 50%.
    const double span = double(f.rangeEnd()) - double(f.rangeStart()) + (f.usb() ? 4.0 : 16.0);
    const double pct = span > 0 ? std::clamp((double(a) - double(f.rangeStart())) / span * 100.0, 0.0, 100.0) : 0.0;
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory) {
        m_view.memAddress(QStringLiteral("Address : ") + hexNoPad(a));
        m_view.memProgress(pct);
    } else {
        m_view.setProgress(pct);
    }
}

void BlockReadJob::blockBad()
{
    // Only the Memory area retries, and only once per transfer. m_retried is cleared only at the
    // start and when a Memory read gives up, so after one successful retry the next bad block ends
    // the read.
    if (g.transfers().iNCEMemArea != nce::MemArea::Memory || m_retried) {
        blockGiveUp();
        return;
    }
    m_retried = true;
    // The block is read afresh: only a disagreement of the retry itself is reported when it fails too.
    f.check().forgetDisagreement();
    m_view.memRetries(f.countRetry());
    // f.addr() still holds the failed block's address, because it moves forward only after a good
    // reply.
    const std::uint32_t a = f.addr();
    blockProgress(a);
    if (f.usb()) {
        // Point the interface at the failed block again; the reads then carry on from there.
        f.nextTag(1);
        m_respCount = 0;
        f.sendSetPointer();
    } else {
        f.nextTag(16);
        f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
    }
}

void BlockReadJob::blockGiveUp()
{
    m_view.setBusy(false);
    const nce::MemArea area = g.transfers().iNCEMemArea;
    if (area >= nce::MemArea::System && g.link().bLoadNCECnst) {
        // The consist load after connecting: the link is marked down and searches for the station anew.
        m_view.closeProgress();
        m_link.consistLoadEnded();
        m_link.linkLost(true);
        m_view.connectionLost();
        m_link.startReadsDone();
        m_flags.endBackup();
        m_flags.resetArea();
        f.linkRelease();
        return;
    }
    // Areas from System up close their progress window and report the failure, unless a quiet
    // start is still counting.
    if (area >= nce::MemArea::System) {
        m_view.closeProgress();
        if (g.startup().iStartQuietCount == 0)
            f.failureMessage(true);
    } else {
        // The Memory area reports any verify disagreement, shows its failure and drops the text
        // built so far.
        m_retried = false;
        f.check().reportDisagreement();
        m_view.memFailed();
        m_text.clear();
    }
    m_flags.endBackup();
    m_flags.endTransfer();
    // The allocation window keeps the polls paused with a hold of its own for as long as it is open.
    if (f.usb() || !m_cabRead.refreshing() || m_cabRead.forAllocation())
        g.pollGate.releaseTransfer();
    else
        g.pollGate.keepHeld(PollGate::Carrier::Transfer);
    // Captured before the flag is cleared, so the macro window learns of the failure only after
    // the link and the interface are released.
    const bool macroRead = m_macroRetrieve;
    m_macroRetrieve = m_setup = false;
    if (m_cabRead.forAllocation())
        m_view.allocationEnable();
    m_cabRead.endRefresh();
    f.linkRelease();
    f.interfaceRelease();
    if (macroRead)
        m_view.macroRetrieveFailed();
}

void BlockReadJob::areaComplete()
{
    // System through Cabs close the progress window; the Memory area closes its own view, resets
    // the retry count and ends memory access.
    if (g.transfers().iNCEMemArea >= nce::MemArea::System && g.transfers().iNCEMemArea <= nce::MemArea::Cabs)
        m_view.closeProgress();
    if (g.transfers().iNCEMemArea == nce::MemArea::Memory) {
        m_view.memClose();
        f.resetRetries();
        m_flags.endBackup();
        m_link.setMemAccess(false);
    }
    endOfArea();
}

void BlockReadJob::endOfArea()
{
    // The first matching case takes m_raw: a consist load goes before any other flag, and saving
    // the backup is the fallback.
    if (g.link().bLoadNCECnst)
        consistLoad();
    else if (m_macroRetrieve)
        macroFill();
    else if (m_cabRead.refreshing())
        m_cabRead.cabRefreshStep(m_raw);
    else if (m_setup)
        m_setupRead.versionHandover(m_raw);
    else
        backupSave();
}

void BlockReadJob::consistLoad()
{
    if (f.usb())
        decode::consistsUsb(g, hexText(m_raw));
    else
        decode::consistsPowerPro(g, hexText(m_raw));
    m_view.setBusy(false);
    m_flags.endBackup();
    m_link.consistLoadEnded();
    f.linkRelease();
    m_flags.resetArea();
}

void BlockReadJob::macroFill()
{
    // The window that asked stores the macros; a read that failed never reaches it.
    const int first = m_firstMacro;
    m_view.setBusy(false);
    m_flags.endBackup();
    f.linkRelease();
    m_flags.resetArea();
    m_macroRetrieve = false;
    // The window receives 16 macros on USB and 64 on the serial station, each of that interface's
    // macro size.
    if (f.usb())
        m_view.macrosRetrieved(first, 16, nce::mem::kUsbMacroSize, hexText(m_raw));
    else
        m_view.macrosRetrieved(first, 64, nce::mem::kPowerProMacroSize, hexText(m_raw));
}

// ---- Saving the backup ----------------------------------------------------------------------------------------

void BlockReadJob::showSaveError(const QString &error)
{
    m_view.message(error, QStringLiteral("Save Error"), MessageIcon::Exclamation);
}

void BlockReadJob::backupSave()
{
    const nce::MemArea area = g.transfers().iNCEMemArea;
    const backupsave::AreaBackup file =
        backupsave::areaBackup(area, f.usb(), g.link().iSystemType, backupsave::dateText(), m_fileName);
    const std::uint32_t top = f.usb() ? nce::mem::kUsbTop : nce::mem::kPowerProTop;
    QByteArray raw;
    // Raw bytes are collected only for the Memory area, which writes them beside the text.
    m_text = backup::buildLines(file.form, f.rangeStart(), f.rangeEnd(), top, hexText(m_raw),
                                area == nce::MemArea::Memory ? &raw : nullptr);

    m_saving = true;
    m_view.setBusy(false);
    SaveRequest req;
    req.title = QStringLiteral("Save NCE Memory Backup");
    req.initialDir = m_link.setting(QStringLiteral("Main/LastBackDir"), g.sItemListDir);
    req.filter = QStringLiteral("Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = QStringLiteral("mbk");
    req.fileName = file.fileName;
    req.helpTopic = area == nce::MemArea::Memory ? HelpTopic::MemoryAccess : HelpTopic::Backups;
    const QString path = m_view.askSavePath(req);
    m_saving = false;
    // A cancelled dialog returns an empty path: nothing is written, but the interface and link are
    // still released.
    if (path.isEmpty()) {
        finishBackup();
        return;
    }
    m_link.setSetting(QStringLiteral("Main/LastBackDir"), QFileInfo(path).absolutePath());
    // The extra CR LF ends the file with a blank line; Latin-1 keeps the hex digits, colons and
    // blanks unchanged.
    const QByteArray text = (m_text + QLatin1String(backup::kCrLf)).toLatin1();
    const QString error = area == nce::MemArea::Memory
                              ? backupsave::writeWithRawBytes(path, text, backupsave::rawBytesPath(path), raw)
                              : backupsave::writeFile(path, text);
    if (!error.isEmpty())
        showSaveError(error);
    else
        m_view.message(file.savedText, QStringLiteral("NCE Backup Complete"), MessageIcon::Information);
    finishBackup();
}

void BlockReadJob::finishBackup()
{
    f.interfaceRelease();
    m_flags.endBackup();
    f.linkRelease();
    f.flagReset();
}

// ---- Combined-data backup --------------------------------------------------------------------------------

QString BlockReadJob::comboName(const QString &part) const
{
    return QStringLiteral("NCE Data Transfer - ") + backupsave::comboSystemName(g.link().iSystemType) +
           QLatin1Char(' ') + part;
}

// Clearing m_raw lets the next lines() see only this stretch. The pointer reply is 1 byte: a count
// of 0 makes it carry no data, while 9 lets it be counted and then dropped in case 1.
void BlockReadJob::comboMove(std::uint32_t a, int group, int respCount)
{
    m_raw.clear();
    m_group = group;
    f.nextTag(1);
    f.setAddr(a);
    m_respCount = respCount;
    f.expectReply(1);
    f.send(f.command({op(Op::SetMemPointer), f.addrHi(), f.addrLo()}));
}

// Groups run 0 (status), 4 (DCC Twin block), 1 (cab records), 2 (consists), 3 (macros). Each data
// reply is 4 bytes, so 8 replies make two Line16 lines, 28 make seven, 32 make eight and 64 make
// sixteen.
void BlockReadJob::comboStep(std::uint32_t a)
{
    auto lines = [&](std::uint32_t from) {
        // End 0xFFFF and top 0x10000 leave the data length as the only limit on the lines.
        m_text += backup::buildLines(BackupLineForm::Line16, from, 0xFFFF, 0x10000, hexText(m_raw));
    };
    auto firstCab = [&] {
        m_view.setProgressCaption(comboName(QStringLiteral("Cab 02")));
        comboMove(0x0220, 1);
    };
    switch (m_group) {
    case 0:
        if (m_respCount == 8) {
            lines(f.rangeStart());
            if (f.twin())
                comboMove(nce::mem::kDccTwinBlock, 4);
            else
                firstCab();
            return;
        }
        break;
    case 4:
        if (m_respCount == 28) {
            lines(nce::mem::kDccTwinBlock);
            firstCab();
            return;
        }
        break;
    case 1:
        // At the eighth reply a is the record start plus 32: for cab 2 that is 0x0240, which gives
        // lines at 0x0220 and 0x0230 and a jump to 0x0278.
        if (m_respCount == 8) {
            lines(a - 32);
            // The jump inside the record: its address reply is counted like data and then dropped.
            comboMove((a & 0xFF00u) + 0x78, 1, 9);
            return;
        }
        if (m_respCount == 9) {
            // Stepping back by one undoes the 1-byte advance usbBlockStep made for the pointer
            // reply, and clearing drops that byte.
            a -= 1;
            m_raw.clear();
        } else if (m_respCount == 29) {
            lines(a - 80);
            a += 88;
            if (a >= 0x0820) {
                m_view.setProgressCaption(comboName(QStringLiteral("Consists")));
                comboMove(nce::kUsbConsistArea, 2);
            } else {
                m_view.setProgressCaption(comboName(QStringLiteral("Cab %1").arg(a / 256, 2, 10, QLatin1Char('0'))));
                comboMove(a, 1);
            }
            return;
        }
        break;
    case 2:
        if (m_respCount == 32) {
            lines(nce::kUsbConsistArea);
            m_view.setProgressCaption(comboName(QStringLiteral("Macros")));
            comboMove(nce::kUsbMacroArea, 3);
            return;
        }
        break;
    case 3:
        if (m_respCount == 64) {
            lines(nce::kUsbMacroArea);
            comboSave();
            return;
        }
        break;
    default:
        break;
    }
    // Any other count asks for the next four bytes at a.
    f.nextTag(4);
    m_respCount += 1;
    f.expectReply(4);
    f.setAddr(a);
    const int total = f.twin() ? 1204 : 1092;
    if (m_count <= total - 2)
        m_view.setProgress(std::min(100.0, 100.0 * m_count / total));
    f.send(f.command({op(Op::ReadMemAtPointer), 4}));
}

void BlockReadJob::comboSave()
{
    m_view.closeProgress();
    m_saving = true;
    m_view.setBusy(false);
    SaveRequest req;
    req.title = QStringLiteral("Save NCE Combined Data Backup");
    req.initialDir = m_link.setting(QStringLiteral("Main/LastComboDir"), g.sItemListDir);
    req.filter = QStringLiteral("Combo Data Files (Plain Text) (*.cbk)|*.cbk|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = QStringLiteral("cbk");
    req.fileName = backupsave::comboFileName(g.link().iSystemType, backupsave::dateText());
    req.helpTopic = HelpTopic::Backups;
    const QString path = m_view.askSavePath(req);
    m_saving = false;
    if (!path.isEmpty()) {
        m_link.setSetting(QStringLiteral("Main/LastComboDir"), QFileInfo(path).absolutePath());
        m_link.setSetting(QStringLiteral("Main/LastComboFile"), path);
        // The system kind is stored with the file path as its number.
        m_link.setSetting(QStringLiteral("Main/ComboSystemID"), QString::number(nce::toInt(g.link().iSystemType)));
        const QString error = backupsave::writeFile(path, (m_text + QLatin1String(backup::kCrLf)).toLatin1());
        if (!error.isEmpty()) {
            showSaveError(error);
        } else {
            m_view.message(backupsave::comboSystemName(g.link().iSystemType) + QStringLiteral(" Data Saved to File "),
                           QStringLiteral("NCE Combined Data Backup Complete"), MessageIcon::Information);
        }
    }
    // This cleanup runs whether or not a file was written; resetting m_group and m_count makes the
    // next combined backup start at group 0 with fresh progress.
    f.interfaceRelease();
    m_flags.endBackup();
    f.linkRelease();
    f.flagReset();
    m_group = 0;
    m_count = 0;
}

// ---- Turnout states --------------------------------------------------------------------------------------

void BlockReadJob::turnoutStep()
{
    // Any reply without the tag or without 16 bytes abandons the turnout read as a whole.
    if (!f.tagOk() || f.reply().received() != 16) {
        m_view.setBusy(false);
        if (!g.transfers().bTurnOnly) {
            // The consist read that would have followed will not come: whoever waits for it must not hang.
            m_view.closeProgress();
            m_link.consistLoadEnded();
        }
        m_text.clear();
        m_flags.abandonTurnoutRead();
        f.linkRelease();
        f.flagReset();
        return;
    }
    m_raw += f.replyData(0, 16);
    // Blocks of 16 go on while the next address is within the range and below the serial memory
    // top.
    const std::uint32_t next = f.addr() + 16;
    if (next <= f.rangeEnd() && next < nce::mem::kPowerProTop) {
        f.nextTag(16);
        f.setAddr(next);
        f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
        return;
    }
    decode::fillTurnouts(g, hexText(m_raw));
    m_flags.turnoutsLoaded();
    // m_raw is emptied so that the consist read started below collects only its own bytes.
    m_raw.clear();
    m_text.clear();
    if (g.transfers().bTurnOnly) {
        m_view.setBusy(false);
        m_flags.setTurnoutsOnly(false);
        f.linkRelease();
        f.flagReset();
        return;
    }
    m_link.consistLoadBegun();
    m_link.startReadsDone();
    m_link.setNCEMenuOn(true);
    // The consist read reuses the range, and the tags restart at 0x30 as at a serial start in
    // startMemoryRead.
    f.setRange(nce::mem::kPowerProConsistLead, nce::mem::kPowerProConsistEnd);
    m_flags.beginBackupRead(nce::MemArea::Consists);
    f.startTags(0x30);
    f.setAddr(f.rangeStart());
    f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
}
