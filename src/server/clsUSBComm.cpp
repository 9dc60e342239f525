#include "clsUSBComm.h"

#include "nce/CommandString.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "PortDiscovery.h"

#include <QEventLoop>
#include <QSettings>

using namespace std::chrono;

namespace {

constexpr int kIdleStart = 160;
constexpr qint16 kAiuUnread = 32767;
// A silent station is probed on every twentieth service tick (about once a second) while the link waits
// for it to answer again.
constexpr int kSilentProbeTicks = 20;

QString hexNoPad(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes)
        text += QStringLiteral(" %1").arg(static_cast<quint8>(c), 0, 16).toUpper();
    return text;
}

// "96", "19", "38": the first two digits of a baud rate, as the set-up trace shows it.
QString rateDigits(qint32 rate)
{
    return QString::number(rate).left(2);
}

QString hex2(unsigned v, int width)
{
    return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper();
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

clsUSBComm::clsUSBComm(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &clsUSBComm::pollTimerTick);
    if (!m_env.pause) {
        m_env.pause = [](milliseconds ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
    }
    if (!m_env.listPorts) {
        m_env.listPorts = [] {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Morvane"));
            // Tests set MORVANE_SERVER_SYSTEM_PORTS=0 so that only their simulators are probed.
            const bool systemPorts = qEnvironmentVariable("MORVANE_SERVER_SYSTEM_PORTS") != QLatin1String("0");
            return PortDiscovery::ports(settings.value(QStringLiteral("Start/ExtraPorts")).toString(), systemPorts);
        };
    }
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
    m_systemTypeID = v;
    m_systemTypeValid = v >= 1 && v <= 7;
}

void clsUSBComm::setNumberCabs(qint16 v)
{
    m_numberCabs = std::clamp<qint16>(v, 0, kTableSize);
    m_nextCab = 0;
}

void clsUSBComm::setNumberAIUs(qint16 v)
{
    m_numberAIUs = std::clamp<qint16>(v, 0, kTableSize);
    m_nextAIU = 0;
}

std::optional<QString> clsUSBComm::statusCab(int index) const
{
    return tableEntry(m_statusCab, index);
}

bool clsUSBComm::setStatusCab(int index, const QString &v)
{
    return setTableEntry(m_statusCab, index, v);
}

// Round-robin over the first `count` entries of a poll table: the entry to poll now; `next` moves on.
int takeNext(qint16 &next, qint16 count)
{
    if (next >= count)
        next = 0;
    const int taken = next;
    if (++next >= count)
        next = 0;
    return taken;
}

QByteArray commandBytes(std::initializer_list<quint8> bytes)
{
    QByteArray out;
    for (auto b : bytes)
        out += static_cast<char>(b);
    return out;
}

std::optional<quint8> clsUSBComm::detectedCab(int index) const
{
    return tableEntry(m_detectedCabs, index);
}

bool clsUSBComm::setDetectedCab(int index, quint8 v)
{
    return setTableEntry(m_detectedCabs, index, v);
}

std::optional<qint16> clsUSBComm::statusAIU(int index) const
{
    return tableEntry(m_statusAIU, index);
}

bool clsUSBComm::setStatusAIU(int index, qint16 v)
{
    return setTableEntry(m_statusAIU, index, v);
}

std::optional<quint8> clsUSBComm::detectedAIU(int index) const
{
    return tableEntry(m_detectedAIUs, index);
}

bool clsUSBComm::setDetectedAIU(int index, quint8 v)
{
    return setTableEntry(m_detectedAIUs, index, v);
}

quint32 clsUSBComm::queueCommand(const QByteArray &command)
{
    const quint32 id = m_nextId;
    if (m_ring.accept(command, id) != CommandRing::Accept::Queued)
        return 0;
    m_nextId = m_nextId == 0xFFFFFFFFu ? 1 : m_nextId + 1;
    return id;
}

// ---- Methods ----------------------------------------------------------------------------------------------

void clsUSBComm::ensureTimer(milliseconds first)
{
    if (m_timerCreated)
        return;
    m_timerCreated = true;
    arm(first);
}

void clsUSBComm::arm(milliseconds interval)
{
    m_armed = interval;
    m_pollTimer.start(interval);
}

std::optional<milliseconds> clsUSBComm::armedInterval() const
{
    return m_armed;
}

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
    ensureTimer(m_env.timing.firstStopRequest());
    m_stopAllRequest = true;
    m_connectRequest = false;
    m_disconnectRequest = false;
    m_reconnect = false;
}

