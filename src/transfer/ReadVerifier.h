// The second read of a backup or a macro retrieve. NCE replies carry no checksum, so every block such a read
// takes is read again and compared before the job that runs sees it; a block whose reads differ is read again,
// up to three more times, and the transfer fails naming the address when no two reads agree. The jobs
// themselves know nothing of it: they get one reply per block, as they would without the check.
#pragma once

#include "transfer/ReadAgreement.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

class EngineFrame;

class ReadVerifier
{
public:
    explicit ReadVerifier(EngineFrame &frame) : f(frame) {}

    // A transfer starts: whether its block reads are checked (a backup or a macro retrieve, as the user's setting
    // asks), and no disagreement left from before.
    void restart(bool verifyReads);
    // The block is read afresh: only a disagreement of the retry itself is reported when it fails too.
    void forgetDisagreement() { m_disagreedAt.reset(); }

    // Every awaited command the frame sends, except the check's own.
    bool sending() const { return m_checkSending; }
    void noteRead(const QByteArray &cmd);
    // True when the check takes the reply (another read of the block is on its way).
    bool takesReply();
    void endCheck();
    // Shows the failure of reads that never agreed; false when there was none.
    bool reportDisagreement();

private:
    enum class CheckPhase { None, Read, Pointer };
    bool readChecked() const;
    bool checkReply();
    void readAgain();

    EngineFrame &f;
    bool m_verifyReads = true;
    CheckPhase m_checkPhase = CheckPhase::None;
    bool m_checkSending = false;
    QByteArray m_checkCommand;
    std::uint32_t m_checkAddress = 0;
    ReadAgreement m_agreement;
    std::optional<std::uint32_t> m_disagreedAt;
};
