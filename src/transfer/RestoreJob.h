// Restores: the text checked whole, then 16-byte block writes on the serial PowerPro and single-byte writes
// behind the NCE USB interface, the combined restore walking its groups.
#pragma once

#include "transfer/TransferRequest.h"

#include <QString>

#include <cstdint>

class EngineFrame;
class MorvaneState;
struct TransferState;

class RestoreJob
{
public:
    explicit RestoreJob(EngineFrame &frame);

    // Checks the text whole first; returns the error shown (empty when the restore started).
    QString startMemoryWrite(const WriteRequest &request);
    void serialRestoreStep();
    void usbRestoreStep();

private:
    bool comboRestoreBoundary(std::uint32_t a);
    void restoreMove(std::uint32_t a, int respCount = 0);
    void restoreProgress(std::uint32_t a);
    void restoreComplete();
    void restoreFail();
    void scanTablesReset();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
};
