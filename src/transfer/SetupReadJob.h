// The setup read: after the block read of the setup area, the version and, on the serial PowerPro, the
// software date, then the setup window.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"

class EngineFrame;
struct TransferState;

class SetupReadJob : public MemoryJob
{
public:
    SetupReadJob(EngineFrame &frame, const JobServices &services, TransferState &state);

    // The setup area is read: ask for the version.
    void versionHandover();
    bool running() const override;
    void step() override;

private:
    void setupFail();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
    TransferLink &m_link;
    TransferView &m_view;
};
