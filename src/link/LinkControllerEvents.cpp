// The link controller's handling of the server's events: each stored at once and followed up a moment later.
#include "link/LinkController.h"

#include "link/AiuLayout.h"
#include "link/CabItemRows.h"

#include "link/CabReport.h"
#include "link/CommandServer.h"
#include "link/LinkControllerText.h"
#include "core/MainMenus.h"
#include "core/MorvaneState.h"
#include "link/LinkHost.h"
#include "link/LinkScheduler.h"
#include "link/MemoryCommands.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"

#include <QFileInfo>
#include <QTime>

using namespace linktext;

namespace {

// A write is done once the station answered with its acknowledgement; any other complete answer is its refusal.
WriteOutcome writeOutcome(const nce::ReplyRecord &r)
{
    // An incomplete record counts as no reply at all.
    if (!r.complete())
        return WriteOutcome::NoReply;
    // A complete reply expecting no data bytes is an acknowledgement; otherwise only a first byte
    // equal to nce::kAck is, and any other byte is a refusal.
    return r.expected() == 0 || r.data(0) == nce::kAck ? WriteOutcome::Acknowledged : WriteOutcome::Refused;
}

} // namespace

// ---- server events ----------------------------------------------------------------------------------------

// A server event is stored at once; its follow-up runs a moment later and handles all the events stored by then.
void LinkController::storeEvent(std::deque<QString> &store, const QString &tag, const QString &m, int &token,
                                void (LinkController::*followUp)())
{
    store.push_back(m);
    trace(tag, m);
    // During shut-down the message is still stored and traced, but no follow-up is armed for it.
    if (!m_ms.link().bShutDown)
        armFollowUp(token, m_iv.eventDelay, followUp);
}

void LinkController::armFollowUp(int &token, std::chrono::milliseconds delay, void (LinkController::*followUp)())
{
    // A pending follow-up already drains the whole store, so a burst of events within the delay
    // gets a single follow-up.
    if (token)
        return;
    token = m_sched.after(delay, [this, &token, followUp] {
        // Cleared before the call, so an event stored while the follow-up runs can arm the next
        // one; every token passed here is a member, so the captured reference outlives the timer.
        token = 0;
        (this->*followUp)();
    });
}

void LinkController::onFinished(const QString &m)
{
    storeEvent(m_finishMsgs, QStringLiteral("COMLink_Finish   "), m, m_finishToken, &LinkController::finishTimer);
}

void LinkController::onError(const QString &m)
{
    storeEvent(m_errorMsgs, QStringLiteral("COMLink_Except   "), m, m_errorToken, &LinkController::errorTimer);
}

void LinkController::onNceResponse(const QString &m, quint32 id)
{
    trace(QStringLiteral("COMLink_NCEResp  "), m);
    auto r = nce::ReplyRecord::parse(m);
    // A message that does not parse is only traced: it is not stored and arms nothing.
    if (!r)
        return;
    // Noted on arrival: a loss reported meanwhile is handled before the replies are.
    m_lastAnswered = id;
    m_lastAnswerStopped = r->status() == nce::kStatusTimedOut;
    m_replies.push_back({*r, id, m});
    // Unlike the stored events, this is armed with the reply delay and regardless of shut-down;
    // respTimer itself stops at shut-down and leaves the rest queued.
    armFollowUp(m_respToken, m_iv.replyDelay, &LinkController::respTimer);
}

void LinkController::onAiuChanged(const QString &s)
{
    storeEvent(m_aiuMsgs, QStringLiteral("COMLink_AIUChng   "), s, m_aiuToken, &LinkController::aiuTimer);
}

void LinkController::onCabChanged(const QString &s)
{
    storeEvent(m_cabMsgs, QStringLiteral("COMLink_CabChng   "), s, m_cabToken, &LinkController::cabTimer);
}

void LinkController::onEmergencyStop(int state)
{
    // A cleared stop (state 0) acts at once and skips the delay; a report of an earlier state that
    // is already pending still fires later.
    if (state == 0) {
        if (m_transfers)
            m_transfers->endScanBatch(false);
        m_ms.pollGate.releaseCarried(PollGate::Carrier::EmergencyStop);
        emit emergencyStopCleared();
        return;
    }
    m_st.emStState = state;
    // Only the latest state is kept: states 5 then 7 within the delay give one report, of 7.
    if (m_emToken)
        return;
    m_emToken = m_sched.after(m_iv.eventDelay, [this] {
        m_emToken = 0;
        if (m_ms.link().bShutDown)
            return;
        const int s = m_st.emStState;
        // The ranges match emergencyStopAlert: 2 is track power off, 5 to 14 a failed stop.
        if (s == 2)
            m_ms.linkOwned().bTrackPowerOn = false;
        if (s >= 5 && s <= 14)
            m_ms.linkOwned().bEmStopFailed = true;
        emit emergencyStopReport(s);
    });
}

const QString &LinkController::powerOffNote()
{
    static const QString note = kResumeLine + kCrLf + kAfterLine;
    return note;
}

