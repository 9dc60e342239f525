// The setup read: after the block read of the setup area, the version and, on the serial PowerPro, the
// software date, then the setup window.
#pragma once

class EngineFrame;
class MorvaneState;
struct TransferState;

class SetupReadJob
{
public:
    explicit SetupReadJob(EngineFrame &frame);

    // The setup area is read: ask for the version.
    void versionHandover();
    void versionStep();

private:
    void setupFail();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
};
