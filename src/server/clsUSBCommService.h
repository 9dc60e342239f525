// The D-Bus face of the command server's object: object path /clsUSBComm, interface org.morvane.clsUSBComm.
// org.morvane.clsUSBComm.xml is the one description of the interface: the adaptor that serves it here and the
// client's proxy are both generated from it (no comments in that file: Qt 6.4's generator skips a file with
// any). Properties and methods forward to clsUSBComm; its signals are passed on unchanged.
//   Morvane44CmndSvr --listen ADDRESS   serves the object peer to peer (the operator's program).
//   Morvane44CmndSvr --session          registers it on the session bus as org.morvane.Morvane44CmndSvr.
// Every call returns at once; the work happens on the server's poll timer and comes back as signals. The uint
// of QueueCommand, NCEResponse and ProgramVerify is the id the server gave the command, so that a client
// matches each reply to its command; QueueCommand answers 0 while the ring is full (the same command may be
// queued again later) or no station takes commands (no link open, or the station reported lost and not yet
// active again: a write of NCECommand then fails with an error), and an InvalidArgs error naming the fault for
// a command string that is malformed (too long, or a count byte that does not match its bytes), as a write of
// NCECommand is refused.
#pragma once

#include <QDBusContext>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>

#include <optional>

class clsUSBComm;

class clsUSBCommService : public QDBusVirtualObject, protected QDBusContext
{
    Q_OBJECT
    Q_PROPERTY(qint16 NextCab READ nextCab)
    Q_PROPERTY(qint16 NextAIU READ nextAIU)
    Q_PROPERTY(bool OperateState READ operateState WRITE setOperateState)
    Q_PROPERTY(qint16 SystemTypeID READ systemTypeID WRITE setSystemTypeID)
    Q_PROPERTY(qint16 NumberCabs READ numberCabs WRITE setNumberCabs)
    Q_PROPERTY(qint16 ForceAIUReport READ forceAIUReport WRITE setForceAIUReport)
    Q_PROPERTY(qint16 NumberAIUs READ numberAIUs WRITE setNumberAIUs)
    Q_PROPERTY(qint16 NCEUSBAddress READ nceUSBAddress WRITE setNceUSBAddress)
    Q_PROPERTY(bool NCEUSBInterface READ nceUSBInterface WRITE setNceUSBInterface)
    Q_PROPERTY(bool NCEMemAccess READ nceMemAccess WRITE setNceMemAccess)
    Q_PROPERTY(bool CabAIUPollActive READ cabAIUPollActive WRITE setCabAIUPollActive)
    Q_PROPERTY(bool ProgVrfyMode READ progVrfyMode WRITE setProgVrfyMode)
    Q_PROPERTY(QByteArray NCECommand READ nceCommand WRITE setNceCommand)
    Q_PROPERTY(QString RxData READ rxData WRITE setRxData)
    Q_PROPERTY(QString TxData READ txData WRITE setTxData)

public:
    static constexpr const char *kObjectPath = "/clsUSBComm";
    static constexpr const char *kInterface = "org.morvane.clsUSBComm";
    static constexpr const char *kServiceName = "org.morvane.Morvane44CmndSvr";
    // A cab's status and the trace texts are a line each; nothing longer is kept. A command string is at most
    // nce::kMaxCommandString bytes. A call with more is refused with an error reply and changes nothing.
    static constexpr int kMaxText = 256;

    explicit clsUSBCommService(clsUSBComm &comm, QObject *parent = nullptr);

    // Serves the object on `connection` at kObjectPath. The object is registered as a virtual object so that
    // its property interface is answered here (see clsUSBCommProperties); its methods and signals still go
    // through the generated adaptor.
    bool registerOn(QDBusConnection &connection);

    // The property interface; every other call goes on to the adaptor.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

    // Why a write of property `name` is refused in the server's present state, or nothing when it is taken.
    std::optional<QString> stateRefusal(const QString &name) const;

    qint16 nextCab() const;
    qint16 nextAIU() const;
    bool operateState() const;
    void setOperateState(bool v);
    qint16 systemTypeID() const;
    void setSystemTypeID(qint16 v);
    qint16 numberCabs() const;
    void setNumberCabs(qint16 v);
    qint16 forceAIUReport() const;
    void setForceAIUReport(qint16 v);
    qint16 numberAIUs() const;
    void setNumberAIUs(qint16 v);
    qint16 nceUSBAddress() const;
    void setNceUSBAddress(qint16 v);
    bool nceUSBInterface() const;
    void setNceUSBInterface(bool v);
    bool nceMemAccess() const;
    void setNceMemAccess(bool v);
    bool cabAIUPollActive() const;
    void setCabAIUPollActive(bool v);
    bool progVrfyMode() const;
    void setProgVrfyMode(bool v);
    QByteArray nceCommand() const;
    void setNceCommand(const QByteArray &v);
    QString rxData() const;
    void setRxData(const QString &v);
    QString txData() const;
    void setTxData(const QString &v);

public slots:
    QString GetStatusCab(qint16 Index);
    void SetStatusCab(qint16 Index, const QString &Loco);
    uchar GetDetectedCabs(qint16 Index);
    void SetDetectedCabs(qint16 Index, uchar Address);
    qint16 GetStatusAIU(qint16 Index);
    void SetStatusAIU(qint16 Index, qint16 iAIUStatus);
    uchar GetDetectedAIUs(qint16 Index);
    void SetDetectedAIUs(qint16 Index, uchar Address);

    qint16 Connect(qint16 Port);
    qint16 Disconnect();
    void StopAllEvents();
    void SetEmStop();
    void ClearEmStop();
    void AckOLoad();
    void TrackPower(bool Enable);
    uint QueueCommand(const QByteArray &Command);

signals:
    void Finished(const QString &Message);
    void Received(const QString &sData);
    void EmergencyStop(qint16 iState);
    void TrackOverload();
    void NoCommands();
    void Error(const QString &Message);
    void NCEResponse(const QString &Message, uint id);
    void ProgramVerify(uchar bySeqNo, uchar byValue, bool bAck, uint id);
    void AIUChanged(const QString &Status);
    void CabChanged(const QString &Status);

private:
    void refuseIndex(qint16 index);
    void refuseArgument(const QString &why);

    clsUSBComm &m_comm;
};
