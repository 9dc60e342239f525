// The command server's object: owns one serial link to an NCE command station, finds and identifies the
// station, sends the command strings its client queues, switches track power and runs the emergency stop,
// polls cabs and AIUs while idle, and reports everything by signals. Every call only stores a value or posts
// a request; the work runs on the object's poll timer.
#pragma once

#include "CommandRing.h"
#include "nce/MemoryMap.h"
#include "nce/ReplyRecord.h"
#include "SerialLink.h"
#include "ServerTiming.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class clsUSBComm : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTableSize = 64;

    // What the object needs of its surroundings; tests put a simulated station and a no-wait pause here.
    struct Environment {
        ServerTiming timing;
        std::function<std::unique_ptr<SerialLink>()> makeLink;
        // The device paths a search tries; by default the system's ports and Start/ExtraPorts.
        std::function<QStringList()> listPorts;
        // A wait that lets the event loop run (client calls are served meanwhile).
        std::function<void(std::chrono::milliseconds)> pause;
    };

    explicit clsUSBComm(Environment environment, QObject *parent = nullptr);
    ~clsUSBComm() override;

    // Plain properties.
    qint16 nextCab() const { return m_detectedCabs[m_nextCab]; }
    qint16 nextAIU() const { return m_detectedAIUs[m_nextAIU]; }
    bool operateState() const { return m_operateState; }
    void setOperateState(bool v) { m_operateState = v; }
    qint16 systemTypeID() const { return m_systemTypeID; }
    void setSystemTypeID(qint16 v);
    qint16 numberCabs() const { return m_numberCabs; }
    void setNumberCabs(qint16 v);
    qint16 numberAIUs() const { return m_numberAIUs; }
    void setNumberAIUs(qint16 v);
    qint16 forceAIUReport() const { return m_forceAIUReport; }
    void setForceAIUReport(qint16 v) { m_forceAIUReport = std::max<qint16>(v, 0); }
    qint16 nceUSBAddress() const { return m_nceUSBAddress; }
    void setNceUSBAddress(qint16 v) { m_nceUSBAddress = v; }
    bool nceUSBInterface() const { return m_nceUSBInterface; }
    void setNceUSBInterface(bool v) { m_nceUSBInterface = v; }
    bool nceMemAccess() const { return m_nceMemAccess; }
    void setNceMemAccess(bool v) { m_nceMemAccess = v; }
    bool cabAIUPollActive() const { return m_cabAIUPollActive; }
    void setCabAIUPollActive(bool v) { m_cabAIUPollActive = v; }
    bool progVrfyMode() const { return m_progVrfyMode; }
    void setProgVrfyMode(bool v) { m_progVrfyMode = v; }
    QString rxData() const { return m_rxData; }
    void setRxData(const QString &v) { m_rxData = v; }
    QString txData() const { return m_txData; }
    void setTxData(const QString &v) { m_txData = v; }

    // Indexed properties; nullopt / false when the index lies outside 0..63.
    std::optional<QString> statusCab(int index) const;
    bool setStatusCab(int index, const QString &v);
    std::optional<quint8> detectedCab(int index) const;
    bool setDetectedCab(int index, quint8 v);
    std::optional<qint16> statusAIU(int index) const;
    bool setStatusAIU(int index, qint16 v);
    std::optional<quint8> detectedAIU(int index) const;
    bool setDetectedAIU(int index, quint8 v);

    // The command string: writing queues it; reading gives the last string accepted.
    QByteArray nceCommand() const { return m_ring.lastCommand(); }
    void setNceCommand(const QByteArray &command) { queueCommand(command); }
    // Queues a command string and returns the id its reply will carry; 0 when it was refused: the ring is full,
    // or no station takes commands now.
    quint32 queueCommand(const QByteArray &command);
    // Whether a command handed over now may be queued: a link is open, its station answers, and no loss has been
    // reported since it was last reported active. A command taken while the station is lost would wait in the
    // ring and go out whenever it answered again, long after its sender had given it up.
    bool takesCommands() const { return m_linkOpen && m_responding && !m_lossReported; }

    qint16 connectPort(qint16 port);
    qint16 disconnectLink();
    void stopAllEvents();
    void setEmStop();
    void clearEmStop();
    void ackOLoad() {}
    void trackPower(bool enable) { m_powerWanted = enable; }

    // One tick of the poll timer; public so that tests can step the state machines without a clock.
    void pollTimerTick();
    // The interval the poll timer was last armed with; nullopt while it is stopped.
    std::optional<std::chrono::milliseconds> armedInterval() const;
    bool linkOpen() const { return m_linkOpen; }
    bool responding() const { return m_responding; }
    int ringWaiting() const { return m_ring.waiting(); }

