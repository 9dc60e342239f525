// The frame every memory transfer runs in: the job that runs, the tags and framing of the command in flight, its
// watchdog and paced sends, the retries counted for the memory window, taking and giving back the link, and the
// failure message. The engine owns one; each job holds it and sends only through it, so that every command goes
// out with its tag, its watchdog and the second read of the read check.
#pragma once

#include "core/state/TransferWrites.h"
#include "nce/MemoryMap.h"
#include "nce/ReplyRecord.h"
#include "transfer/ReadVerifier.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

class MorvaneState;
class MemoryJob;
class TransferLink;
class TransferView;

struct EngineTiming {
    std::chrono::milliseconds watchdog{10000};    // beyond the server's own reply time-out
    std::chrono::milliseconds restorePause{300};  // between serial block writes
    std::chrono::milliseconds cabWritePause{100}; // between serial cab memory writes
};

class EngineFrame
{
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    EngineFrame(MorvaneState &global, TransferLink &link, TransferView &view, Clock clock);
    EngineFrame(const EngineFrame &) = delete;
    EngineFrame &operator=(const EngineFrame &) = delete;

    // The system behind the link.
    bool usb() const;
    bool twin() const;
    nce::SystemKind systemKind() const;

    // The job the replies go to: the one that began last (a job that hands over to another begins that one).
    // A job is active while it runs or a command it sent is still in flight.
    void begin(MemoryJob &job) { m_active = &job; }
    MemoryJob *activeJob() const { return m_active; }
    bool jobActive() const;

    // The address range of the transfer: where it starts and, at most, ends.
    void setRange(std::uint32_t start, std::uint32_t end);
    void limitRangeEnd(std::uint32_t last);
    std::uint32_t rangeStart() const { return lngStartAddr; }
    std::uint32_t rangeEnd() const { return lngEndAddr; }

    // Tags and addresses of the command in flight. A transfer starts its tags afresh, with the reply
    // descriptor its first command uses.
    void startTags(std::uint8_t memResp);
    void nextTag(int length);
    bool seqWrapped(int length);
    std::uint8_t expectedTag() const { return byExpectTag; }
    bool tagOk() const;
    bool restoreReplyGood() const; // a write's single ACK under the expected tag
    void setAddr(std::uint32_t a);
    void setAddr(std::uint8_t hi, std::uint8_t lo);
    void setAddrHi(std::uint8_t hi) { byMemAddrHi = hi; }
    void setAddrLo(std::uint8_t lo) { byMemAddrLo = lo; }
    std::uint32_t addr() const;
    std::uint8_t addrHi() const { return byMemAddrHi; }
    std::uint8_t addrLo() const { return byMemAddrLo; }
    // Moves the serial 16-byte reads to the block after a; false when a was the last block of the range.
    bool nextSerialBlock(std::uint32_t a);
    // The data bytes a reply to the command in flight should carry.
    void expectReply(int bytes) { iRespBytes = bytes; }
    int expectedReply() const { return iRespBytes; }

    // The reply to the command in flight (incomplete when it never came), and whether that command wrote a byte
    // at the USB pointer.
    const nce::ReplyRecord &reply() const { return m_reply; }
    QByteArray replyData(int first, int count) const;
    bool lastWasWrite() const { return m_lastWasWrite; }

    // Commands, sent at once or after a pause; an awaited command gets a watchdog.
    QByteArray command(std::initializer_list<int> nce) const;
    QByteArray writeCommand(std::initializer_list<int> nce, const QByteArray &data) const;
    void send(const QByteArray &cmd, bool awaited = true);
    void sendLater(const QByteArray &cmd, std::chrono::milliseconds delay);
    void sendNop();
    void sendSetPointer();
    const EngineTiming &timing() const { return m_timing; }
    EngineTiming &timing() { return m_timing; }

    // The retries the memory window shows: one more, or none yet.
    int countRetry() { return ++m_memRetries; }
    void resetRetries() { m_memRetries = 0; }
    // The second read of the blocks of a backup.
    ReadVerifier &check() { return m_check; }

    // The link and the interface, taken at a transfer's start and given back at its end.
    void takeLink();
    void releaseMemAccess();
    void linkRelease();
    void flagReset();
    void interfaceRelease();
    void failureMessage(bool trailingBlank);

    // The engine's side of the command in flight. A reply is taken when it answers the awaited command (false:
    // it was dropped); `wake` runs what is due and is true when the awaited reply is lost (the reply counts as
    // incomplete). `forgetReply` stops awaiting it, `dropPacedSend` drops a command waiting for its pause.
    bool acceptReply(const QString &hex, quint32 id);
    std::optional<std::chrono::milliseconds> nextWake() const;
    bool wake();
    void forgetReply();
    void dropPacedSend();
    quint32 pendingId() const { return m_pending; }

private:
    friend class ReadVerifier; // the check reads a block again and takes the reply it judges

    MorvaneState &m_g;
    TransferWrites m_flags{m_g};
    TransferLink &m_link;
    TransferView &m_view;
    Clock m_clock;
    EngineTiming m_timing;

    MemoryJob *m_active = nullptr;
    std::uint32_t lngStartAddr = 0;
    std::uint32_t lngEndAddr = 0;
    std::uint8_t byNCESeq = 0x20;
    std::uint8_t byNCEMemResp = 0x21;
    std::uint8_t byExpectTag = 0x20;
    std::uint8_t byMemAddrHi = 0;
    std::uint8_t byMemAddrLo = 0;
    int iRespBytes = 1;
    nce::ReplyRecord m_reply = nce::ReplyRecord::incomplete();
    quint32 m_pending = 0;
    std::optional<std::chrono::milliseconds> m_watchdogAt;
    std::optional<std::chrono::milliseconds> m_deferredAt;
    QByteArray m_deferred;
    bool m_failNow = false;
    bool m_lastWasWrite = false;
    int m_memRetries = 0;
    ReadVerifier m_check;
};
