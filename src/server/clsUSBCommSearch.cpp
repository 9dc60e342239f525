// The command server's search for stations: probing the ports, setting up a link and matching its baud rate,
// identifying the system behind it and opening the one the user chose.
#include "clsUSBComm.h"

#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "PortDiscovery.h"

#include <QSettings>
#include <utility>

using namespace std::chrono;

namespace {

// "96", "19", "38": the first two digits of a baud rate, as the set-up trace shows it.
QString rateDigits(qint32 rate) { return QString::number(rate).left(2); }

} // namespace

// Takes the identification fields from the members identifySystem last filled, so it must follow a
// successful identification of `link`. Every field is stored as text. The USB flag becomes "1" or
// "0".
clsUSBComm::FoundSystem clsUSBComm::identifiedEntry(const SerialLink &link, const QString &path) const
{
    FoundSystem f;
    f.handle = QString::number(link.handle());
    f.path = path;
    f.rate = QString::number(m_baudRate);
    f.usb = m_nceUSBInterface ? QStringLiteral("1") : QStringLiteral("0");
    f.type = m_nceType;
    f.sysId = QString::number(m_systemTypeID);
    f.cfg = QString::number(m_nceCfig);
    f.soft = m_nceSoft;
    return f;
}

// The entry's fields are placed between "-#" markers, and the set-up trace is appended after them.
QString clsUSBComm::foundText(int entry, const QString &trace) const
{
    const FoundSystem &f = m_found[static_cast<std::size_t>(entry)];
    return QStringLiteral("System Connect Success @%1-#:Handle=%2:Port=%3:Rate=%4:NCE-USB=%5"
                          ":NCEType=%6:NCESyID=%7:NCECfig=%8:NCESoft=%9-#")
               .arg(entry)
               .arg(f.handle, PortDiscovery::displayName(f.path), f.rate, f.usb, f.type, f.sysId, f.cfg, f.soft) +
           trace;
}

// Closes the links kept from the previous scan and clears the found entries before walking every
// listed port. A port that opens and answers at a matched rate is identified. Its link is kept
// open in m_scanPorts even when identification fails. Found systems are numbered from 1, and the
// scan stops at the fourth. It returns how many were found.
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
        // The trace restarts with each port's path, and setUpPort appends its steps to it.
        m_setupTrace = path;
        auto link = m_env.makeLink();
        if (!link->open(path))
            continue; // missing or in use by another program: passed over silently
        if (!setUpPort(*link))
            continue;
        if (m_responding) {
            if (identifySystem(*link, true) == 1) {
                ++count;
                // Numbering starts at 1, so the first system found fills entry 1, and a scan fills
                // at most entries 1 to 4.
                m_found[count] = identifiedEntry(*link, path);
                saveSetting(QStringLiteral("NCE-USB"), m_found[count].usb);
                emit Finished(foundText(count, m_setupTrace));
            }
            m_scanPorts.push_back(std::move(link));
            // The settle pause follows only ports that answered. m_responding is cleared so that
            // the next port starts unanswered.
            m_env.pause(m_env.timing.scanSettle());
            m_responding = false;
        }
        if (count == 4)
            break;
    }
    return count;
}

// Sends one Nop. The station counts as answering only when at least one byte comes back and the
// first is an acknowledgement.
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