void clsUSBComm::setEmStop()
{
    if (!m_emStopInForce) {
        m_emStopRequested = true;
        m_emStopClearRequested = false;
    } else {
        m_powerWanted = false;
    }
}

void clsUSBComm::clearEmStop()
{
    m_emStopClearRequested = true;
    m_emStopRequested = false;
}

// ---- Poll timer and start procedure -----------------------------------------------------------------------

void clsUSBComm::resetPollState()
{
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
    m_pollTimer.stop();
    m_armed.reset();

    if (m_stopAllRequest) {
        m_numberCabs = m_nextCab = m_numberAIUs = m_nextAIU = m_systemTypeID = 0;
        m_systemTypeValid = false;
        m_linkOpen = false;
        closePort();
        m_systemsFound = m_connectRequest = m_disconnectRequest = false;
        return;  // stays stopped for good
    }
    if (m_disconnectRequest) {
        m_numberCabs = m_nextCab = m_numberAIUs = m_nextAIU = m_systemTypeID = 0;
        m_systemTypeValid = false;
        m_linkOpen = false;
        closePort();
        m_systemsFound = false;
        emit Error(QStringLiteral("Disconnect Loop"));
        arm(m_env.timing.waiting());
        m_disconnectRequest = m_connectRequest = false;
        return;
    }
    if (m_connectRequest) {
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
        m_scanRequest = false;
        m_openRequest = true;
        closePort();
        startLink();
        return;
    }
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
    m_responding = false;
    m_linkOpen = false;
    m_waitCount = 0;
    m_inactiveSent = true;
    resetPollState();

    bool searched = false;
    if (m_scanRequest && m_connectPort == 0 && !m_systemsFound) {
        searched = true;
        const int n = scanForSystems();
        emit Finished(QStringLiteral("System Scan Completed @%1").arg(n));
        if (n == 0) {
            m_scanPorts.clear();
            m_connectRequest = true;
            m_connectPort = 0;
            m_waitCount = 0;
            arm(m_env.timing.searchAgain());
            return;
        }
        m_systemsFound = true;
        for (auto &link : m_scanPorts) {
            if (link)
                link->close();
        }
        m_scanPorts.clear();
        m_scanRequest = m_openRequest = false;
        m_setupTrace.clear();
        if (m_env.openSingleFound && n == 1) {
            searched = false;
            m_openRequest = true;
            m_connectPort = 1;
        }
    }
    if (!searched && m_openRequest && m_connectPort != 0 && m_systemsFound) {
        const int entry = m_connectPort;
        if (entry >= 1 && entry <= 4 && openSelectedSystem(m_found[entry])) {
            m_linkOpen = true;
            m_reconnect = false;
            const FoundSystem &f = m_found[entry];
            m_nceType = f.type;
            m_systemTypeID = static_cast<qint16>(f.sysId.toInt());
            m_nceCfig = static_cast<qint16>(f.cfg.toInt());
            m_nceSoft = f.soft;
        } else {
            m_linkOpen = false;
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
    emit Error(QStringLiteral("Done-Start Loop"));
    arm(m_env.timing.waiting());
}

// ---- Search, set-up and identification --------------------------------------------------------------------

int clsUSBComm::scanForSystems()
{
    m_responding = false;
    for (auto &link : m_scanPorts) {
        if (link)
            link->close();
    }
    m_scanPorts.clear();

    const QStringList ports = m_env.listPorts();
    if (ports.isEmpty()) {
        m_setupTrace = QStringLiteral("Error - No COM Ports Found");
        return 0;
    }
    for (auto &f : m_found)
        f = FoundSystem{};

    int count = 0;
    for (const QString &path : ports) {
        m_setupTrace = path;
        auto link = m_env.makeLink();
        if (!link->open(path))
            continue;  // missing or in use by another program: passed over silently
        if (!setUpPort(*link))
            continue;
        if (m_responding) {
            if (identifySystem(*link, true) == 1) {
                ++count;
                const QString usb = m_nceUSBInterface ? QStringLiteral("1") : QStringLiteral("0");
                saveSetting(QStringLiteral("NCE-USB"), usb);
                FoundSystem &f = m_found[count];
                f.handle = QString::number(link->handle());
                f.path = path;
                f.rate = QString::number(m_baudRate);
                f.usb = usb;
                f.type = m_nceType;
                f.sysId = QString::number(m_systemTypeID);
                f.cfg = QString::number(m_nceCfig);
                f.soft = m_nceSoft;
                emit Finished(QStringLiteral("System Connect Success @%1-#:Handle=%2:Port=%3:Rate=%4:NCE-USB=%5"
                                             ":NCEType=%6:NCESyID=%7:NCECfig=%8:NCESoft=%9-#")
                                  .arg(count)
                                  .arg(f.handle, PortDiscovery::displayName(path), f.rate, f.usb, f.type, f.sysId,
                                       f.cfg, f.soft)
                              + m_setupTrace);
            }
            m_scanPorts.push_back(std::move(link));
            m_env.pause(m_env.timing.scanSettle());
            m_responding = false;
        }
        if (count == 4)
            break;
    }
    return count;
}

bool clsUSBComm::probe(SerialLink &link)
{
    m_txBuffer = QByteArray(1, static_cast<char>(nce::byte(nce::Op::Nop)));
    m_rxRecord.setSent(1);
    m_rxRecord.setExpected(1);
    if (!writeComm(link))
        return false;
    readComm(link);
    return m_rxRecord.received() >= 1 && m_rxRecord.data(0) == nce::kAck;
}

bool clsUSBComm::setUpPort(SerialLink &link)
{
    m_setupTrace += QStringLiteral("-B");  // buffers: nothing to size on this platform
    link.setTimeouts(LinkTimeouts{});
    m_setupTrace += QStringLiteral("T");
    m_setupTrace += QStringLiteral("G") + rateDigits(link.baudRate());
    m_baudRate = 9600;
    if (!link.setLine(9600)) {
        m_setupTrace += QStringLiteral("s96");
        link.close();
        m_responding = false;
        emit Error(QStringLiteral("SetCommState Failed ") + m_setupTrace);
        return false;
    }
    m_setupTrace += QStringLiteral("S96");
    m_rxRecord.setData(QByteArray(1, '\0'));
    probe(link);
    if (link.isOpen() && probe(link)) {
        m_responding = true;
        return true;
    }
    if (link.isOpen()) {
        matchBaudRate(link);
        if (m_responding)
            return true;
    }
    link.close();
    m_setupTrace += QStringLiteral("NotSet");
    m_responding = false;
    emit Error(QStringLiteral("MatchBaudRate Failed ") + m_setupTrace);
    return false;
}

void clsUSBComm::matchBaudRate(SerialLink &link)
{
    if (!link.isOpen()) {
        m_responding = false;
        m_setupTrace += QStringLiteral("g0");
        return;
    }
    m_setupTrace += QStringLiteral("G") + rateDigits(link.baudRate());
    static constexpr qint32 kRates[] = {9600, 19200, 38400};
    for (int k = 1; k <= 3; ++k) {
        m_baudRate = kRates[k - 1];
        if (!link.setLine(m_baudRate)) {
            link.close();
            m_responding = false;
            m_setupTrace += QStringLiteral("r%1").arg(k);
            return;
        }
        m_setupTrace += QStringLiteral("R%1").arg(k);
        probe(link);
        if (link.isOpen() && probe(link)) {
            m_responding = true;
            m_setupTrace += QStringLiteral("M%1Set%2").arg(k).arg(rateDigits(m_baudRate));
            return;
        }
        if (!link.isOpen()) {
            m_responding = false;
            return;
        }
    }
    m_setupTrace += QStringLiteral("m4");
    m_baudRate = 19200;
    link.setLine(m_baudRate);
    probe(link);
    m_responding = false;
}

int clsUSBComm::identifySystem(SerialLink &link, bool readName)
{
    auto send = [&](std::initializer_list<quint8> bytes, int replyLength) {
        QByteArray cmd;
        for (auto b : bytes)
            cmd += static_cast<char>(b);
        return exchange(link, cmd, replyLength);
    };

    // A version reply of fewer than three bytes cannot be read as a version: it counts as unanswered.
    if (send({nce::byte(nce::Op::Version)}, 3) != Exchange::Complete) {
        m_nceCfig = 9;
        return 0;
    }
    const int major = m_rxRecord.data(0);
    m_nceSoft = QStringLiteral("%1.%2.%3").arg(major).arg(m_rxRecord.data(1)).arg(m_rxRecord.data(2));
    const QString head = m_nceSoft.left(4);
    const bool usb = head == QLatin1String("7.3.") || head == QLatin1String("6.3.");
    m_nceUSBInterface = usb;
    if (!usb && head != QLatin1String("6.2.")) {
        m_nceCfig = 15;
        return 0;
    }
    m_nceCfig = m_rxRecord.data(2);
    if (!usb) {
        m_nceType = QStringLiteral("PowerPro");
        m_nceCfig = 8;
        m_systemTypeID = 8;
        return 1;
    }

    static const char *const kTableA[] = {"PowerCab", "SmBoost5", "SmBoost5", "PCabTwin",
                                          "PowerCab", "SmBoost3", "PowerPro", "AllSysts"};
    static const char *const kTableB[] = {"PowerCab", "SmBoost3", "PowerPro", "AllSysts"};
    auto typeByCode = [&](int code) {
        if (major == 7)
            return QString::fromLatin1(code >= 0 && code < 8 ? kTableA[code] : "NotDefnd");
        return QString::fromLatin1(code >= 0 && code < 4 ? kTableB[code] : "NotDefnd");
    };

    const int code = m_nceCfig;
    m_nceUSBAddress = (major == 7 && code != 0 && code != 4 && code != 5 && code != 6) ? nce::kUsbBusAddressHigh
                                                                                        : nce::kUsbBusAddressLow;
    int result = 0;
    const Exchange addr = send({nce::byte(nce::Op::SetCabBusAddress), static_cast<quint8>(m_nceUSBAddress)}, 1);
    if (addr == Exchange::WriteFailed || m_rxRecord.received() == 0)
        m_nceCfig = 10;
    else if (m_rxRecord.data(0) != nce::kAck)
        m_nceCfig = 11;
    else
        result = 1;

    if (!readName)
        return result;
    if (m_nceUSBAddress == nce::kUsbBusAddressLow) {
        m_nceType = typeByCode(code);
        m_systemTypeID = 0;
        return 1;
    }
    const Exchange ptr = send({nce::byte(nce::Op::SetMemPointer), 0x0A, 0x00}, 1);
    if (ptr == Exchange::WriteFailed || m_rxRecord.received() == 0) {
        m_nceCfig = 12;
        return 0;
    }
    if (m_rxRecord.data(0) != nce::kAck) {
        m_nceCfig = 13;
        return 0;
    }
    send({nce::byte(nce::Op::ReadMemAtPointer), 4}, 4);
    send({nce::byte(nce::Op::SetMemPointer), 0x0A, 0x04}, 1);
    QByteArray name;
    for (int k = 0; k < 5; ++k) {
        if (send({nce::byte(nce::Op::ReadMemAtPointer), 4}, 4) == Exchange::Complete) {
            for (int j = 0; j < 4; ++j)
                name += static_cast<char>(m_rxRecord.data(j));
            result = 1;
        } else {
            m_nceCfig = 14;
            result = 0;
        }
    }
    if (name.contains("POWERCAB")) {
        m_nceType = QStringLiteral("PowerCab");
        m_systemTypeID = 1;
    } else if (name.contains("SB5")) {
        m_nceType = QStringLiteral("SmBoost5");
        m_systemTypeID = 2;
    } else if (name.contains("DCC TWIN")) {
        m_nceType = QStringLiteral("DCC-Twin");
        m_systemTypeID = 3;
    } else {
        m_nceType = typeByCode(code);
        m_systemTypeID = 0;
    }
    return result;
}

bool clsUSBComm::openSelectedSystem(const FoundSystem &entry)
{
    resetPollState();
    m_responding = false;
    m_linkOpen = false;
    m_nceUSBInterface = entry.usb == QLatin1String("1");
    closePort();
    if (entry.path.isEmpty())
        return false;
    m_port = m_env.makeLink();
    if (!m_port->open(entry.path)) {
        m_port.reset();
        m_responding = false;
        return false;
    }
    setUpPort(*m_port);
    if (!m_responding) {
        m_port.reset();
        return false;
    }
    m_linkOpen = true;
    saveSetting(QStringLiteral("Port"), entry.path);
    saveSetting(QStringLiteral("Rate"), entry.rate);
    const QString usb = m_nceUSBInterface ? QStringLiteral("1") : QStringLiteral("0");
    if (!m_nceUSBInterface)
        m_nceCfig = 8;
    identifySystem(*m_port, false);
    saveSetting(QStringLiteral("NCE-USB"), usb);
    saveSetting(QStringLiteral("NCECfig"), QString::number(m_nceCfig));
    saveSetting(QStringLiteral("NCESoft"), m_nceSoft);
    saveSetting(QStringLiteral("NCEType"), entry.type);
    saveSetting(QStringLiteral("NCESyID"), entry.sysId);
    if (!m_linkOpen) {
        // The line failed during identification.
        closePort();
        return false;
    }
    return true;
}

QString clsUSBComm::settingsText(const QString &key) const
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Morvane"));
    return settings.value(QStringLiteral("Start/") + key).toString();
}

void clsUSBComm::saveSetting(const QString &key, const QString &value)
{
    QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Morvane"));
    settings.setValue(QStringLiteral("Start/") + key, value);
}

// ---- Writing and reading ----------------------------------------------------------------------------------

bool clsUSBComm::writeComm(SerialLink &link)
{
    const bool onLink = &link == m_port.get();
    if (!link.purge()) {
        link.close();
        if (onLink)
            m_linkOpen = false;
        emit Error(QStringLiteral("Failed Write Buffer Purge"));
        return false;
    }
    const QByteArray bytes = m_txBuffer.left(nce::kMaxCommandBytes + 10);
    const bool ok = link.write(bytes);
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
    const int expected = m_rxRecord.expected();
    m_rxRecord.setStatus(0);
    m_rxRecord.setReceived(0);
    m_replyComplete = false;
    const QByteArray got = link.read(std::min(expected, nce::kReplyDataMax));
    const int r = static_cast<int>(got.size());
    m_rxRecord.setReceived(static_cast<quint8>(r));
    m_rxRecord.setData(got);
    emit Error(QStringLiteral("Done ReadFile - Expected %1 Bytes Rcvd %2 Bytes >").arg(expected).arg(r) + hexNoPad(got));
    const bool tagged = m_progVrfyMode || m_nceMemAccess;
    if (r >= expected) {
        m_replyComplete = true;
        m_rxRecord.setStatus(tagged ? (m_cmdTag | nce::kStatusTaggedComplete) : nce::kStatusComplete);
    } else {
        m_rxRecord.setStatus(tagged ? (m_cmdTag | nce::kStatusTaggedShort) : nce::kStatusTimedOut);
        const int ok = link.isOpen() ? 1 : 0;
        m_commErrText = QStringLiteral("CE%1E0B0R%2W%3CB%4")
                            .arg(ok)
                            .arg(link.bytesWaitingIn())
                            .arg(link.bytesWaitingOut())
                            .arg(ok);
    }
    m_lastReply = m_rxRecord;
    m_rxData = m_rxRecord.spacedHex();
    m_nceResponse = m_rxRecord.hex();
}

clsUSBComm::Exchange clsUSBComm::exchange(SerialLink &link, const QByteArray &bytes, int replyLength)
{
    m_txBuffer = bytes;
    m_rxRecord.setSent(static_cast<quint8>(bytes.size()));
    m_rxRecord.setExpected(static_cast<quint8>(replyLength));
    if (!writeComm(link))
        return Exchange::WriteFailed;
    readComm(link);
    return m_replyComplete ? Exchange::Complete : Exchange::Incomplete;
}

clsUSBComm::Exchange clsUSBComm::exchangeOnLink(const QByteArray &bytes, int replyLength)
{
    if (!m_port) {
        m_linkOpen = false;
        return Exchange::WriteFailed;
    }
    return exchange(*m_port, bytes, replyLength);
}

bool clsUSBComm::acknowledged(bool alsoThree) const
{
    if (m_rxRecord.received() < 1)
        return false;
    const quint8 b = m_rxRecord.data(0);
    return b == nce::kAck || (alsoThree && b == nce::kProgNoTrack);
}

void clsUSBComm::linkLost()
{
    emit Error(QStringLiteral("Send Terminated - COM Not Connected"));
    m_responding = false;
    m_inactiveSent = true;
    m_reconnect = true;
    m_linkOpen = false;
}

// ---- The service tick -------------------------------------------------------------------------------------

void clsUSBComm::serviceLink()
{
    const QString kind = m_nceUSBInterface ? QStringLiteral("NCE PowerCab") : QStringLiteral("NCE PowerPro");
    if (m_inactiveSent && m_responding) {
        emit Finished(kind + QStringLiteral(" Active"));
        m_inactiveSent = false;
    } else if (!m_inactiveSent && !m_responding) {
        emit Error(kind + QStringLiteral(" Disconnected"));
        m_inactiveSent = true;
        m_silentTicks = 0;
    }
    if (m_inactiveSent || !m_responding) {
        // A station that went silent is probed now and then, so that the link reports it active again
        // when it answers instead of staying mute until the client starts a new link.
        if (++m_silentTicks >= kSilentProbeTicks) {
            m_silentTicks = 0;
            LinkTimeouts normal;
            if (!(m_port->timeouts() == normal))
                m_port->setTimeouts(normal);
            const Exchange e = exchangeOnLink(QByteArray(1, static_cast<char>(nce::byte(nce::Op::Nop))), 1);
            if (e == Exchange::WriteFailed) {
                linkLost();
                return;
            }
            if (acknowledged())
                m_responding = true;
        }
        return;
    }

    if (!powerStep())
        return;

    if (m_emStopRequested) {
        m_emStopRequested = false;
        m_emStopClearRequested = false;
        emergencyStopSequence();
        m_emStopInForce = true;
        emit EmergencyStop(static_cast<qint16>(m_emStopResult & 0x0F));
        emptyRing();
        if (!m_linkOpen) {
            linkLost();
            return;
        }
    }
    if (m_emStopInForce && m_emStopClearRequested) {
        m_emStopClearRequested = m_emStopRequested = m_emStopInForce = false;
        m_emStopResult = 0;
        emit EmergencyStop(0);
    }

    if (!m_ring.pending()) {
        if (!m_emStopInForce && !m_progVrfyMode && !m_nceMemAccess)
            checkConnect();
        return;
    }
    if (m_emStopInForce)
        return;

    const auto entry = m_ring.take();
    const int count = entry->count();
    m_rxRecord.setSent(static_cast<quint8>(count));
    m_cmdTag = nce::descriptorTag(entry->descriptor());
    m_cmdId = entry->id;
    const quint8 op = entry->opcode();

    LinkTimeouts t;  // all 100 ms
    if (m_progVrfyMode) {
        t.readInterval = t.readConstant = milliseconds(4000);
        if ((op == nce::byte(nce::Op::PagedRead) || op == nce::byte(nce::Op::RegisterRead)) && (m_cmdTag & 0x80))
            t.readInterval = t.readConstant = milliseconds(24000);
        if (m_nceUSBInterface && (op == nce::byte(nce::Op::EnterProgTrack) || op == nce::byte(nce::Op::ExitProgTrack)))
            t.readInterval = t.readConstant = milliseconds(8000);
    }
    m_port->setTimeouts(t);
    m_rxRecord.setExpected(static_cast<quint8>(nce::descriptorReplyLength(entry->descriptor())));
    m_txBuffer = QByteArray(reinterpret_cast<const char *>(entry->bytes.data()) + 2, count);
    m_idleCount = kIdleStart;

    if (!writeComm(*m_port)) {
        linkLost();
        return;
    }
    readComm(*m_port);
    emit Received(m_rxData);
    reportRingReply();
}

void clsUSBComm::reportRingReply()
{
    const quint8 s = m_lastReply.status();
    const quint8 tag = m_lastReply.tag();
    if ((s & 0x0F) == nce::kStatusTaggedComplete && s != nce::kStatusComplete) {
        m_responding = true;
        if (m_progVrfyMode) {
            quint8 value = 0;
            bool ack = false;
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
            emit NCEResponse(QLatin1Char('0') + m_nceResponse.mid(1), m_cmdId);
        }
    } else if (s == nce::kStatusComplete) {
        m_responding = true;
        emit NCEResponse(m_nceResponse, m_cmdId);
    } else {
        m_responding = false;
        emit Error(QStringLiteral("NCE PowerPro Timed Out") + m_commErrText);
        emit NCEResponse(m_nceResponse, m_cmdId);
    }
}

// ---- Emergency stop and track power -----------------------------------------------------------------------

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
            if (m_emStopResult == 0xFF)
                emit EmergencyStop(2);
            else
                emit Error(QStringLiteral("NCE Track Power Disabled"));
        }
        emptyRing();
    }
    return true;
}

