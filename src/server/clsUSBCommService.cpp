/*
 * Puts a clsUSBComm on D-Bus and forwards each call to it. The constructor re-emits every signal
 * of the comm object as this object's own, for the adaptor to carry. registerOn registers the
 * object as a virtual object, so handleMessage sees each incoming call first. handleMessage sends
 * a reply only when clsUSBCommProperties::answer produces one for this object; every other call
 * falls through to the adaptor, which invokes the slots below. Slots check lengths and indexes and
 * forward to m_comm. A refused call gets an InvalidArgs error reply only when it arrives over
 * D-Bus; a direct C++ caller gets just the default value.
 */
#include "clsUSBCommService.h"

#include "clsUSBComm.h"
#include "clsUSBCommAdaptor.h"
#include "clsUSBCommProperties.h"
#include "nce/CommandString.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

clsUSBCommService::clsUSBCommService(clsUSBComm &comm, QObject *parent) : QDBusVirtualObject(parent), m_comm(comm)
{
    // The adaptor, a child of this object, serves the interface and relays its signals.
    new ClsUSBCommAdaptor(this);
    // Each connection is signal to signal, so every emission from comm is emitted again by this
    // object without change.
    connect(&comm, &clsUSBComm::Finished, this, &clsUSBCommService::Finished);
    connect(&comm, &clsUSBComm::Received, this, &clsUSBCommService::Received);
    connect(&comm, &clsUSBComm::EmergencyStop, this, &clsUSBCommService::EmergencyStop);
    connect(&comm, &clsUSBComm::TrackOverload, this, &clsUSBCommService::TrackOverload);
    connect(&comm, &clsUSBComm::NoCommands, this, &clsUSBCommService::NoCommands);
    connect(&comm, &clsUSBComm::Error, this, &clsUSBCommService::Error);
    connect(&comm, &clsUSBComm::NCEResponse, this, &clsUSBCommService::NCEResponse);
    connect(&comm, &clsUSBComm::ProgramVerify, this, &clsUSBCommService::ProgramVerify);
    connect(&comm, &clsUSBComm::AIUChanged, this, &clsUSBCommService::AIUChanged);
    connect(&comm, &clsUSBComm::CabChanged, this, &clsUSBCommService::CabChanged);
}

bool clsUSBCommService::registerOn(QDBusConnection &connection)
{
    // Qt keeps a virtual object's register option as its node's export flags, and passes a call that
    // handleMessage leaves to the adaptors only when they include ExportAdaptors: the option is given as that.
    return connection.registerVirtualObject(
        QString::fromLatin1(kObjectPath), this,
        static_cast<QDBusConnection::VirtualObjectRegisterOption>(QDBusConnection::ExportAdaptors));
}

bool clsUSBCommService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    // An empty optional means answer made no reply for this message. Returning false then hands
    // the call on; otherwise the reply goes back on the connection the call came in on.
    const std::optional<QDBusMessage> reply = clsUSBCommProperties::answer(message, *this);
    if (!reply)
        return false;
    connection.send(*reply);
    return true;
}

// The introspection data gets nothing from this object itself; it returns an empty string for
// every path.
QString clsUSBCommService::introspect(const QString &) const { return {}; }

std::optional<QString> clsUSBCommService::stateRefusal(const QString &name) const
{
    // NCECommand is the only name this ever refuses, and only while comm reports that it takes no
    // commands. Every other property name, and NCECommand while commands are taken, returns
    // nothing.
    if (name == QLatin1String("NCECommand") && !m_comm.takesCommands())
        return QStringLiteral("NCECommand refused: no command station answers now; the command was not queued");
    return std::nullopt;
}

// These property accessors forward straight to m_comm with no checks here; any range handling is
// comm's.
qint16 clsUSBCommService::nextCab() const { return m_comm.nextCab(); }
qint16 clsUSBCommService::nextAIU() const { return m_comm.nextAIU(); }
bool clsUSBCommService::operateState() const { return m_comm.operateState(); }
void clsUSBCommService::setOperateState(bool v) { m_comm.setOperateState(v); }
qint16 clsUSBCommService::systemTypeID() const { return m_comm.systemTypeID(); }
void clsUSBCommService::setSystemTypeID(qint16 v) { m_comm.setSystemTypeID(v); }
qint16 clsUSBCommService::numberCabs() const { return m_comm.numberCabs(); }
void clsUSBCommService::setNumberCabs(qint16 v) { m_comm.setNumberCabs(v); }
qint16 clsUSBCommService::forceAIUReport() const { return m_comm.forceAIUReport(); }
void clsUSBCommService::setForceAIUReport(qint16 v) { m_comm.setForceAIUReport(v); }
qint16 clsUSBCommService::numberAIUs() const { return m_comm.numberAIUs(); }
void clsUSBCommService::setNumberAIUs(qint16 v) { m_comm.setNumberAIUs(v); }
qint16 clsUSBCommService::nceUSBAddress() const { return m_comm.nceUSBAddress(); }
void clsUSBCommService::setNceUSBAddress(qint16 v) { m_comm.setNceUSBAddress(v); }
bool clsUSBCommService::nceUSBInterface() const { return m_comm.nceUSBInterface(); }
void clsUSBCommService::setNceUSBInterface(bool v) { m_comm.setNceUSBInterface(v); }
bool clsUSBCommService::nceMemAccess() const { return m_comm.nceMemAccess(); }
void clsUSBCommService::setNceMemAccess(bool v) { m_comm.setNceMemAccess(v); }
bool clsUSBCommService::cabAIUPollActive() const { return m_comm.cabAIUPollActive(); }
void clsUSBCommService::setCabAIUPollActive(bool v) { m_comm.setCabAIUPollActive(v); }
bool clsUSBCommService::progVrfyMode() const { return m_comm.progVrfyMode(); }
void clsUSBCommService::setProgVrfyMode(bool v) { m_comm.setProgVrfyMode(v); }
QByteArray clsUSBCommService::nceCommand() const { return m_comm.nceCommand(); }
void clsUSBCommService::setNceCommand(const QByteArray &v) { m_comm.setNceCommand(v); }
QString clsUSBCommService::rxData() const { return m_comm.rxData(); }
void clsUSBCommService::setRxData(const QString &v) { m_comm.setRxData(v); }
QString clsUSBCommService::txData() const { return m_comm.txData(); }
void clsUSBCommService::setTxData(const QString &v) { m_comm.setTxData(v); }

