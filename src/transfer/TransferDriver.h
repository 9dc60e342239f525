// Runs a MemoryTransferEngine on the Qt event loop: hands it each reply of the server and wakes it for paced sends
// and watchdogs with a single-shot timer on a monotonic clock.
#pragma once

#include "transfer/MemoryTransferEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class TransferDriver : public QObject
{
    Q_OBJECT
public:
    TransferDriver(MorvaneState &global, TransferLink &link, TransferView &view, TransferItems &items,
                   TransferCabs &cabs, QObject *parent = nullptr);

    MemoryTransferEngine &engine() { return *m_engine; }
    const MemoryTransferEngine &engine() const { return *m_engine; }

    // Every engine call goes through here so that the timer follows the engine's next wake.
    template <typename F>
    void run(F &&f)
    {
        f(*m_engine);
        rearm();
    }

public slots:
    void onNCEResponse(const QString &hex, uint id);

private:
    void rearm();

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::unique_ptr<MemoryTransferEngine> m_engine;
};