void clsUSBComm::emergencyStopSequence()
{
    auto step = [&](const QByteArray &bytes, bool alsoThree = false) {
        if (exchangeOnLink(bytes, 1) == Exchange::WriteFailed)
            return false;
        return acknowledged(alsoThree);
    };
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
        m_emStopResult = 0xFF;
        QByteArray text;
        text += static_cast<char>(nce::byte(nce::Op::CabText8));
        text += '\0';
        text += QByteArray(nce::kEmStopCabText, 8);
        if (!step(text))
            m_emStopResult = 0xFD;
        return;
    }
    LinkTimeouts slow;
    slow.readInterval = slow.readConstant = milliseconds(8000);
    if (m_port)
        m_port->setTimeouts(slow);
    if (!step(QByteArray(1, static_cast<char>(nce::byte(nce::Op::EnterProgTrack))), true)) {
        m_emStopResult = 0xF7;
    } else {
        m_env.pause(m_env.timing.usbEmStopPause());
        m_emStopResult = step(QByteArray(1, static_cast<char>(nce::byte(nce::Op::ExitProgTrack)))) ? 0xFF : 0xF8;
    }
    if (m_port)
        m_port->setTimeouts(LinkTimeouts{});
}

// ---- Idle scheduler and link check ------------------------------------------------------------------------

