#include "transfer/ReadVerifier.h"

#include "transfer/EngineFrame.h"

#include "core/MorvaneState.h"
#include "nce/CommandString.h"
#include "nce/Protocol.h"
#include "transfer/EngineSupport.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferView.h"

using engine::op;
using nce::Op;

namespace {

constexpr int kOpcodeAt = 2; // count byte, reply descriptor, then the NCE opcode

std::uint8_t byteAt(const QByteArray &cmd, int k) { return static_cast<std::uint8_t>(cmd.at(k)); }

} // namespace

bool ReadVerifier::readChecked() const
{
    // The block reads of a checked read, while it reads its area (not an AIU's status on the way).
    const TransferFlags &flags = f.m_g.transfers();
    return m_verifyReads && flags.bNCEBackup && !flags.bNCEAIURead;
}

void ReadVerifier::noteRead(const QByteArray &cmd)
{
    endCheck();
    if (cmd.size() <= kOpcodeAt || !readChecked())
        return;
    const std::uint8_t opcode = byteAt(cmd, kOpcodeAt);
    if (opcode == op(Op::ReadMem16) && cmd.size() >= kOpcodeAt + 3)
        m_checkAddress = std::uint32_t(byteAt(cmd, kOpcodeAt + 1)) << 8 | byteAt(cmd, kOpcodeAt + 2);
    else if (opcode == op(Op::ReadMemAtPointer))
        m_checkAddress = f.addr(); // the pointer stands where the job set it
    else
        return;
    m_checkCommand = cmd;
    m_agreement.restart();
    m_checkPhase = CheckPhase::Read;
}

bool ReadVerifier::checkReply()
{
    const std::uint8_t descriptor = byteAt(m_checkCommand, 1);
    const std::uint8_t tag = nce::descriptorTag(descriptor);
    const bool answered = f.m_reply.complete() && f.m_reply.tag() == tag;
    if (m_checkPhase == CheckPhase::Pointer) {
        if (!answered) {
            // The pointer could not be set again: the job sees a failed read and runs its own failure path.
            endCheck();
            f.m_reply = nce::ReplyRecord::incomplete();
            return false;
        }
        m_checkPhase = CheckPhase::Read;
        m_checkSending = true;
        f.send(m_checkCommand);
        m_checkSending = false;
        return true;
    }
    const int length = nce::descriptorReplyLength(descriptor);
    if (!answered || f.m_reply.received() != length) {
        const bool first = m_agreement.reads() == 0;
        endCheck();
        // A failed first read is the job's own to judge; a failed read again fails the block the same way.
        if (!first)
            f.m_reply = nce::ReplyRecord::incomplete();
        return false;
    }
    switch (m_agreement.add(f.m_reply.dataHex(0, length).toLatin1())) {
    case ReadAgreement::Verdict::Agreed:
        // This reply equals an earlier read of the block: the job takes it.
        endCheck();
        return false;
    case ReadAgreement::Verdict::Failed:
        m_disagreedAt = m_checkAddress;
        f.m_link.trace(QStringLiteral("Transfer check: %1 reads of address %2 all differ")
                           .arg(ReadAgreement::kMaxReads)
                           .arg(engine::hex4(m_checkAddress)));
        endCheck();
        f.m_reply = nce::ReplyRecord::incomplete();
        return false;
    case ReadAgreement::Verdict::ReadAgain:
        break;
    }
    readAgain();
    return true;
}

void ReadVerifier::readAgain()
{
    m_checkSending = true;
    if (f.usb()) {
        // Each read moves the interface's pointer on: it is set back to the block first.
        m_checkPhase = CheckPhase::Pointer;
        const std::uint8_t descriptor = std::uint8_t(nce::descriptorTag(byteAt(m_checkCommand, 1)) | 1);
        f.send(nce::commandString(descriptor, {nce::byte(Op::SetMemPointer), std::uint8_t(m_checkAddress >> 8),
                                               std::uint8_t(m_checkAddress & 0xFF)}));
    } else {
        m_checkPhase = CheckPhase::Read;
        f.send(m_checkCommand);
    }
    m_checkSending = false;
}

void ReadVerifier::restart(bool verifyReads)
{
    m_verifyReads = verifyReads;
    m_disagreedAt.reset();
    endCheck();
}

bool ReadVerifier::takesReply() { return m_checkPhase != CheckPhase::None && checkReply(); }

void ReadVerifier::endCheck()
{
    m_checkPhase = CheckPhase::None;
    m_checkCommand.clear();
    m_agreement.restart();
}

bool ReadVerifier::reportDisagreement()
{
    if (!m_disagreedAt)
        return false;
    const std::uint32_t at = *m_disagreedAt;
    m_disagreedAt.reset();
    f.m_view.message(QStringLiteral("Error ! - Data Transfer Cancelled\r\n\r\n"
                                    "The Command Station gave different data   \r\n"
                                    "at each of %1 reads of address %2 Hex   \r\n\r\n"
                                    "   Please Start Transfer Again")
                         .arg(ReadAgreement::kMaxReads)
                         .arg(engine::hex4(at)),
                     QStringLiteral("Data Transfer Error"), MessageIcon::Exclamation);
    return true;
}