// The trace records each stage. A lowercase letter marks a failure, so a link already at 9600 that
// answers at once adds "-BTG96S96". 9600 is tried first, then matchBaudRate tries the other rates.
// Any failure closes the link and raises Error with the trace.
bool clsUSBComm::setUpPort(SerialLink &link)
{
    m_setupTrace += QStringLiteral("-B"); // buffers: nothing to size on this platform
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
    // The record starts as a single zero byte, so data(0) cannot hold a byte left by an earlier
    // port.
    m_rxRecord.setData(QByteArray(1, '\0'));
    // The first Nop's answer is not used. Only the second one decides.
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

// Tries 9600, 19200 and 38400 in turn, adding "R1", "R2" and so on as each rate is set. A station
// answering at 19200 ends the trace with "R1R2M2Set19". A rate that cannot be set closes the link
// with "r" and the try number. When no rate answers, "m4" is added, and the line is left at 19200
// with m_responding false.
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

// Returns 1 when identified and 0 otherwise, leaving a code in m_nceCfig. 9 means no full version
// reply and 15 an unknown version. 10 and 11 mean the bus address got no reply or no
// acknowledgement, 12 and 13 mean the memory pointer did, and 14 means a name read failed. Without
// `readName` it stops once the cab-bus address is set.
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
    // Version bytes 7, 3, 2 give "7.3.2", whose head "7.3." marks a USB interface. A head of
    // "6.2." is the serial PowerPro, and any other head gives code 15.
    m_nceSoft = QStringLiteral("%1.%2.%3").arg(major).arg(m_rxRecord.data(1)).arg(m_rxRecord.data(2));
    const QString head = m_nceSoft.left(4);
    const bool usb = head == QLatin1String("7.3.") || head == QLatin1String("6.3.");
    m_nceUSBInterface = usb;
    if (!usb && head != QLatin1String("6.2.")) {
        m_nceCfig = 15;
        return 0;
    }
    // On USB the third version byte is the configuration code. It chooses the bus address and the
    // fallback type name.
    m_nceCfig = m_rxRecord.data(2);
    if (!usb) {
        m_nceType = QStringLiteral("PowerPro");
        m_nceCfig = 8;
        m_systemTypeID = kindId(nce::SystemKind::PowerPro);
        return 1;
    }

    // Major version 7 names codes 0 to 7 from the first table, other versions name codes 0 to 3
    // from the second, and codes outside those ranges are "NotDefnd".
    static const char *const kTableA[] = {"PowerCab", "SmBoost5", "SmBoost5", "PCabTwin",
                                          "PowerCab", "SmBoost3", "PowerPro", "AllSysts"};
    static const char *const kTableB[] = {"PowerCab", "SmBoost3", "PowerPro", "AllSysts"};
    auto typeByCode = [&](int code) {
        if (major == 7)
            return QString::fromLatin1(code >= 0 && code < 8 ? kTableA[code] : "NotDefnd");
        return QString::fromLatin1(code >= 0 && code < 4 ? kTableB[code] : "NotDefnd");
    };

    const int code = m_nceCfig;
    // Major 7 with code 1, 2, 3 or 7 takes the high bus address. Codes 0, 4, 5 and 6, and any
    // major-6 station, take the low address.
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
    // A station on the low address is named only from its code, and its system type is set to 0.
    if (m_nceUSBAddress == nce::kUsbBusAddressLow) {
        m_nceType = typeByCode(code);
        m_systemTypeID = 0;
        return 1;
    }
    // The pointer is set to 0x0A00 and the first 4 bytes read there are discarded. The pointer is
    // then set to 0x0A04, and five 4-byte reads build a 20-byte name. Only reads that complete add
    // bytes to it.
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
    // Types are matched by text found anywhere in the name. When none matches, the type is named
    // from the code, with system kind None.
    if (name.contains("POWERCAB")) {
        m_nceType = QStringLiteral("PowerCab");
        m_systemTypeID = kindId(nce::SystemKind::PowerCab);
    } else if (name.contains("SB5")) {
        m_nceType = QStringLiteral("SmBoost5");
        m_systemTypeID = kindId(nce::SystemKind::SB5);
    } else if (name.contains("DCC TWIN")) {
        m_nceType = QStringLiteral("DCC-Twin");
        m_systemTypeID = kindId(nce::SystemKind::DccTwin);
    } else {
        m_nceType = typeByCode(code);
        m_systemTypeID = kindId(nce::SystemKind::None);
    }
    return result;
}

