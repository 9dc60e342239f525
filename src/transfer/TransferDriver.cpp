#include "transfer/TransferDriver.h"

TransferDriver::TransferDriver(MorvaneState &global, TransferLink &link, TransferView &view, TransferItems &items,
                               TransferCabs &cabs, QObject *parent)
    : QObject(parent)
{
    m_elapsed.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_engine = std::make_unique<MemoryTransferEngine>(
        global, link, view, items, cabs, [this] { return std::chrono::milliseconds(m_elapsed.elapsed()); });
    connect(&m_timer, &QTimer::timeout, this, [this] { run([](MemoryTransferEngine &e) { e.onWake(); }); });
}

void TransferDriver::onNCEResponse(const QString &hex, uint id)
{
    run([&](MemoryTransferEngine &e) { e.onReply(hex, id); });
}

void TransferDriver::rearm()
{
    const auto wake = m_engine->nextWake();
    if (!wake) {
        m_timer.stop();
        return;
    }
    const qint64 due = std::max<qint64>(0, wake->count() - m_elapsed.elapsed());
    m_timer.start(static_cast<int>(std::min<qint64>(due, 60000)));
}
