// The command server's track power and emergency stop sequences.
#include "clsUSBComm.h"

#include "nce/Protocol.h"

using namespace std::chrono;

// Moves the track power one command toward the wanted state on each call. The on/off state flips
// only when the station acknowledges, so a command that goes unacknowledged is sent again on the
// next call. The ring is emptied after each exchange whatever the answer. False means only that
// the write failed and the link was dropped.
bool clsUSBComm::powerStep()
{
    if (m_powerWanted && !m_powerOn) {
        const Exchange e = exchangeOnLink(QByteArray(1, static_cast<char>(nce::byte(nce::Op::MainTrackOn))), 1);
        if (e == Exchange::WriteFailed) {
            // The line is gone: have the poll timer reopen it rather than leave a closed port behind.
            linkLost();
            return false;
        }
        if (acknowledged()) {
            m_powerOn = true;
            emit Error(QStringLiteral("NCE Track Power Enabled"));
        }
        emptyRing();
    } else if (!m_powerWanted && m_powerOn) {
        const Exchange e = exchangeOnLink(QByteArray(1, static_cast<char>(nce::byte(nce::Op::MainTrackOff))), 1);
        if (e == Exchange::WriteFailed) {
            linkLost();
            return false;
        }
        if (acknowledged()) {
            m_powerOn = false;
            // 0xFF is the result emergencyStopSequence leaves after a full stop. Power going off
            // is then reported as an emergency stop instead of as the plain power message.
            if (m_emStopResult == 0xFF)
                emit EmergencyStop(2);
            else
                emit Error(QStringLiteral("NCE Track Power Disabled"));
        }
        emptyRing();
    }
    return true;
}

// Stops the trains and leaves the outcome in m_emStopResult. On the serial path, 0xFA, 0xFB and
// 0xFC name the step that failed, and 0xFD means only the cab text failed. On the USB path the
// codes are 0xF7 for entering and 0xF8 for leaving the program track. 0xFF means success on either
// path.
void clsUSBComm::emergencyStopSequence()
{
    // A step counts as failed when its write fails or the station does not acknowledge.
    // `alsoThree` is passed through to acknowledged() unchanged.
    auto step = [&](const QByteArray &bytes, bool alsoThree = false) {
        if (exchangeOnLink(bytes, 1) == Exchange::WriteFailed)
            return false;
        return acknowledged(alsoThree);
    };
    // Serial sequence: main track off, on again, then the emergency stop packet, each needing an
    // acknowledgement before the next is sent.
    if (!m_nceUSBInterface) {
        if (!step(QByteArray(1, static_cast<char>(nce::byte(nce::Op::MainTrackOff))))) {
            m_emStopResult = 0xFA;
            return;
        }
        if (!step(QByteArray(1, static_cast<char>(nce::byte(nce::Op::MainTrackOn))))) {
            m_emStopResult = 0xFB;
            return;
        }
        if (!step(QByteArray(reinterpret_cast<const char *>(nce::kEmStopPacket), sizeof nce::kEmStopPacket))) {
            m_emStopResult = 0xFC;
            return;
        }
        // The stop itself has worked by this point. The cab text that follows can only lower the
        // result to 0xFD.
        m_emStopResult = 0xFF;
        QByteArray text;
        // The text frame is the command byte, one zero byte and then 8 bytes of text.
        text += static_cast<char>(nce::byte(nce::Op::CabText8));
        text += '\0';
        text += QByteArray(nce::kEmStopCabText, 8);
        if (!step(text))
            m_emStopResult = 0xFD;
        return;
    }
    // On USB, entering and leaving the program track can take long, so the read timeouts are
    // raised to 8000 ms. They are set back to the defaults after either outcome.
    LinkTimeouts slow;
    slow.readInterval = slow.readConstant = milliseconds(8000);
    if (m_port)
        m_port->setTimeouts(slow);
    if (!step(QByteArray(1, static_cast<char>(nce::byte(nce::Op::EnterProgTrack))), true)) {
        m_emStopResult = 0xF7;
    } else {
        // The pause comes between entering and leaving the program track. The result depends only
        // on whether the exit is acknowledged.
        m_env.pause(m_env.timing.usbEmStopPause());
        m_emStopResult = step(QByteArray(1, static_cast<char>(nce::byte(nce::Op::ExitProgTrack)))) ? 0xFF : 0xF8;
    }
    if (m_port)
        m_port->setTimeouts(LinkTimeouts{});
}
