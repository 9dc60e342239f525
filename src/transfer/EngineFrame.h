// The frame every memory transfer runs in: the tags and framing of the command in flight, its watchdog and
// paced sends, the retries counted for the memory window, taking and giving back the link, and the failure
// message. The engine owns one; each job holds it and sends only through it, so that every command goes out
// with its tag, its watchdog and the second read of the read check.
#pragma once

#include "nce/MemoryMap.h"
#include "nce/ReplyRecord.h"
#include "transfer/ReadVerifier.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

class MorvaneState;
struct TransferState;
class TransferLink;
class TransferView;
class TransferItems;
class TransferCabs;

struct EngineTiming {
    std::chrono::milliseconds watchdog{10000};    // beyond the server's own reply time-out
    std::chrono::milliseconds restorePause{300};  // between serial block writes
    std::chrono::milliseconds cabWritePause{100}; // between serial cab memory writes
};

class EngineFrame
{
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    EngineFrame(MorvaneState &global, TransferState &state, TransferLink &link, TransferView &view,
                TransferItems &items, TransferCabs &cabs, Clock clock);
    EngineFrame(const EngineFrame &) = delete;
    EngineFrame &operator=(const EngineFrame &) = delete;

    // The system behind the link.
    bool usb() const;
    bool twin() const;
    nce::SystemKind systemKind() const;

    // Tags and addresses of the command in flight.
    void nextTag(int length);
    bool seqWrapped(int length);
    bool tagOk();
    bool restoreReplyGood() const; // a write's single ACK under the expected tag
    void setAddr(std::uint32_t a);
    std::uint32_t addr() const;
    // Moves the serial 16-byte reads to the block after a; false when a was the last block of the range.
    bool nextSerialBlock(std::uint32_t a);

    // Commands, sent at once or after a pause; an awaited command gets a watchdog.
    QByteArray command(std::initializer_list<int> nce) const;
    QByteArray writeCommand(std::initializer_list<int> nce, const QByteArray &data) const;
    void send(const QByteArray &cmd, bool awaited = true);
    void sendLater(const QByteArray &cmd, std::chrono::milliseconds delay);
    void sendNop();
    void sendSetPointer();

    // The link and the interface, taken at a transfer's start and given back at its end.
    void takeLink();
    void linkRelease();
    void flagReset();
    void interfaceRelease();
    void failureMessage(bool trailingBlank);

    MorvaneState &g;
    TransferState &s;
    TransferLink &link;
    TransferView &view;
    TransferItems &items;
    TransferCabs &cabs;
    Clock clock;
    EngineTiming timing;

    nce::ReplyRecord reply = nce::ReplyRecord::incomplete();
    quint32 pending = 0;
    std::optional<std::chrono::milliseconds> watchdogAt;
    std::optional<std::chrono::milliseconds> deferredAt;
    QByteArray deferred;
    bool failNow = false;
    bool saving = false;       // a backup waits for the user to name its file
    bool lastWasWrite = false; // the command in flight wrote a byte at the USB pointer
    int memRetries = 0;        // the retries the memory window shows
    int lamp = 0;              // the scan lamp as last set, for the blinking
    ReadVerifier check;
};