void clsUSBComm::checkConnect()
{
    const int c = m_idleCount;
    if (c % 4 == 0 && m_responding && !m_nceMemAccess) {
        m_cabAIUPollActive = true;
        if (m_systemTypeID == 8) {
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
    if (c != 0) {
        m_idleCount = c - 1;
        return;
    }
    m_idleCount = kIdleStart;
    if (!m_nceSoft.startsWith(QLatin1String("6.3")) || m_nceMemAccess || !m_responding)
        return;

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
    if (!ok || stored != m_baudRate) {
        saveSetting(QStringLiteral("Rate"), QString::number(m_baudRate));
        emit Finished(QStringLiteral("CheckConnect - New Baud Rate"));
    }
}

// ---- Cab and AIU polls ------------------------------------------------------------------------------------

void clsUSBComm::reportAIU(int address, quint16 word)
{
    const quint16 old = static_cast<quint16>(m_statusAIU[address]);
    m_statusAIU[address] = static_cast<qint16>(word);
    const quint16 changed = word ^ old;
    if (changed == 0 && m_forceAIUReport == 0)
        return;
    if (m_forceAIUReport > 0)
        --m_forceAIUReport;
    emit AIUChanged(hex2(static_cast<unsigned>(address), 2) + hex2(word, 4) + hex2(changed, 4));
}

// One exchange of a poll; false ends the poll (a failed write also drops the link).
bool clsUSBComm::pollExchange(const QByteArray &bytes, int replyLength, bool raiseReceived)
{
    const Exchange e = exchangeOnLink(bytes, replyLength);
    if (e == Exchange::WriteFailed) {
        linkLost();
        return false;
    }
    if (raiseReceived)
        emit Received(m_rxData);
    return e == Exchange::Complete;
}

void clsUSBComm::pollAIUSerial()
{
    if (m_numberAIUs <= 0)
        return;
    const int a = m_detectedAIUs[takeNext(m_nextAIU, m_numberAIUs)] % kTableSize;
    if (!pollExchange(commandBytes({nce::byte(nce::Op::AiuStatus), static_cast<quint8>(a)}), 2, false))
        return;
    reportAIU(a, static_cast<quint16>(m_rxRecord.data(0) << 8 | m_rxRecord.data(1)));
}

void clsUSBComm::pollAIUUSB()
{
    if (m_numberAIUs <= 0)
        return;
    const int a = m_detectedAIUs[takeNext(m_nextAIU, m_numberAIUs)] % kTableSize;
    if (!pollExchange(commandBytes({nce::byte(nce::Op::SetMemPointer), 0x0B, static_cast<quint8>(2 * a)}), 1, true))
        return;
    if (!pollExchange(commandBytes({nce::byte(nce::Op::ReadMemAtPointer), 2}), 2, true))
        return;
    reportAIU(a, static_cast<quint16>(m_rxRecord.data(1) << 8 | m_rxRecord.data(0)));
}

void clsUSBComm::pollCab()
{
    if (m_numberCabs <= 0)
        return;
    const int p = takeNext(m_nextCab, m_numberCabs);
    const int c = m_detectedCabs[p];

    QString text;
    const quint8 b5 = nce::byte(nce::Op::ReadMemAtPointer);
    if (m_systemTypeID > 3) {
        const quint16 addr = static_cast<quint16>(nce::serialCabPage(c % kTableSize) + nce::kCabParamOffset);
        if (!pollExchange(commandBytes({nce::byte(nce::Op::ReadMem16), static_cast<quint8>(addr >> 8),
                                        static_cast<quint8>(addr & 0xFF)}),
                          16, true))
            return;
        text = m_lastReply.dataHex(0, 6);
    } else if (c >= 2 && c <= 7 && m_systemTypeValid) {
        const quint8 setPointer = nce::byte(nce::Op::SetMemPointer);
        if (!pollExchange(commandBytes({setPointer, static_cast<quint8>(c), nce::kCabParamOffset}), 1, true))
            return;
        if (!pollExchange(commandBytes({b5, 4}), 4, true))
            return;
        text = m_lastReply.dataHex(0, 4);
        if (!pollExchange(commandBytes({b5, 2}), 2, true))
            return;
        text += m_lastReply.dataHex(0, 2);
    } else if (c == 1 && m_systemTypeID == 3 && !m_operateState) {
        const quint8 setPointer = nce::byte(nce::Op::SetMemPointer);
        if (!pollExchange(commandBytes({setPointer, 0x00, static_cast<quint8>(nce::kTwinCabBlock)}), 1, true))
            return;
        for (int k = 0; k < 17; ++k) {
            if (!pollExchange(commandBytes({b5, 4}), 4, false))
                return;
        }
        for (int k = 0; k < 8; ++k) {
            if (!pollExchange(commandBytes({b5, 4}), 4, true))
                return;
            text += m_lastReply.dataHex(0, 4);
        }
    } else {
        return;
    }
    if (text == m_statusCab[p])
        return;
    m_statusCab[p] = text;
    emit CabChanged(hex2(static_cast<unsigned>(c), 2) + text);
}