void clsUSBCommService::refuseArgument(const QString &why)
{
    // sendErrorReply makes Qt answer the call with this error in place of the slot's return value.
    // An in-process caller has no D-Bus message to answer, so the refusal is silent and it sees
    // only the default result.
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, why);
}

void clsUSBCommService::refuseIndex(qint16 index)
{
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Index %1 out of range 0..63").arg(index));
}

QString clsUSBCommService::GetStatusCab(qint16 Index)
{
    // An empty optional marks an index comm rejects. The caller then gets the error reply, or an
    // empty string when called in-process.
    const auto v = m_comm.statusCab(Index);
    if (!v)
        refuseIndex(Index);
    return v.value_or(QString());
}

void clsUSBCommService::SetStatusCab(qint16 Index, const QString &Loco)
{
    // Length is checked before the index, so a text that is too long is refused even with a bad
    // index, and nothing is stored. Example: a 300-character text gives "at most 256 characters;
    // this one has 300". size() counts UTF-16 units, not characters on screen.
    if (Loco.size() > kMaxText) {
        refuseArgument(QStringLiteral("A cab status text is at most %1 characters; this one has %2")
                           .arg(kMaxText)
                           .arg(Loco.size()));
        return;
    }
    // A false return means comm rejected the index and stored nothing.
    if (!m_comm.setStatusCab(Index, Loco))
        refuseIndex(Index);
}

uchar clsUSBCommService::GetDetectedCabs(qint16 Index)
{
    const auto v = m_comm.detectedCab(Index);
    if (!v)
        refuseIndex(Index);
    // In-process, a rejected index returns 0, which cannot be told apart from a stored 0.
    return v.value_or(0);
}

void clsUSBCommService::SetDetectedCabs(qint16 Index, uchar Address)
{
    if (!m_comm.setDetectedCab(Index, Address))
        refuseIndex(Index);
}

qint16 clsUSBCommService::GetStatusAIU(qint16 Index)
{
    const auto v = m_comm.statusAIU(Index);
    if (!v)
        refuseIndex(Index);
    return v.value_or(0);
}

void clsUSBCommService::SetStatusAIU(qint16 Index, qint16 iAIUStatus)
{
    if (!m_comm.setStatusAIU(Index, iAIUStatus))
        refuseIndex(Index);
}

uchar clsUSBCommService::GetDetectedAIUs(qint16 Index)
{
    const auto v = m_comm.detectedAIU(Index);
    if (!v)
        refuseIndex(Index);
    return v.value_or(0);
}

void clsUSBCommService::SetDetectedAIUs(qint16 Index, uchar Address)
{
    if (!m_comm.setDetectedAIU(Index, Address))
        refuseIndex(Index);
}

// These control calls return comm's result unchanged and add no checks of their own.
qint16 clsUSBCommService::Connect(qint16 Port) { return m_comm.connectPort(Port); }
qint16 clsUSBCommService::Disconnect() { return m_comm.disconnectLink(); }
void clsUSBCommService::StopAllEvents() { m_comm.stopAllEvents(); }
void clsUSBCommService::SetEmStop() { m_comm.setEmStop(); }
void clsUSBCommService::ClearEmStop() { m_comm.clearEmStop(); }
void clsUSBCommService::AckOLoad() { m_comm.ackOLoad(); }
void clsUSBCommService::TrackPower(bool Enable) { m_comm.trackPower(Enable); }
uint clsUSBCommService::QueueCommand(const QByteArray &Command)
{
    // The size check runs first, so an oversized frame is reported as too long rather than
    // malformed. Either refusal returns 0 and queues nothing.
    if (Command.size() > nce::kMaxCommandString) {
        refuseArgument(QStringLiteral("A command string is at most %1 bytes; this one has %2")
                           .arg(nce::kMaxCommandString)
                           .arg(Command.size()));
        return 0;
    }
    // A malformed frame is the caller's fault and fails again however often it is sent: it is refused with
    // why; 0 stays the answer of a full ring, which takes the same frame once it has room.
    if (const QString fault = nce::checkCommandString(Command); !fault.isEmpty()) {
        refuseArgument(QStringLiteral("Not a command string: %1").arg(fault));
        return 0;
    }
    // Returns the id comm gives the command, or 0 with no error reply when comm does not queue it.
    return m_comm.queueCommand(Command);
}
