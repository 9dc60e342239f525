// Cab memory writes: the write image of a page checked whole, then the serial 8-byte writes or the USB byte
// writes, and the DCC Twin's shared block of its own cabs.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferRequest.h"

#include <QString>

#include <cstdint>

class EngineFrame;
struct TransferState;

class CabWriteJob : public MemoryJob
{
public:
    CabWriteJob(EngineFrame &frame, const JobServices &services, TransferState &state);

    // Checks the text whole first; returns the error shown (empty when the write started).
    QString startCabMemWrite(const WriteRequest &request);
    bool running() const override;
    void step() override;

private:
    QString checkPages();
    bool buildCabImage(std::uint32_t page, QString *error);
    int cabWriteByte(int k) const;
    void serialCabWriteStep();
    void usbCabWriteStep();
    void twinBlockStep();
    void cabWritePageDone();
    void startCabPage(bool paced);
    void cabWriteFinish();
    void cabWriteFail();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
    TransferLink &m_link;
    TransferView &m_view;
};
