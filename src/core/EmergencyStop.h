// The emergency stop of the operator's program: stops every locomotive at once. The panels on screen are stopped
// first; then, on the NCE USB interface, a loco stop command is queued for every loco a hand-held cab or a panel
// runs; the server is asked for its system-wide stop; and the link is taken from the automatic scans until the
// user resumes. Every wait is bounded, and a wait that runs out gives back what it took and says so in the log.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

class LinkControl;
class ManualClock;
class MessageService;
class MorvaneState;
class ServerControl;
class UserAlert;
class WindowRegistry;

class EmergencyStop
{
public:
    struct Limits {
        std::chrono::milliseconds memoryAccess{5000}; // a memory transfer in flight is let finish
        std::chrono::milliseconds perCommand{4500};   // a queued stop command is sent and answered
        std::chrono::milliseconds grant{10000};       // the link tick grants the link on a full cycle
    };

    // `cabLoco0` answers the first recall entry (hexadecimal text) of a cab's record, by cab address.
    EmergencyStop(MorvaneState &state, WindowRegistry &windows, MessageService &messages, ServerControl &server,
                  LinkControl &link, UserAlert &alert, std::function<QString(int cab)> cabLoco0);

    void InitiateEmStop();

    void setLimits(const Limits &limits) { m_limits = limits; }
    void setClock(ManualClock *clock) { m_clock = clock; }

    // The seven-byte command string that stops one locomotive.
    static QByteArray stopCommand(quint8 addrHi, quint8 addrLo);
    // The address bytes of the loco in a cab's first recall entry (characters 3-4 and 5-6).
    static bool locoAddress(const QString &loco0, quint8 &hi, quint8 &lo);

private:
    int queueStopRound();

    MorvaneState &m_state;
    WindowRegistry &m_windows;
    MessageService &m_messages;
    ServerControl &m_server;
    LinkControl &m_link;
    UserAlert &m_alert;
    std::function<QString(int)> m_cabLoco0;
    Limits m_limits;
    ManualClock *m_clock = nullptr;
};
