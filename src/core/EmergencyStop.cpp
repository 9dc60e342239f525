#include "core/EmergencyStop.h"

#include "core/LinkControl.h"
#include "core/LocoPanelControl.h"
#include "core/MorvaneState.h"
#include "core/ServerControl.h"
#include "core/UserAlert.h"
#include "core/WindowRegistry.h"
#include "platform/BoundedWait.h"
#include "platform/MessageService.h"
#include "nce/CommandString.h"
#include "nce/Protocol.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

EmergencyStop::EmergencyStop(MorvaneState &state, WindowRegistry &windows, MessageService &messages,
                             ServerControl &server, LinkControl &link, UserAlert &alert,
                             std::function<QString(int)> cabLoco0)
    : m_state(state), m_windows(windows), m_messages(messages), m_server(server), m_link(link), m_alert(alert),
      m_cabLoco0(std::move(cabLoco0))
{
}

QByteArray EmergencyStop::stopCommand(quint8 addrHi, quint8 addrLo)
{
    return nce::commandString(nce::kOneByteReplyTag0, {std::uint8_t(nce::Op::LocoControl), addrHi, addrLo,
                                                       std::uint8_t(nce::LocoOp::EmStopForward), 0x00});
}

bool EmergencyStop::locoAddress(const QString &loco0, quint8 &hi, quint8 &lo)
{
    if (loco0.size() < 6)
        return false;
    bool okHi = false, okLo = false;
    const uint h = loco0.mid(2, 2).toUInt(&okHi, 16);
    const uint l = loco0.mid(4, 2).toUInt(&okLo, 16);
    if (!okHi || !okLo)
        return false;
    hi = static_cast<quint8>(h);
    lo = static_cast<quint8>(l);
    return true;
}

int EmergencyStop::queueStopRound()
{
    int queued = 0;
    const auto queueCab = [&](int cab) {
        quint8 hi = 0, lo = 0;
        if (m_cabLoco0 && locoAddress(m_cabLoco0(cab), hi, lo) &&
            m_state.queue.QueueEmStopCommand(stopCommand(hi, lo)).queued)
            ++queued;
    };
    for (int i = 0; i < m_state.transfers().iNumDetCabs && i < 64; ++i) {
        const int cab = m_state.transfers().DetCabList[static_cast<size_t>(i)];
        if (cab == 1)
            queueCab(0);
        queueCab(cab);
    }
    for (LocoPanelControl *panel : m_windows.withPrefixAs<LocoPanelControl>(QStringLiteral("OperateLoco"))) {
        if (m_state.queue.QueueEmStopCommand(stopCommand(panel->byAddrHi(), panel->byAddrLo())).queued)
            ++queued;
    }
    return queued;
}

void EmergencyStop::InitiateEmStop()
{
    // The panels on screen stop first, before anything can keep the user waiting.
    if (!m_state.link().bEmStopActive) {
        for (LocoPanelControl *panel : m_windows.withPrefixAs<LocoPanelControl>(QStringLiteral("OperateLoco")))
            panel->ExternalEmStop();
    }

    if (!m_state.link().bConnected) {
        m_messages.MsgBoxCentre(QStringLiteral("NCE Command Station is Not Connected !   ") + kCrLf + kCrLf +
                                    QStringLiteral("Emergency Stop cannot be initiated       ") + kCrLf +
                                    QStringLiteral("from Morvane  >>  Remove Track Power !   "),
                                Msg::OKOnly | Msg::Critical, QStringLiteral("No Connection to Track"));
    }

    if (m_state.link().bEmStopActive)
        return;
    m_link.emergencyStopStarted();
    m_server.setEmergencyStopActive(true);
    const auto shuttingDown = [this] { return m_state.link().bShutDown; };
    const bool smartBooster = m_state.link().sSystemName.left(13) == QLatin1String("Smart Booster");

    // A memory transfer can hold the link for many seconds: the server's own stop goes out at once, ahead of it,
    // instead of after the transfer has let go.
    bool serverStopped = false;
    if (!smartBooster && m_server.NCEMemAccess()) {
        m_server.SetEmStop();
        serverStopped = true;
    }

    if (BoundedWait::until([this] { return !m_server.NCEMemAccess(); }, m_limits.memoryAccess, shuttingDown, m_clock) ==
        BoundedWait::Outcome::TimedOut)
        m_state.log.write(QStringLiteral("InitiateEmStop MemAccess Wait Timed Out"));

    if (m_state.link().bNCEUSB) {
        m_alert.ShowUserAlert(QStringLiteral("Emergency Stop"), UserAlert::Stop,
                              QStringLiteral("Emergency Stop Activated !"),
                              kCrLf + QStringLiteral("Wait for Emergency Stop Commands  ") + kCrLf +
                                  QStringLiteral(" to be output and acted upon "));
        m_alert.setResumeVisible(false);
        m_server.setNumberAIUs(0);
        m_server.setNumberCabs(0);
        m_state.queue.DropWaiting();
        int queued = 0;
        for (int round = 0; round < 2; ++round)
            queued += queueStopRound();
        const auto limit = m_limits.perCommand * (queued + 1);
        const auto outcome =
            BoundedWait::until([this] { return m_state.queue.bQueueEmpty(); }, limit,
                               [this] { return m_state.link().bShutDown || !m_state.link().bConnected; }, m_clock);
        if (outcome != BoundedWait::Outcome::Done)
            m_state.log.write(QStringLiteral("InitiateEmStop Stop Commands Not All Sent"));
    }

    if (!smartBooster) {
        if (!serverStopped)
            m_server.SetEmStop();
    } else {
        m_alert.setResumeVisible(true);
        m_alert.ShowUserAlert(QStringLiteral("Emergency Stop"), UserAlert::Stop,
                              QStringLiteral("Emergency Stop Activated !"),
                              kCrLf + QStringLiteral("Click Resume to restart operations") + kCrLf +
                                  QStringLiteral(" - AFTER cause of problem is resolved"));
    }

    // Take the link from the automatic scans; the link tick grants it on its next full cycle. The scans stay
    // off, granted or not, until the station reports the stop cleared. Resume is on screen during this wait:
    // a stop the user has already resumed (or that a lost connection ended) takes nothing, since whoever gives
    // the hold back has already been.
    const auto stopOver = [this] { return m_state.link().bShutDown || !m_state.link().bEmStopActive; };
    PollGate::Hold hold = m_state.pollGate.waitForGrant(m_limits.grant, stopOver, m_clock);
    if (!m_state.link().bEmStopActive)
        return;
    if (!hold) {
        hold = m_state.pollGate.hold();
        m_state.log.write(QStringLiteral("InitiateEmStop Link Grant Timed Out"));
    }
    // The server reports the end of its own stop; a stop it was not asked for ends with Resume alone.
    m_state.pollGate.handTo(smartBooster ? PollGate::Carrier::StopUntilResume : PollGate::Carrier::EmergencyStop,
                            std::move(hold));
}
