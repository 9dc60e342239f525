/*
 * Runs the command server's state machines on a single-shot poll timer. Client calls such as
 * connectPort, disconnectLink, stopAllEvents and the emergency-stop setters only set request
 * flags, and each pollTimerTick serves the first pending request in a fixed order. A connect goes
 * through startLink, which either searches every port or opens a chosen entry of the last search
 * and then arms the service tick. While the link is open, each tick calls serviceLink and rearms.
 * Every exchange with the station runs writeComm then readComm, which fill the shared reply record
 * m_rxRecord and its hex texts.
 */
#include "clsUSBComm.h"

#include "nce/CommandString.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "PortDiscovery.h"

#include <QEventLoop>
#include <QSettings>

using namespace std::chrono;

namespace {

// Each byte becomes a space and its hex digits without a leading zero, so 0x0A shows as " A".
QString hexNoPad(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes)
        text += QStringLiteral(" %1").arg(static_cast<quint8>(c), 0, 16).toUpper();
    return text;
}

// The indexed properties share one bounds check: an index outside the table reads as nothing and writes nowhere.
template <typename T, std::size_t N>
std::optional<T> tableEntry(const std::array<T, N> &table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return std::nullopt;
    return table[static_cast<std::size_t>(index)];
}

template <typename T, std::size_t N>
bool setTableEntry(std::array<T, N> &table, int index, const T &value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return false;
    table[static_cast<std::size_t>(index)] = value;
    return true;
}

} // namespace

clsUSBComm::clsUSBComm(Environment environment, QObject *parent) : QObject(parent), m_env(std::move(environment))
{
    // Single-shot: every branch of a tick rearms through arm itself, so a tick that returns
    // without arming leaves the object stopped.
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &clsUSBComm::pollTimerTick);
    if (!m_env.pause) {
        // The default pause runs a nested event loop that a one-shot timer quits after `ms`.
        m_env.pause = [](milliseconds ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
    }
    if (!m_env.listPorts) {
        // The default lister reads Start/ExtraPorts from the application settings on every call.
        m_env.listPorts = [] {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Morvane"));
            // Tests set MORVANE_SERVER_SYSTEM_PORTS=0 so that only their simulators are probed.
            const bool systemPorts = qEnvironmentVariable("MORVANE_SERVER_SYSTEM_PORTS") != QLatin1String("0");
            return PortDiscovery::ports(settings.value(QStringLiteral("Start/ExtraPorts")).toString(), systemPorts);
        };
    }
    // AIU states start as unread (kAiuUnread), not 0.
    m_statusAIU.fill(kAiuUnread);
}

clsUSBComm::~clsUSBComm()
{
    m_pollTimer.stop();
    closePort();
}

// ---- Properties -------------------------------------------------------------------------------------------

void clsUSBComm::setSystemTypeID(qint16 v)
{
    // The value is stored as given; only 1..7 count as valid.
    m_systemTypeID = v;
    m_systemTypeValid = v >= 1 && v <= 7;
}

void clsUSBComm::setNumberCabs(qint16 v)
{
    // Clamped to 0..64, and the round of cabs restarts at the first entry.
    m_numberCabs = std::clamp<qint16>(v, 0, kTableSize);
    m_nextCab = 0;
}

void clsUSBComm::setNumberAIUs(qint16 v)
{
    m_numberAIUs = std::clamp<qint16>(v, 0, kTableSize);
    m_nextAIU = 0;
}

std::optional<QString> clsUSBComm::statusCab(int index) const { return tableEntry(m_statusCab, index); }

bool clsUSBComm::setStatusCab(int index, const QString &v) { return setTableEntry(m_statusCab, index, v); }

std::optional<quint8> clsUSBComm::detectedCab(int index) const { return tableEntry(m_detectedCabs, index); }

bool clsUSBComm::setDetectedCab(int index, quint8 v) { return setTableEntry(m_detectedCabs, index, v); }

std::optional<qint16> clsUSBComm::statusAIU(int index) const { return tableEntry(m_statusAIU, index); }

bool clsUSBComm::setStatusAIU(int index, qint16 v) { return setTableEntry(m_statusAIU, index, v); }

std::optional<quint8> clsUSBComm::detectedAIU(int index) const { return tableEntry(m_detectedAIUs, index); }

bool clsUSBComm::setDetectedAIU(int index, quint8 v) { return setTableEntry(m_detectedAIUs, index, v); }

quint32 clsUSBComm::queueCommand(const QByteArray &command)
{
    if (!takesCommands())
        return 0;
    // The id is taken before the ring is asked and is advanced only on acceptance, so a refused
    // command uses up no id.
    const quint32 id = m_nextId;
    if (m_ring.accept(command, id) != CommandRing::Accept::Queued)
        return 0;
    // Ids wrap from 0xFFFFFFFF to 1 and skip 0, which the caller reads as a refusal.
    m_nextId = m_nextId == 0xFFFFFFFFu ? 1 : m_nextId + 1;
    return id;
}

