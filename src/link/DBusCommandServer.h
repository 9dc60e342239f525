// The command server reached over a peer-to-peer D-Bus connection (object /clsUSBComm, interface
// org.morvane.clsUSBComm). Requests are sent without waiting; reads and QueueCommand wait for the answer
// for a bounded time, except queueCommandAsync, which hands the id on when the answer comes. Methods and
// signals go through the proxy generated from the server's interface description; properties are written
// without waiting, which the generated proxy would not do.
#pragma once

#include "link/CommandServer.h"

#include <QDBusConnection>
#include <chrono>
#include <memory>

class CommandServerProxy;

class DBusCommandServer : public CommandServer
{
    Q_OBJECT
public:
    DBusCommandServer(const QDBusConnection &connection, QObject *parent = nullptr);
    ~DBusCommandServer() override;

    static constexpr const char *kPath = "/clsUSBComm";
    static constexpr const char *kInterface = "org.morvane.clsUSBComm";

    void connectPort(int port) override;
    void disconnectPort() override;
    void stopAllEvents() override;
    void setEmStop() override;
    void clearEmStop() override;
    void trackPower(bool enable) override;
    quint32 queueCommand(const QByteArray &command) override;
    QueuedCommand queue(const QByteArray &command) override;
    void queueCommandAsync(const QByteArray &command, std::function<void(quint32 id)> taken) override;

    void setNumberAIUs(int n) override;
    void setNumberCabs(int n) override;
    void setNCEMemAccess(bool on) override;
    bool nceMemAccess() override;
    bool cabAIUPollActive() override;
    void setDetectedCab(int index, quint8 address) override;
    void setStatusCab(int index, const QString &status) override;
    void setDetectedAIU(int index, quint8 address) override;
    void setForceAIUReport(int n) override;
    void setSystemTypeID(int id) override;
    void setOperateState(bool active) override;
    void setProgVrfyMode(bool on) override;
    int nextCab() override;
    int nextAIU() override;

    bool isAvailable() const override;
    QDBusConnection connection() const { return m_conn; }

    // How long a call that needs its answer may block.
    static constexpr std::chrono::milliseconds kCallTimeout{2000};

private slots:
    void onFinished(const QString &m) { emit finished(m); }
    void onReceived(const QString &d) { emit received(d); }
    void onEmergencyStop(short s) { emit emergencyStop(s); }
    void onError(const QString &m) { emit error(m); }
    void onNceResponse(const QString &m, uint id) { emit nceResponse(m, id); }
    void onProgramVerify(uchar seq, uchar value, bool ack, uint id) { emit programVerify(seq, value, ack, id); }
    void onAiuChanged(const QString &s) { emit aiuChanged(s); }
    void onCabChanged(const QString &s) { emit cabChanged(s); }

private:
    void setProperty(const QString &name, const QVariant &value);
    QVariant getProperty(const QString &name);

    QDBusConnection m_conn;
    // Generated from the server's interface description.
    std::unique_ptr<CommandServerProxy> m_proxy;
};
