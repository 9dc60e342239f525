// What the memory-transfer engines need of the link: the server's command ring (with the reply's id), its
// memory access and poll counts, the command queue and the settings.
#pragma once

#include "link/CommandServer.h"
#include "transfer/TransferLink.h"

#include <QPointer>

class LinkHost;
class MorvaneState;

class LinkTransferPort : public TransferLink
{
public:
    LinkTransferPort(MorvaneState &state, LinkHost &host) : m_ms(state), m_host(host) {}
    void setServer(CommandServer *server);

    quint32 send(const QByteArray &command) override;
    void setMemAccess(bool on) override;
    void setPollCounts(int aius, int cabs) override;
    void clearCommandQueue() override;
    QString setting(const QString &key, const QString &fallback) const override;
    void setSetting(const QString &key, const QString &value) override;
    void trace(const QString &line) override;
    void setPollSuspended(bool suspended) override;
    void setNCEMenuOn(bool on) override;
    void linkLost(bool systemLost) override;
    void systemIdentified(nce::SystemKind kind, const QString &name) override;
    void versionRead(const QString &version) override;
    void askCabRescan() override;
    void startReadsDone() override;
    void consistLoadBegun() override;
    void consistLoadEnded() override;
    void comboLoadEnded() override;
    void comboRestoreEnded() override;

private:
    MorvaneState &m_ms;
    LinkHost &m_host;
    QPointer<CommandServer> m_server;
};
