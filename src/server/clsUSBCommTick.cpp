// The command server's service tick: one queued command string sent and its reply reported, and the idle
// scheduler that checks the link and runs the polls when nothing is queued.
#include "clsUSBComm.h"

#include "nce/CommandString.h"
#include "nce/Protocol.h"

using namespace std::chrono;

// Runs one tick of the link. In order, it ages the answer counter, then reports a change in
// whether the station responds. While the station is silent it only probes it. Otherwise it runs
// the power step and any emergency stop. Then either the idle scheduler runs, or exactly one
// queued command is sent and its reply reported.
void clsUSBComm::serviceLink()
{
    // The counter stops at kLostAfterTicks, so it cannot overflow. noteAnswer only compares it
    // with that limit.
    if (m_ticksSinceAnswer < kLostAfterTicks)
        ++m_ticksSinceAnswer;
    const QString kind = m_nceUSBInterface ? QStringLiteral("NCE PowerCab") : QStringLiteral("NCE PowerPro");
    // m_inactiveSent records that "Disconnected" has been reported. This makes each change of
    // m_responding reported exactly once, whichever way it goes.
    if (m_inactiveSent && m_responding) {
        emit Finished(kind + QStringLiteral(" Active"));
        m_inactiveSent = false;
        m_lossReported = false;
    } else if (!m_inactiveSent && !m_responding) {
        emit Error(kind + QStringLiteral(" Disconnected"));
        m_inactiveSent = true;
        m_lossReported = true;
        m_silentTicks = 0;
        // The client counts every command still waiting as lost: none may reach the station once it answers again.
        emptyRing();
    }
    // While the station is silent, the tick does nothing but this probe: no power step, no ring,
    // no polls.
    if (m_inactiveSent || !m_responding) {
        // A station that went silent is probed now and then, so that the link reports it active again
        // when it answers instead of staying mute until the client starts a new link.
        if (++m_silentTicks >= kSilentProbeTicks) {
            m_silentTicks = 0;
            // A command sent in programming mode may have left 4000, 8000 or 24000 ms timeouts on
            // the port. The probe runs on the default ones.
            LinkTimeouts normal;
            if (!(m_port->timeouts() == normal))
                m_port->setTimeouts(normal);
            const Exchange e = exchangeOnLink(QByteArray(1, static_cast<char>(nce::byte(nce::Op::Nop))), 1);
            if (e == Exchange::WriteFailed) {
                linkLost();
                return;
            }
            if (acknowledged()) {
                // Not reported active before it has said what it is: it may be another station by now.
                const bool identified = answeringStationIdentified();
                if (!m_linkOpen) {
                    linkLost();
                    return;
                }
                // An acknowledging station counts as responding only once it is identified.
                // Otherwise it stays silent and is probed again after another kSilentProbeTicks
                // ticks.
                m_responding = identified;
            }
        }
        return;
    }

    // A false result ends the tick before the emergency-stop handling and the ring.
    if (!powerStep())
        return;

    if (m_emStopRequested) {
        m_emStopRequested = false;
        m_emStopClearRequested = false;
        emergencyStopSequence();
        m_emStopInForce = true;
        // Only the low four bits of the result are reported; a result of 0x23 is emitted as 3.
        emit EmergencyStop(static_cast<qint16>(m_emStopResult & 0x0F));
        // Commands queued before the stop are dropped, so none is sent once the stop is cleared.
        emptyRing();
        if (!m_linkOpen) {
            linkLost();
            return;
        }
    }
    // A clear request while no stop is in force stays pending; a later stop request discards it.
    if (m_emStopInForce && m_emStopClearRequested) {
        m_emStopClearRequested = m_emStopRequested = m_emStopInForce = false;
        m_emStopResult = 0;
        emit EmergencyStop(0);
    }

    // With nothing queued, the idle scheduler runs. It is skipped during an emergency stop,
    // programming mode or memory access.
    if (!m_ring.pending()) {
        if (!m_emStopInForce && !m_progVrfyMode && !m_nceMemAccess)
            checkConnect();
        return;
    }
    // During a stop, queued commands stay in the ring and are not taken.
    if (m_emStopInForce)
        return;

    // pending() was just checked, so take() yields an entry here.
    const auto entry = m_ring.take();
    const int count = entry->count();
    m_rxRecord.setSent(static_cast<quint8>(count));
    m_cmdTag = nce::descriptorTag(entry->descriptor());
    m_cmdId = entry->id;
    const quint8 op = entry->opcode();

    // In programming mode, reads default to 4000 ms. Paged and register reads whose tag has bit
    // 0x80 set wait 24000 ms. On the PowerCab interface, entering or leaving the programming track
    // waits 8000 ms.
    LinkTimeouts t; // all 100 ms
    if (m_progVrfyMode) {
        t.readInterval = t.readConstant = milliseconds(4000);
        if ((op == nce::byte(nce::Op::PagedRead) || op == nce::byte(nce::Op::RegisterRead)) && (m_cmdTag & 0x80))
            t.readInterval = t.readConstant = milliseconds(24000);
        if (m_nceUSBInterface && (op == nce::byte(nce::Op::EnterProgTrack) || op == nce::byte(nce::Op::ExitProgTrack)))
            t.readInterval = t.readConstant = milliseconds(8000);
    }
    m_port->setTimeouts(t);
    m_rxRecord.setExpected(static_cast<quint8>(nce::descriptorReplyLength(entry->descriptor())));
    // The command bytes start at offset 2 of the entry, and count of them are sent.
    m_txBuffer = QByteArray(reinterpret_cast<const char *>(entry->bytes.data()) + 2, count);
    // Restarting the idle count delays the next idle poll by a full cycle after every command.
    m_idleCount = kIdleStart;

    // If the write fails, the link is dropped and no reply is reported for this command.
    if (!writeComm(*m_port)) {
        linkLost();
        return;
    }
    readComm(*m_port);
    noteAnswer();
    emit Received(m_rxData);
    reportRingReply();
}