// ---- Methods ----------------------------------------------------------------------------------------------

void clsUSBComm::ensureTimer(milliseconds first)
{
    // Only the first call arms the timer with `first`. Later requests only set flags and wait for
    // ticks that rearm themselves.
    if (m_timerCreated)
        return;
    m_timerCreated = true;
    arm(first);
}

void clsUSBComm::arm(milliseconds interval)
{
    // Recorded so that armedInterval can report it; each tick clears it first.
    m_armed = interval;
    m_pollTimer.start(interval);
}

std::optional<milliseconds> clsUSBComm::armedInterval() const { return m_armed; }

// Port 0 asks for a search and 1..4 for an entry of the last search; any other value opens
// nothing. The call cancels a pending disconnect or stop-all, restarts the wait count and returns
// 1.
qint16 clsUSBComm::connectPort(qint16 port)
{
    ensureTimer(m_env.timing.firstRequest());
    m_connectRequest = true;
    m_connectPort = port;
    m_disconnectRequest = false;
    m_stopAllRequest = false;
    m_waitCount = 0;
    return 1;
}

qint16 clsUSBComm::disconnectLink()
{
    ensureTimer(m_env.timing.firstRequest());
    m_disconnectRequest = true;
    m_connectRequest = false;
    m_stopAllRequest = false;
    return 1;
}

void clsUSBComm::stopAllEvents()
{
    // Uses the shorter first interval and also cancels a pending reconnect.
    ensureTimer(m_env.timing.firstStopRequest());
    m_stopAllRequest = true;
    m_connectRequest = false;
    m_disconnectRequest = false;
    m_reconnect = false;
}

void clsUSBComm::setEmStop()
{
    // A stop whose end has been asked for is over for the user, even before a tick has served the request: a stop
    // asked for then is a new one, run and reported afresh, not a second press that cuts the power.
    if (!m_emStopInForce || m_emStopClearRequested) {
        m_emStopRequested = true;
        m_emStopClearRequested = false;
    } else {
        m_powerWanted = false;
    }
}

void clsUSBComm::clearEmStop()
{
    // Cancels any stop that a tick has not served yet.
    m_emStopClearRequested = true;
    m_emStopRequested = false;
}

// ---- Poll timer and start procedure -----------------------------------------------------------------------

void clsUSBComm::resetPollState()
{
    // Forgets what was learnt from the last station: the counters, the system type, and the cab
    // and AIU tables, with AIU states set back to unread.
    m_quietTicks = m_unanswered = m_ticksSinceAnswer = 0;
    m_systemTypeID = 0;
    m_systemTypeValid = false;
    m_numberCabs = 0;
    m_nextCab = 0;
    m_detectedCabs.fill(0);
    for (auto &s : m_statusCab)
        s.clear();
    m_numberAIUs = 0;
    m_nextAIU = 0;
    m_detectedAIUs.fill(0);
    m_statusAIU.fill(kAiuUnread);
    m_forceAIUReport = 0;
}

void clsUSBComm::closePort()
{
    if (m_port)
        m_port->close();
    m_port.reset();
}

void clsUSBComm::pollTimerTick()
{
    // Stopping and clearing first means armedInterval reads nullopt unless the branch taken
    // rearms.
    m_pollTimer.stop();
    m_armed.reset();

    // The order is stop-all, disconnect, connect, open link, reconnect, then the waiting search;
    // each branch returns.
    if (m_stopAllRequest) {
        m_numberCabs = m_nextCab = m_numberAIUs = m_nextAIU = m_systemTypeID = 0;
        m_systemTypeValid = false;
        m_linkOpen = false;
        closePort();
        m_systemsFound = m_connectRequest = m_disconnectRequest = false;
        return; // stays stopped for good
    }
    if (m_disconnectRequest) {
        m_numberCabs = m_nextCab = m_numberAIUs = m_nextAIU = m_systemTypeID = 0;
        m_systemTypeValid = false;
        m_linkOpen = false;
        closePort();
        m_systemsFound = false;
        emit Error(QStringLiteral("Disconnect Loop"));
        // The object keeps ticking every waiting() interval, so a later request is still served.
        arm(m_env.timing.waiting());
        m_disconnectRequest = m_connectRequest = false;
        return;
    }
    if (m_connectRequest) {
        // Port 0 forgets the found systems so that a fresh search runs. Any value outside 0..4
        // sets neither request, and startLink ends in the Done-Start wait.
        if (m_connectPort == 0) {
            m_systemsFound = false;
            m_scanRequest = true;
            m_openRequest = false;
        } else if (m_connectPort >= 1 && m_connectPort <= 4) {
            m_scanRequest = false;
            m_openRequest = true;
        } else {
            m_scanRequest = m_openRequest = false;
        }
        m_connectRequest = m_disconnectRequest = m_linkOpen = m_reconnect = false;
        closePort();
        startLink();
        return;
    }
    if (m_linkOpen) {
        serviceLink();
        // A full stop requested while the tick waited is served by the next tick.
        arm(m_env.timing.serviceTick());
        return;
    }
    if (m_reconnect) {
        // After linkLost, the same m_connectPort entry is reopened without a search.
        m_scanRequest = false;
        m_openRequest = true;
        closePort();
        startLink();
        return;
    }
    // m_waitCount first reaches 1 after one Wait-Start tick, so the search starts on the second
    // idle tick.
    if (m_waitCount == 1 && !m_systemsFound) {
        // A search of every port: without resetting the entry asked for, the search would never start.
        m_connectPort = 0;
        m_scanRequest = true;
        m_openRequest = false;
        closePort();
        startLink();
        return;
    }
    emit Error(QStringLiteral("Wait-Start Loop"));
    arm(m_env.timing.waiting());
    ++m_waitCount;
}

