// The memory-transfer engines of the program, as the link hands over to them; the points where the link starts the
// transfers' flags afresh go to the flags' writer.
#pragma once

#include "link/MemoryTransfers.h"

class MorvaneState;
class TransferDriver;

class EngineTransfers : public MemoryTransfers
{
public:
    EngineTransfers(TransferDriver &driver, MorvaneState &state) : m_driver(driver), m_state(state) {}

    void startMemoryRead(const ReadRequest &request) override;
    QString startMemoryWrite(const WriteRequest &request) override;
    QString startCabMemWrite(const WriteRequest &request) override;
    void startScanStep() override;
    void onReply(const QString &hex, quint32 id) override;
    bool busy() const override;
    void endScanBatch(bool cabsToo) override;
    void startScanPass() override;
    void scanFromFirstPage(bool usb) override;
    void serialScanReset() override;
    void forgetTwinRead() override;
    void resetScan() override;
    void resetIdle() override;
    void setTurnoutsOnly(bool only) override;
    void prepareTurnoutRead() override;
    void resetArea() override;

private:
    TransferDriver &m_driver;
    MorvaneState &m_state;
};