// Any received byte resets both counters. A silent answer counts towards loss. The station is
// marked lost only after kLostAfterUnanswered silent answers in a row and kLostAfterTicks ticks
// without an answer, and only without a link check, which handles loss in checkConnect.
void clsUSBComm::noteAnswer()
{
    // Every exchange resets the quiet count, answered or not. So a keep-alive goes out only after
    // kKeepAliveTicks ticks with no exchange at all.
    m_quietTicks = 0;
    if (m_rxRecord.received() > 0) {
        m_unanswered = 0;
        m_ticksSinceAnswer = 0;
        return;
    }
    if (++m_unanswered >= kLostAfterUnanswered && m_ticksSinceAnswer >= kLostAfterTicks && m_responding &&
        !hasLinkCheck()) {
        // The next tick reports the station disconnected, as after a command's time-out.
        m_responding = false;
        m_unanswered = 0;
    }
}

void clsUSBComm::keepAlive()
{
    // Only a failed write ends the link here; a missing answer is counted by noteAnswer.
    const Exchange e = exchangeOnLink(QByteArray(1, static_cast<char>(nce::byte(nce::Op::Nop))), 1);
    if (e == Exchange::WriteFailed) {
        linkLost();
        return;
    }
    noteAnswer();
}

void clsUSBComm::reportRingReply()
{
    const quint8 s = m_lastReply.status();
    const quint8 tag = m_lastReply.tag();
    // The low four bits pick the reply kind. The full-byte comparisons send kStatusComplete and
    // kStatusTimedOut to their own branches. Outside programming mode and memory access, tagged
    // replies emit nothing.
    if ((s & 0x0F) == nce::kStatusTaggedComplete && s != nce::kStatusComplete) {
        m_responding = true;
        if (m_progVrfyMode) {
            quint8 value = 0;
            bool ack = false;
            // Below 0x80 the first data byte is the acknowledgement. Otherwise the first byte is
            // the value and the second the acknowledgement; with no acknowledgement the value
            // stays 0.
            if (s < 0x80) {
                ack = m_lastReply.data(0) == nce::kAck;
            } else if (m_lastReply.data(1) == nce::kAck) {
                value = m_lastReply.data(0);
                ack = true;
            }
            emit ProgramVerify(tag, value, ack, m_cmdId);
            emit NCEResponse(m_nceResponse, m_cmdId);
        } else if (m_nceMemAccess) {
            emit NCEResponse(m_nceResponse, m_cmdId);
        }
    } else if ((s & 0x0F) == nce::kStatusTaggedShort && s != nce::kStatusTimedOut) {
        m_responding = true;
        if (m_progVrfyMode) {
            emit ProgramVerify(tag, 0, false, m_cmdId);
            emit NCEResponse(m_nceResponse, m_cmdId);
        } else if (m_nceMemAccess) {
            // For memory access, the first character of a short reply is replaced with '0'.
            emit NCEResponse(QLatin1Char('0') + m_nceResponse.mid(1), m_cmdId);
        }
    } else if (s == nce::kStatusComplete) {
        m_responding = true;
        emit NCEResponse(m_nceResponse, m_cmdId);
    } else {
        // A time-out marks the station silent, so the next tick reports it disconnected and
        // empties the ring.
        m_responding = false;
        emit Error(QStringLiteral("NCE PowerPro Timed Out") + m_commErrText);
        emit NCEResponse(m_nceResponse, m_cmdId);
    }
}