void clsUSBComm::startLink()
{
    // Link state and poll tables are cleared before any search or open, so the tables hold nothing
    // from a station served earlier.
    m_responding = false;
    m_linkOpen = false;
    m_waitCount = 0;
    m_inactiveSent = true;
    m_lossReported = false;
    resetPollState();

    bool searched = false;
    if (m_scanRequest && m_connectPort == 0 && !m_systemsFound) {
        searched = true;
        const int n = scanForSystems();
        emit Finished(QStringLiteral("System Scan Completed @%1").arg(n));
        // With no station found, a port-0 connect request is posted with searchAgain() as the
        // interval, so the search repeats until one answers.
        if (n == 0) {
            m_scanPorts.clear();
            m_connectRequest = true;
            m_connectPort = 0;
            m_waitCount = 0;
            arm(m_env.timing.searchAgain());
            return;
        }
        // The probe links are closed and the trace is cleared. Because `searched` is set and
        // m_openRequest is cleared, nothing is opened in this call; an entry is opened by a later
        // connect request for 1..4.
        m_systemsFound = true;
        for (auto &link : m_scanPorts) {
            if (link)
                link->close();
        }
        m_scanPorts.clear();
        m_scanRequest = m_openRequest = false;
        m_setupTrace.clear();
    }
    if (!searched && m_openRequest && m_connectPort != 0 && m_systemsFound) {
        const int entry = m_connectPort;
        if (entry >= 1 && entry <= 4 && openSelectedSystem(entry)) {
            m_linkOpen = true;
            m_reconnect = false;
            const FoundSystem &f = m_found[entry];
            m_nceType = f.type;
            // toInt gives 0 for text that is not a number.
            m_systemTypeID = static_cast<qint16>(f.sysId.toInt());
            m_nceCfig = static_cast<qint16>(f.cfg.toInt());
            m_nceSoft = f.soft;
        } else {
            m_linkOpen = false;
            // While reopening after a lost link, a failure is not reported. m_reconnect stays set,
            // so the retry comes every waiting() interval.
            if (!m_reconnect)
                emit Finished(QStringLiteral("Selected System Not Found @%1:%2").arg(m_connectPort).arg(m_setupTrace));
        }
        m_scanRequest = m_openRequest = false;
    }
    if (m_linkOpen) {
        emit Finished(QStringLiteral("Selected System Connected @%1:%2 :ID=%3 %4")
                          .arg(m_connectPort)
                          .arg(m_nceType)
                          .arg(m_systemTypeID)
                          .arg(m_setupTrace));
        // A new connection starts with no stop in force, track power wanted and on, and tagging
        // modes off. The ring is emptied, so nothing queued before this connection is sent.
        m_emStopRequested = false;
        m_emStopInForce = false;
        m_emStopClearRequested = true;
        m_powerWanted = m_powerOn = true;
        m_emStopResult = 0;
        emptyRing();
        m_progVrfyMode = m_nceMemAccess = false;
        m_idleCount = kIdleStart;
        m_silentTicks = 0;
        arm(m_env.timing.serviceTick());
        return;
    }
    // Reached after a search, after a failed open, or for a port outside 0..4.
    emit Error(QStringLiteral("Done-Start Loop"));
    arm(m_env.timing.waiting());
}

// ---- Writing and reading ----------------------------------------------------------------------------------