signals:
    void Finished(const QString &message);
    void Received(const QString &data);
    void EmergencyStop(qint16 state);
    void TrackOverload();
    void NoCommands();
    void Error(const QString &message);
    void NCEResponse(const QString &message, quint32 id);
    void ProgramVerify(quint8 seqNo, quint8 value, bool ack, quint32 id);
    void AIUChanged(const QString &status);
    void CabChanged(const QString &status);

private:
    // The system kind as SystemTypeID carries it.
    static constexpr qint16 kindId(nce::SystemKind kind) { return static_cast<qint16>(kind); }

    static constexpr int kIdleStart = 160;
    static constexpr qint16 kAiuUnread = 32767;
    // A silent station is probed on every twentieth service tick (about once a second) while the link waits
    // for it to answer again.
    static constexpr int kSilentProbeTicks = 20;
    // A station that stops answering while the layout is idle (a cable pulled out) is noticed by the polls, or,
    // with nothing to poll, by a NOP after a second without any exchange: this many exchanges in a row with no
    // byte back, over at least this many service ticks (about two seconds), mark it as no longer responding.
    static constexpr int kKeepAliveTicks = 20;
    static constexpr int kLostAfterUnanswered = 3;
    static constexpr int kLostAfterTicks = 40;

    struct FoundSystem {
        QString handle, path, rate, usb, type, sysId, cfg, soft;
        bool opened = false; // opened since the search that found it
        bool filled() const { return !path.isEmpty(); }
        // What the station told of itself is the same (the port and its rate aside).
        bool sameSystem(const FoundSystem &o) const
        {
            return usb == o.usb && type == o.type && sysId == o.sysId && cfg == o.cfg && soft == o.soft;
        }
    };
    enum class Exchange { WriteFailed, Incomplete, Complete };

    void ensureTimer(std::chrono::milliseconds first);
    void arm(std::chrono::milliseconds interval);
    void resetPollState();
    // After each exchange of the open link: counts the ones that got no answer, and marks a station that keeps
    // silent as no longer responding.
    void noteAnswer();
    // The idle link's NOP when nothing else was sent for a while.
    void keepAlive();
    // An interface of software 6.3 gets the periodic link check, which also finds a silent station (and a
    // changed baud rate): it needs neither the NOP nor the count of unanswered exchanges.
    bool hasLinkCheck() const { return m_nceSoft.startsWith(QLatin1String("6.3")); }
    void closePort();

    // Start-up, search and identification.
    void startLink();
    int scanForSystems();
    bool setUpPort(SerialLink &link);
    void matchBaudRate(SerialLink &link);
    bool probe(SerialLink &link);
    int identifySystem(SerialLink &link, bool readName);
    // The entry for the system just identified on `link`, and the text that reports entry `entry` to the client,
    // ended by the set-up trace `trace`.
    FoundSystem identifiedEntry(const SerialLink &link, const QString &path) const;
    QString foundText(int entry, const QString &trace) const;
    // Opens entry `k` of the last search. A station that was opened on that entry before may since have been
    // replaced by another on the same line: it is identified as the search identifies, and not opened when that
    // fails.
    bool openSelectedSystem(int k);
    // Identifies the station on the open link as the search does; an entry `k` that no longer describes it is
    // replaced and reported to the client again (a "System Connect Success" text) before anything else is said
    // of the connection. False when it cannot be identified.
    bool identifyEntryAgain(int k, const QString &trace);
    // A silent station that answers again on the open link is identified before it is reported active; when it is
    // another station, the link serves it as it would after a new open.
    bool answeringStationIdentified();
    void saveConnectionKinds(const FoundSystem &entry);
    QString settingsText(const QString &key) const;
    void saveSetting(const QString &key, const QString &value);

    // Service tick and the exchanges on the wire.
    void serviceLink();
    bool writeComm(SerialLink &link);
    void readComm(SerialLink &link);
    Exchange exchange(SerialLink &link, const QByteArray &bytes, int replyLength);
    Exchange exchangeOnLink(const QByteArray &bytes, int replyLength);
    bool acknowledged(bool alsoThree = false) const;
    void linkLost();
    void emptyRing() { m_ring.empty(); }
    void reportRingReply();

    // Emergency stop, track power, idle work.
    bool powerStep();
    void emergencyStopSequence();
    void checkConnect();
    void pollAIUSerial();
    void pollAIUUSB();
    void pollCab();
    bool pollExchange(const QByteArray &bytes, int replyLength, bool raiseReceived);
    void reportAIU(int address, quint16 word);

    Environment m_env;
    QTimer m_pollTimer;
    bool m_timerCreated = false;
    std::optional<std::chrono::milliseconds> m_armed;

    // Client-visible state.
    bool m_operateState = false;
    qint16 m_systemTypeID = 0;
    bool m_systemTypeValid = false;
    std::array<quint8, kTableSize> m_detectedCabs{};
    std::array<QString, kTableSize> m_statusCab{};
    qint16 m_numberCabs = 0;
    qint16 m_nextCab = 0;
    std::array<quint8, kTableSize> m_detectedAIUs{};
    std::array<qint16, kTableSize> m_statusAIU{};
    qint16 m_numberAIUs = 0;
    qint16 m_nextAIU = 0;
    qint16 m_forceAIUReport = 0;
    qint16 m_nceUSBAddress = 0;
    bool m_nceUSBInterface = false;
    bool m_nceMemAccess = false;
    bool m_cabAIUPollActive = false;
    bool m_progVrfyMode = false;
    QString m_rxData;
    QString m_txData;

    // Requests.
    bool m_stopAllRequest = false;
    bool m_disconnectRequest = false;
    bool m_connectRequest = false;
    qint16 m_connectPort = 0;
    int m_waitCount = 0;
    bool m_reconnect = false;
    bool m_emStopRequested = false;
    bool m_emStopInForce = false;
    bool m_emStopClearRequested = false;
    bool m_powerWanted = false;
    bool m_powerOn = false;
    quint8 m_emStopResult = 0;

    // The link.
    std::unique_ptr<SerialLink> m_port;
    bool m_scanRequest = false;
    bool m_openRequest = false;
    bool m_systemsFound = false;
    bool m_linkOpen = false;
    bool m_responding = false;
    bool m_inactiveSent = false;
    bool m_lossReported = false; // the client was told the station is lost and not yet that it is back
    bool m_replyComplete = false;
    int m_silentTicks = 0;
    int m_quietTicks = 0;       // idle ticks since the last exchange with the station
    int m_unanswered = 0;       // exchanges in a row that got no byte back
    int m_ticksSinceAnswer = 0; // service ticks since the station last answered
    std::array<FoundSystem, 5> m_found{};
    std::vector<std::unique_ptr<SerialLink>> m_scanPorts;
    QString m_setupTrace;
    QString m_nceType;
    qint16 m_nceCfig = 0;
    QString m_nceSoft;
    qint32 m_baudRate = 0;
    QString m_commErrText;
    int m_idleCount = 160;
    quint8 m_cmdTag = 0;
    quint32 m_cmdId = 0;
    quint32 m_nextId = 1;
    QByteArray m_txBuffer;
    nce::ReplyRecord m_rxRecord;
    nce::ReplyRecord m_lastReply;
    QString m_nceResponse;
    CommandRing m_ring;
};
