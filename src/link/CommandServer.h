// The operator's program's view of the command server object: the calls the link makes and the events it
// raises. The D-Bus client implements it; tests drive the link with a fake.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// What became of a command string handed to the server: queued under the id its reply will carry, refused by the
// server (its ring full, or no station answering), not delivered to it (it has gone), or not answered in time:
// then the server may still have queued it and may send it.
struct QueuedCommand {
    enum class Result { Queued, Refused, Unreachable, NoAnswer };
    Result result = Result::Unreachable;
    quint32 id = 0;
};

class CommandServer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CommandServer() override = default;

    // Methods of the server; each only posts a request that the server serves on its own tick.
    virtual void connectPort(int port) = 0;
    virtual void disconnectPort() = 0;
    virtual void stopAllEvents() = 0;
    virtual void setEmStop() = 0;
    virtual void clearEmStop() = 0;
    virtual void trackPower(bool enable) = 0;
    // Queues one command string; returns the id its reply will carry, 0 when it was refused.
    virtual quint32 queueCommand(const QByteArray &command) = 0;
    // The same, telling a refusal apart from a server that did not answer.
    virtual QueuedCommand queue(const QByteArray &command)
    {
        const quint32 id = queueCommand(command);
        return {id != 0 ? QueuedCommand::Result::Queued : QueuedCommand::Result::Refused, id};
    }
    // The same without waiting for the server: `taken` gets the id (0: refused) once the server has answered,
    // or never when the server goes away first. A caller that must not hold its thread uses this.
    virtual void queueCommandAsync(const QByteArray &command, std::function<void(quint32 id)> taken)
    {
        taken(queueCommand(command));
    }

    // Properties.
    virtual void setNumberAIUs(int n) = 0;
    virtual void setNumberCabs(int n) = 0;
    virtual void setNCEMemAccess(bool on) = 0;
    virtual bool nceMemAccess() = 0;
    virtual bool cabAIUPollActive() = 0;
    virtual void setDetectedCab(int index, quint8 address) = 0;
    virtual void setStatusCab(int index, const QString &status) = 0;
    virtual void setDetectedAIU(int index, quint8 address) = 0;
    virtual void setForceAIUReport(int n) = 0;
    virtual void setSystemTypeID(int id) = 0;
    virtual void setOperateState(bool active) = 0;
    // Program/verify mode: every answer is reported by ProgramVerify as well.
    virtual void setProgVrfyMode(bool on) = 0;
    virtual int nextCab() = 0;
    virtual int nextAIU() = 0;

    // False once the server can no longer be reached.
    virtual bool isAvailable() const = 0;

signals:
    void finished(const QString &message);
    void received(const QString &data);
    void emergencyStop(int state);
    void error(const QString &message);
    void nceResponse(const QString &record, quint32 id);
    void programVerify(quint8 seqNo, quint8 value, bool ack, quint32 id);
    void aiuChanged(const QString &status);
    void cabChanged(const QString &status);
};
