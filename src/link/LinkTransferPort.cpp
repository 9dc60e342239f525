#include "link/LinkTransferPort.h"

#include "core/MorvaneState.h"
#include "link/CommandServer.h"
#include "link/LinkHost.h"

void LinkTransferPort::setServer(CommandServer *server) { m_server = server; }

quint32 LinkTransferPort::send(const QByteArray &command) { return m_server ? m_server->queueCommand(command) : 0; }

void LinkTransferPort::setMemAccess(bool on)
{
    if (m_server)
        m_server->setNCEMemAccess(on);
}

void LinkTransferPort::setPollCounts(int aius, int cabs)
{
    if (m_server) {
        m_server->setNumberAIUs(aius);
        m_server->setNumberCabs(cabs);
    }
}

void LinkTransferPort::clearCommandQueue() { m_ms.queue.ClearCommandQueue(); }

QString LinkTransferPort::setting(const QString &key, const QString &fallback) const
{
    return m_host.setting(key, fallback).toString();
}

void LinkTransferPort::setSetting(const QString &key, const QString &value) { m_host.setSetting(key, value); }

void LinkTransferPort::trace(const QString &line) { m_ms.log.trace(line); }

void LinkTransferPort::setPollSuspended(bool suspended) { m_ms.linkOwned().bPollSuspended = suspended; }

void LinkTransferPort::setNCEMenuOn(bool on) { m_ms.linkOwned().bNCEMenuOn = on; }

void LinkTransferPort::linkLost(bool systemLost)
{
    m_ms.linkOwned().bConnected = false;
    if (systemLost)
        m_ms.linkOwned().bSystemFound = false;
}

void LinkTransferPort::systemIdentified(nce::SystemKind kind, const QString &name)
{
    m_ms.linkOwned().iSystemType = kind;
    m_ms.linkOwned().sSystemName = name;
}

void LinkTransferPort::versionRead(const QString &version) { m_ms.linkOwned().sNCEVersion = version; }

void LinkTransferPort::askCabRescan() { m_ms.linkOwned().bNCECabRescan = m_ms.linkOwned().bUserNCECabScan = true; }

void LinkTransferPort::startReadsDone() { m_ms.startupOwned().bStartReadsDone = true; }

void LinkTransferPort::consistLoadBegun() { m_ms.linkOwned().bLoadedCnst = true; }

void LinkTransferPort::consistLoadEnded() { m_ms.linkOwned().bLoadNCECnst = false; }

void LinkTransferPort::comboLoadEnded() { m_ms.linkOwned().bLoadComboSyst = false; }

void LinkTransferPort::comboRestoreEnded()
{
    m_ms.linkOwned().bManComboRest = false;
    m_ms.linkOwned().bLoadedCnst = false;
    m_ms.linkOwned().bLoadNCECnst = true;
    askCabRescan();
}