LinkController::EmergencyStopAlert LinkController::emergencyStopAlert(int state, bool usb)
{
    EmergencyStopAlert a;
    // Any state other than 15, 2 or 5 to 14 returns the default alert unchanged.
    if (state == 15) {
        a.show = EmergencyStopAlert::Show::Alert;
        a.subject = QStringLiteral("Emergency Stop Activated !");
        a.note = usb ? kCrLf + kResumeLine + kCrLf + kAfterLine
                     : kResumeLine + kCrLf + kAfterLine + kCrLf + kCrLf +
                           QStringLiteral(" Click Cut Power to remove Track Power");
    } else if (state == 2) {
        a.show = EmergencyStopAlert::Show::PowerOff;
        a.note = powerOffNote();
    } else if (state >= 5 && state <= 14) {
        a.show = EmergencyStopAlert::Show::Alert;
        // The state shows in upper-case hex, so 12 gives "Emergency Stop Failed !   C".
        a.subject = QStringLiteral("Emergency Stop Failed !   ") + QString::number(state, 16).toUpper();
        a.note = powerOffNote();
        a.cutPowerDisabled = true;
    }
    return a;
}

void LinkController::onReceived(const QString &data)
{
    QString text;
    // Four 48-character slices of the data, the last followed by "00"; data shorter than 192
    // characters gives short or empty lines.
    for (int line = 0; line < 4; ++line)
        text += data.mid(line * 48, 48) + (line < 3 ? QStringLiteral("\n") : QStringLiteral("00\n"));
    text += QStringLiteral("\n");
    text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8   %9")
                .arg(QString::number(m_ms.link().iLinkCount, 16).toUpper(), pad(m_ms.transfers().iPollCount, 2),
                     hex2(m_ms.transfers().byNextCabPage), pad(m_ms.transfers().iCabReadStep, 2),
                     pad(m_ms.transfers().iCabDataIndex, 2),
                     hex2(m_ms.transfers().CabScanPages[m_ms.transfers().iCabDataIndex & 63]),
                     hex2(m_ms.transfers().bCabScanDone ? 0xFF : 0), hex2(m_ms.transfers().bCabDataRead ? 0xFF : 0))
                .arg(m_ms.startup().iStartupGrace);
    emit usbStatusText(text);
}

void LinkController::onProgramVerify(quint8 seq, quint8 value, bool ack, quint32 id)
{
    const QString line = QStringLiteral("PV Seq %1 CVval %2 %3")
                             .arg(QString::number(seq, 16).toUpper(), QString::number(value, 16).toUpper(),
                                  ack ? QStringLiteral("OK") : QStringLiteral("Fail"));
    m_host.serverLog(line);
    trace(QStringLiteral("COMLink_PrgVfy   "), line);
    ProgramVerifyResult &r = m_st.programVerify;
    r.byPrgVfyValue = value;
    r.byReplyTag = seq;
    r.bPrgVfyAck = ack;
    // A reply fails when refused or when its tag is not the one expected: with 3 expected, an
    // acknowledged tag 4 is still a failure.
    r.bPrgVfyFail = !ack || seq != r.byExpectTag;
    // Set last: whoever sees it finds the rest already in place.
    r.bPrgVfyReply = true;
    emit programVerifyResult(seq, value, ack, id);
}

void LinkController::respTimer()
{
    while (!m_replies.empty() && !m_ms.link().bShutDown) {
        const Reply r = m_replies.front();
        m_replies.pop_front();
        // A reply goes to the tick's wait first, then to a direct command, and only when neither
        // claims it to the engines and the raw window.
        if (m_wait != Wait::None && r.id == m_waitId) {
            // The reply of the command the tick waits for; a short one is the server's time-out.
            endWait(!r.record.complete(), false, writeOutcome(r.record));
            continue;
        }
        if (const auto direct = m_direct.find(r.id); direct != m_direct.end()) {
            const quint64 serial = direct->second;
            m_direct.erase(direct);
            armDirectWatch();
            // The direct command's entry is removed and its queue serial settled with the outcome
            // of this reply.
            m_ms.queue.settle(serial, writeOutcome(r.record));
            continue;
        }
        // Everything else goes to the engines, which take the replies of their own commands by id and show the
        // rest in the raw command window; a reply that belongs to nobody is dropped there.
        if (m_transfers)
            m_transfers->onReply(r.text, r.id);
        emit rawReply(r.record, r.id);
    }
}

void LinkController::aiuTimer()
{
    while (!m_aiuMsgs.empty() && !m_ms.link().bShutDown) {
        const QString s = m_aiuMsgs.front();
        m_aiuMsgs.pop_front();
        const auto report = AiuReport::parse(s);
        AiuLayout *layout = m_host.aiuLayout();
        // A report that does not parse, or arrives with no AIU layout, is dropped.
        if (!report || !layout)
            continue;
        AiuReportEffects fx = applyAiuReport(*report, *layout);
        // Without a loaded mimic set the block and turnout changes are cleared, but the rest of
        // the effects are still emitted.
        if (!m_ms.mimic().bMimicSetLoaded) {
            fx.blocks.clear();
            fx.turnouts.clear();
        }
        emit aiuReportApplied(fx);
    }
}

void LinkController::cabTimer()
{
    while (!m_cabMsgs.empty() && !m_ms.link().bShutDown) {
        const QString s = m_cabMsgs.front();
        m_cabMsgs.pop_front();
        // Cab reports are discarded, not kept, while a user cab scan or a rescan is on.
        if (m_ms.link().bUserNCECabScan || m_ms.link().bNCECabRescan)
            continue;
        const auto report = CabReport::parse(s);
        CabItemRows *rows = m_host.cabItemRows();
        if (!report || !rows)
            continue;
        applyCabReport(*report, *rows);
        emit cabReportApplied();
    }
}
