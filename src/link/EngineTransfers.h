// The memory-transfer engines of the program, as the link hands over to them.
#pragma once

#include "link/MemoryTransfers.h"

class TransferDriver;
struct TransferState;

class EngineTransfers : public MemoryTransfers
{
public:
    EngineTransfers(TransferDriver &driver, TransferState &state) : m_driver(driver), m_state(state) {}

    void setRange(std::uint32_t start, std::uint32_t end) override;
    void startMemoryRead() override;
    void setMacroRead(bool retrieve, int firstMacro, const QString &backupName) override;
    void setRestoreText(const QString &text) override;
    QString startMemoryWrite() override;
    QString startCabMemWrite() override;
    void startScanStep() override;
    void onReply(const QString &hex, quint32 id) override;
    bool busy() const override;

private:
    TransferDriver &m_driver;
    TransferState &m_state;
};
