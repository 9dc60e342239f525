// Restores: the text checked whole, then 16-byte block writes on the serial PowerPro and single-byte writes
// behind the NCE USB interface, the combined restore walking its groups.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferRequest.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class EngineFrame;

class RestoreJob : public MemoryJob, private JobContext
{
public:
    RestoreJob(EngineFrame &frame, const JobServices &services);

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

    QByteArray m_bytes;          // the checked bytes of the text, one per memory byte
    qint64 m_pos = 0;            // the last byte of m_bytes sent, counted from 1
    bool m_breath = false;       // the serial station was given its pause after a fourth block
    int m_cab = 0;               // the cab the combined restore writes
    bool m_afterConnect = false; // the combined restore after connecting, which ends quietly
    int m_group = 0;             // the part of the combined restore being written
    int m_count = 0;             // the bytes of the combined restore written so far
    int m_respCount = 0;         // the replies counted since the pointer was last set
    bool m_retried = false;      // the block in hand has had its one retry
};