void clsUSBComm::checkConnect()
{
    // The idle count runs down from kIdleStart to 0. On a PowerPro, every fourth value polls:
    // multiples of 8 poll the serial AIUs, the rest poll a cab. Other systems poll only on
    // multiples of 8, and only with a valid system type: multiples of 16 poll the USB AIUs, the
    // rest a cab. Example: at c=24 a PowerPro polls AIUs and others poll a cab; at c=12 only a
    // PowerPro polls a cab.
    const int c = m_idleCount;
    if (c % 4 == 0 && m_responding && !m_nceMemAccess) {
        m_cabAIUPollActive = true;
        if (m_systemTypeID == kindId(nce::SystemKind::PowerPro)) {
            if (c % 8 == 0)
                pollAIUSerial();
            else
                pollCab();
        } else if (c % 8 == 0 && m_systemTypeValid) {
            if (c % 16 == 0)
                pollAIUUSB();
            else
                pollCab();
        }
        m_cabAIUPollActive = false;
        if (!m_linkOpen)
            return;
    }
    // Keep-alives only run where no link check exists; otherwise the Nop below, sent when the
    // count reaches 0, does the same job.
    if (m_responding && !m_nceMemAccess && !hasLinkCheck() && ++m_quietTicks >= kKeepAliveTicks) {
        keepAlive();
        if (!m_linkOpen)
            return;
    }
    if (c != 0) {
        m_idleCount = c - 1;
        return;
    }
    m_idleCount = kIdleStart;
    if (!hasLinkCheck() || m_nceMemAccess || !m_responding)
        return;

    // The line is reset to the stored rate before the Nop, so that matchBaudRate is tried only
    // when that rate gets no answer.
    m_port->setLine(m_baudRate);
    const Exchange e = exchangeOnLink(QByteArray(1, static_cast<char>(nce::byte(nce::Op::Nop))), 1);
    if (e == Exchange::WriteFailed) {
        linkLost();
        return;
    }
    emit Received(m_rxData);
    if (!acknowledged()) {
        matchBaudRate(*m_port);
        if (!m_responding) {
            // No rate answers: close the link and have the poll timer reopen it, instead of leaving a port
            // that is closed or at a rate nobody answers behind an open link.
            emit Error(QStringLiteral("%1 Disconnected")
                           .arg(m_nceUSBInterface ? QStringLiteral("NCE PowerCab") : QStringLiteral("NCE PowerPro")));
            m_inactiveSent = true;
            m_lossReported = true;
            m_reconnect = true;
            m_linkOpen = false;
            closePort();
        }
        return;
    }
    m_responding = true;
    identifySystem(*m_port, false);
    if (!m_linkOpen) {
        linkLost();
        return;
    }
    if (m_nceUSBInterface)
        saveSetting(QStringLiteral("NCECfig"), QString::number(m_nceCfig));
    saveSetting(QStringLiteral("NCESoft"), m_nceSoft);
    bool ok = false;
    const qint32 stored = settingsText(QStringLiteral("Rate")).toInt(&ok);
    // The rate is saved, and reported, only when the stored text is missing, unparsable or
    // different.
    if (!ok || stored != m_baudRate) {
        saveSetting(QStringLiteral("Rate"), QString::number(m_baudRate));
        emit Finished(QStringLiteral("CheckConnect - New Baud Rate"));
    }
}
