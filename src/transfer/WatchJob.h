// The memory watch: the chosen bytes read over and over until the window pauses or closes.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferRequest.h"

class EngineFrame;
struct TransferState;

class WatchJob : public MemoryJob
{
public:
    WatchJob(EngineFrame &frame, const JobServices &services, TransferState &state);

    void startWatch(const ReadRequest &request);
    // The watch window closed while a read ran, or asks to pause at the end of the pass.
    void cancelWatch();
    void requestWatchPause();
    bool running() const override;
    void step() override;

private:
    void watchSerialStep();
    void watchUsbStep();
    void watchPassEnd();
    void watchFail();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
    TransferLink &m_link;
    TransferView &m_view;
};
