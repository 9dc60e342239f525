// Restores: the text checked whole, then 16-byte block writes on the serial PowerPro and single-byte writes
// behind the NCE USB interface, the combined restore walking its groups.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferRequest.h"

#include <QString>

#include <cstdint>

class EngineFrame;
struct TransferState;

class RestoreJob : public MemoryJob
{
public:
    RestoreJob(EngineFrame &frame, const JobServices &services, TransferState &state);

    // Checks the text whole first; returns the error shown (empty when the restore started).
    QString startMemoryWrite(const WriteRequest &request);
    bool running() const override;
    void step() override;

private:
    void serialRestoreStep();
    void usbRestoreStep();
    bool comboRestoreBoundary(std::uint32_t a);
    void restoreMove(std::uint32_t a, int respCount = 0);
    void restoreProgress(std::uint32_t a);
    void restoreComplete();
    void restoreFail();
    void scanTablesReset();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
    TransferLink &m_link;
    TransferView &m_view;
};
