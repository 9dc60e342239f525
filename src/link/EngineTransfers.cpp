#include "link/EngineTransfers.h"

#include "transfer/TransferDriver.h"
#include "transfer/TransferState.h"

void EngineTransfers::setRange(std::uint32_t start, std::uint32_t end)
{
    m_state.lngStartAddr = start;
    m_state.lngEndAddr = end;
}

void EngineTransfers::startMemoryRead()
{
    m_driver.run([](MemoryTransferEngine &e) { e.startMemoryRead(); });
}

void EngineTransfers::setMacroRead(bool retrieve, int firstMacro, const QString &backupName)
{
    m_state.bLoadNCEMacr = retrieve;
    m_state.sFirstMacro = QString::number(firstMacro);
    m_state.sMacroBackupFile = backupName;
}

void EngineTransfers::setRestoreText(const QString &text)
{
    m_state.sNCERestore = text;
}

QString EngineTransfers::startMemoryWrite()
{
    QString error;
    m_driver.run([&error](MemoryTransferEngine &e) { error = e.startMemoryWrite(); });
    return error;
}

QString EngineTransfers::startCabMemWrite()
{
    QString error;
    m_driver.run([&error](MemoryTransferEngine &e) { error = e.startCabMemWrite(); });
    return error;
}

void EngineTransfers::startScanStep()
{
    m_driver.run([](MemoryTransferEngine &e) { e.startScanStep(); });
}

void EngineTransfers::onReply(const QString &hex, quint32 id)
{
    m_driver.onNCEResponse(hex, id);
}

bool EngineTransfers::busy() const
{
    return m_driver.engine().busy();
}
