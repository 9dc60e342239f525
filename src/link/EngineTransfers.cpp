#include "link/EngineTransfers.h"

#include "core/state/TransferWrites.h"
#include "transfer/TransferDriver.h"

void EngineTransfers::startMemoryRead(const ReadRequest &request)
{
    m_driver.run([&request](MemoryTransferEngine &e) { e.startMemoryRead(request); });
}

QString EngineTransfers::startMemoryWrite(const WriteRequest &request)
{
    QString error;
    m_driver.run([&error, &request](MemoryTransferEngine &e) { error = e.startMemoryWrite(request); });
    return error;
}

QString EngineTransfers::startCabMemWrite(const WriteRequest &request)
{
    QString error;
    m_driver.run([&error, &request](MemoryTransferEngine &e) { error = e.startCabMemWrite(request); });
    return error;
}

void EngineTransfers::startScanStep()
{
    m_driver.run([](MemoryTransferEngine &e) { e.startScanStep(); });
}

void EngineTransfers::onReply(const QString &hex, quint32 id) { m_driver.onNCEResponse(hex, id); }

bool EngineTransfers::busy() const { return m_driver.engine().busy(); }

void EngineTransfers::endScanBatch(bool cabsToo) { TransferWrites(m_state).endScanBatch(cabsToo); }

void EngineTransfers::startScanPass() { TransferWrites(m_state).startScanPass(); }

void EngineTransfers::scanFromFirstPage(bool usb) { TransferWrites(m_state).scanFromFirstPage(usb); }

void EngineTransfers::serialScanReset() { TransferWrites(m_state).serialScanReset(); }

void EngineTransfers::forgetTwinRead() { TransferWrites(m_state).forgetTwinRead(); }

void EngineTransfers::resetScan() { TransferWrites(m_state).resetScan(); }

void EngineTransfers::resetIdle() { TransferWrites(m_state).resetIdle(); }

void EngineTransfers::setTurnoutsOnly(bool only) { TransferWrites(m_state).setTurnoutsOnly(only); }

void EngineTransfers::prepareTurnoutRead() { TransferWrites(m_state).prepareTurnoutRead(); }

void EngineTransfers::resetArea() { TransferWrites(m_state).resetArea(); }
