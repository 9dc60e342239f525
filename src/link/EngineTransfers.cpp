#include "link/EngineTransfers.h"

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

void EngineTransfers::endScanBatch(bool cabsToo) { m_driver.engine().endScanBatch(cabsToo); }

void EngineTransfers::startScanPass() { m_driver.engine().startScanPass(); }

void EngineTransfers::scanFromFirstPage(bool usb) { m_driver.engine().scanFromFirstPage(usb); }

void EngineTransfers::serialScanReset() { m_driver.engine().serialScanReset(); }

void EngineTransfers::forgetTwinRead() { m_driver.engine().forgetTwinRead(); }

void EngineTransfers::resetScan() { m_driver.engine().resetScan(); }

void EngineTransfers::resetIdle() { m_driver.engine().resetIdle(); }

void EngineTransfers::setTurnoutsOnly(bool only) { m_driver.engine().setTurnoutsOnly(only); }

void EngineTransfers::prepareTurnoutRead() { m_driver.engine().prepareTurnoutRead(); }

void EngineTransfers::resetArea() { m_driver.engine().resetArea(); }