bool clsUSBComm::writeComm(SerialLink &link)
{
    // onLink separates the main link from a search probe, so only a failure on the main link
    // clears m_linkOpen.
    const bool onLink = &link == m_port.get();
    // Both directions are purged before each write, so bytes left from an earlier exchange are not
    // read as this command's reply.
    if (!link.purge()) {
        link.close();
        if (onLink)
            m_linkOpen = false;
        emit Error(QStringLiteral("Failed Write Buffer Purge"));
        return false;
    }
    const QByteArray bytes = m_txBuffer.left(nce::kMaxCommandBytes + 10);
    const bool ok = link.write(bytes);
    // The trace goes out on Error even on success; a failed write reports 0 bytes and no hex.
    emit Error(QStringLiteral("Done WriteFile - Sent %1 Bytes >").arg(ok ? bytes.size() : 0) +
               (ok ? hexNoPad(bytes) : QString()));
    if (!ok) {
        link.close();
        if (onLink)
            m_linkOpen = false;
        emit Error(QStringLiteral("Send Terminated - WriteComm Error"));
        return false;
    }
    return true;
}

void clsUSBComm::readComm(SerialLink &link)
{
    // Status and received count are zeroed before the read. The read asks for at most
    // kReplyDataMax bytes, the record's data room.
    const int expected = m_rxRecord.expected();
    m_rxRecord.setStatus(0);
    m_rxRecord.setReceived(0);
    m_replyComplete = false;
    const QByteArray got = link.read(std::min(expected, nce::kReplyDataMax));
    const int r = static_cast<int>(got.size());
    m_rxRecord.setReceived(static_cast<quint8>(r));
    m_rxRecord.setData(got);
    emit Error(QStringLiteral("Done ReadFile - Expected %1 Bytes Rcvd %2 Bytes >").arg(expected).arg(r) +
               hexNoPad(got));
    // In programming-verify or memory-access mode, the status is the command's tag ORed with the
    // complete or short flag; otherwise it is the plain complete or timed-out status.
    const bool tagged = m_progVrfyMode || m_nceMemAccess;
    // An expected length of 0 counts as complete at once.
    if (r >= expected) {
        m_replyComplete = true;
        m_rxRecord.setStatus(tagged ? (m_cmdTag | nce::kStatusTaggedComplete) : nce::kStatusComplete);
    } else {
        m_rxRecord.setStatus(tagged ? (m_cmdTag | nce::kStatusTaggedShort) : nce::kStatusTimedOut);
        // A short reply leaves a text giving the link's open state and the byte counts waiting in
        // and out.
        const int ok = link.isOpen() ? 1 : 0;
        m_commErrText =
            QStringLiteral("CE%1E0B0R%2W%3CB%4").arg(ok).arg(link.bytesWaitingIn()).arg(link.bytesWaitingOut()).arg(ok);
    }
    // The copy and both hex forms feed the client-visible reply properties.
    m_lastReply = m_rxRecord;
    m_rxData = m_rxRecord.spacedHex();
    m_nceResponse = m_rxRecord.hex();
}

clsUSBComm::Exchange clsUSBComm::exchange(SerialLink &link, const QByteArray &bytes, int replyLength)
{
    m_txBuffer = bytes;
    // The sent and expected header bytes are set before the write. A failed write skips readComm,
    // so status and data keep what the previous exchange left.
    m_rxRecord.setSent(static_cast<quint8>(bytes.size()));
    m_rxRecord.setExpected(static_cast<quint8>(replyLength));
    if (!writeComm(link))
        return Exchange::WriteFailed;
    readComm(link);
    return m_replyComplete ? Exchange::Complete : Exchange::Incomplete;
}

clsUSBComm::Exchange clsUSBComm::exchangeOnLink(const QByteArray &bytes, int replyLength)
{
    // With no port, the link is marked closed and the exchange fails as a failed write would.
    if (!m_port) {
        m_linkOpen = false;
        return Exchange::WriteFailed;
    }
    return exchange(*m_port, bytes, replyLength);
}

bool clsUSBComm::acknowledged(bool alsoThree) const
{
    // A reply with no byte is never an acknowledgement; with alsoThree, the kProgNoTrack byte
    // counts as one too.
    if (m_rxRecord.received() < 1)
        return false;
    const quint8 b = m_rxRecord.data(0);
    return b == nce::kAck || (alsoThree && b == nce::kProgNoTrack);
}

void clsUSBComm::linkLost()
{
    emit Error(QStringLiteral("Send Terminated - COM Not Connected"));
    // With m_linkOpen cleared and m_reconnect set, the next tick takes the reconnect branch, which
    // closes the port and reopens the same entry.
    m_responding = false;
    m_inactiveSent = true;
    m_reconnect = true;
    m_linkOpen = false;
}