// Opens found entry `k` as the working link, first closing any current port and clearing the poll
// state. Only the first open after a search trusts the entry. Later opens identify the station
// again and refuse one that cannot be identified. Port, rate and the kind of system are saved to
// the settings only after the link answers.
bool clsUSBComm::openSelectedSystem(int k)
{
    FoundSystem &entry = m_found[static_cast<std::size_t>(k)];
    // Only the first open after the search that filled the entry can rely on what the search found.
    const bool again = std::exchange(entry.opened, true);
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
    // The trace length is noted so that only this set-up's steps go with the entry's path.
    const qsizetype traceFrom = m_setupTrace.size();
    setUpPort(*m_port);
    if (!m_responding) {
        m_port.reset();
        return false;
    }
    m_linkOpen = true;
    if (again && !identifyEntryAgain(k, entry.path + m_setupTrace.mid(traceFrom))) {
        // Whatever answers cannot be told apart: it is not taken for the station the entry describes.
        closePort();
        m_linkOpen = m_responding = false;
        return false;
    }
    saveSetting(QStringLiteral("Port"), entry.path);
    saveSetting(QStringLiteral("Rate"), entry.rate);
    const QString usb = entry.usb == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    // On the first open, identification without the name read sets the cab-bus address again. A
    // serial station's code is set to 8 first.
    if (!again) {
        if (!m_nceUSBInterface)
            m_nceCfig = 8;
        identifySystem(*m_port, false);
    }
    saveSetting(QStringLiteral("NCE-USB"), usb);
    saveConnectionKinds(entry);
    // m_linkOpen can be cleared while identifySystem runs.
    if (!m_linkOpen) {
        // The line failed during identification.
        closePort();
        return false;
    }
    return true;
}

// Identifies the station on m_port again. When it matches entry `k`, nothing changes. Otherwise
// the entry is replaced, still marked opened, and Finished announces the new fields with `trace`.
// It fails only when identification fails or the link closed during it.
bool clsUSBComm::identifyEntryAgain(int k, const QString &trace)
{
    if (identifySystem(*m_port, true) != 1 || !m_linkOpen)
        return false;
    FoundSystem &entry = m_found[static_cast<std::size_t>(k)];
    FoundSystem now = identifiedEntry(*m_port, entry.path);
    if (now.sameSystem(entry))
        return true;
    now.opened = true;
    entry = now;
    emit Finished(foundText(k, trace));
    return true;
}

// Checks that the connected entry still describes the station that answers. A connect port outside
// 1 to 4 has no entry to compare and passes. The type id and its validity are saved first because
// identifySystem overwrites them.
bool clsUSBComm::answeringStationIdentified()
{
    const int k = m_connectPort;
    if (k < 1 || k > 4)
        return true;
    const FoundSystem was = m_found[static_cast<std::size_t>(k)];
    const qint16 typeId = m_systemTypeID;
    const bool typeValid = m_systemTypeValid;
    if (!identifyEntryAgain(k, was.path))
        return false;
    const FoundSystem &now = m_found[static_cast<std::size_t>(k)];
    if (now.sameSystem(was)) {
        // The same station: the link goes on as the client set it up.
        m_systemTypeID = typeId;
        m_systemTypeValid = typeValid;
        return true;
    }
    // Another station: nothing the client told the polls about the first one holds for it.
    resetPollState();
    m_nceType = now.type;
    m_systemTypeID = static_cast<qint16>(now.sysId.toInt());
    saveSetting(QStringLiteral("NCE-USB"), now.usb);
    saveConnectionKinds(now);
    return true;
}

// The code and software version come from the members, while the type and system id come from
// `entry`.
void clsUSBComm::saveConnectionKinds(const FoundSystem &entry)
{
    saveSetting(QStringLiteral("NCECfig"), QString::number(m_nceCfig));
    saveSetting(QStringLiteral("NCESoft"), m_nceSoft);
    saveSetting(QStringLiteral("NCEType"), entry.type);
    saveSetting(QStringLiteral("NCESyID"), entry.sysId);
}

// Every setting lives under the "Start/" group of the same QSettings scope. A key never saved
// reads as an empty string.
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
