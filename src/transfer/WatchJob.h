// The memory watch: the chosen bytes read over and over until the window pauses or closes.
#pragma once

#include <QString>

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferRequest.h"

class EngineFrame;

class WatchJob : public MemoryJob, private JobContext
{
public:
    WatchJob(EngineFrame &frame, const JobServices &services);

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

    QString m_text;       // the pass being read, as the window shows it
    int m_respCount = 0;  // the reads of the line in hand
    bool m_pause = false; // the window asked to pause at the end of the pass
};
