// The memory watch: the chosen bytes read over and over until the window pauses or closes.
#pragma once

class EngineFrame;
class MorvaneState;
struct TransferState;

class WatchJob
{
public:
    explicit WatchJob(EngineFrame &frame);

    // The watch window closed while a read ran, or asks to pause at the end of the pass.
    void cancelWatch();
    void requestWatchPause();
    void watchSerialStep();
    void watchUsbStep();

private:
    void watchPassEnd();
    void watchFail();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
};
