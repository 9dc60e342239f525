// The reply-driven engines that carry every command-station memory transfer: block reads and backups, the
// combined backup, restores, cab memory reads and writes, the table loads, the setup read, the cab and AIU
// scans and the memory watch. Each reply runs one step; a step sends at most one command, as its last action.
// Replies are matched to the command in flight by id, and every command in flight has a watchdog, so a lost
// reply ends the transfer through its own failure path instead of holding the link.
// One class over one shared session (MemoryTransferEngine.cpp), its jobs in files of their own: block reads
// (...BlockRead.cpp), restores (...Restore.cpp), cab writes (...CabWrite.cpp), cab reads (...CabRead.cpp),
// scans (...Scan.cpp), the watch (...Watch.cpp) and the second read of backups (...Verify.cpp).
#pragma once

#include "transfer/NceCabData.h"
#include "transfer/ReadAgreement.h"
#include "transfer/TransferRequest.h"
#include "nce/MemoryMap.h"
#include "nce/ReplyRecord.h"

#include <QByteArray>
#include <QString>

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

class MemoryTransferEngine
{
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    struct Timing {
        std::chrono::milliseconds watchdog{10000};    // beyond the server's own reply time-out
        std::chrono::milliseconds restorePause{300};  // between serial block writes
        std::chrono::milliseconds cabWritePause{100}; // between serial cab memory writes
    };

    MemoryTransferEngine(MorvaneState &global, TransferState &state, TransferLink &link, TransferView &view,
                         TransferItems &items, TransferCabs &cabs, Clock clock);

    Timing &timing() { return m_timing; }

    // Starters, called once the link has waited for the server to be free. Each takes exclusive access and
    // sends the first command. The write starters check their text whole first; they return the error shown
    // (empty when the transfer started).
    void startMemoryRead(const ReadRequest &request);
    QString startMemoryWrite(const WriteRequest &request);
    QString startCabMemWrite(const WriteRequest &request);
    void startScanStep();

    // The memory window was closed, or the watch window closed, while a read ran.
    void cancelMemoryWindow();
    void cancelWatch();
    void requestWatchPause();

    // One reply of the server, with the id of the command it answers.
    void onReply(const QString &hex, quint32 id);

    // For a caller that matches replies itself: serve this reply as the answer to the command in flight, or
    // run the failure path of a command whose reply never came.
    void serveReply(const QString &hex);
    void serveTimeout();
    // A cab memory write whose first command someone else sent: checks the text and builds the first image.
    QString prepareCabWrite();
    // Drops what the engine waits for (a transfer taken over from outside starts afresh).
    void forget();

    // When the engine next needs onWake (a paced send or a watchdog), and the call itself.
    std::optional<std::chrono::milliseconds> nextWake() const;
    void onWake();

    // A transfer holds the link: the link sends no queued command meanwhile.
    bool busy() const;

    // The link's schedule starts the transfers' flags afresh (see `MemoryTransfers`).
    void endScanBatch(bool cabsToo);
    void startScanPass();
    void scanFromFirstPage(bool usb);
    void serialScanReset();
    void forgetTwinRead();
    void resetScan();
    void resetIdle();
    void setTurnoutsOnly(bool only);
    void prepareTurnoutRead();
    void resetArea();
    quint32 pendingId() const { return m_pending; }

private:
    // Frame
    void serve();
    void deliver();
    void nextTag(int length);
    bool tagOk();
    void setAddr(std::uint32_t a);
    std::uint32_t addr() const;
    QByteArray command(std::initializer_list<int> nce) const;
    QByteArray writeCommand(std::initializer_list<int> nce, const QByteArray &data) const;
    void send(const QByteArray &cmd, bool awaited = true);
    void sendLater(const QByteArray &cmd, std::chrono::milliseconds delay);
    void sendNop();
    void sendSetPointer();
    void takeLink();
    void linkRelease();
    void flagReset();
    void interfaceRelease();
    void failureMessage(bool trailingBlank);
    bool usb() const;
    bool twin() const;
    nce::SystemKind systemKind() const;

    // Block reads, backups and loads
    void serialBlockStep();
    bool nextSerialBlock(std::uint32_t a);
    void usbBlockStep();
    void blockProgress(std::uint32_t a);
    void blockBad();
    void blockGiveUp();
    void areaComplete();
    void endOfArea();
    void consistLoad();
    void macroFill();
    void backupSave();
    void finishBackup();
    void comboStep(std::uint32_t a);
    void comboMove(std::uint32_t a, int group, int respCount = 0);
    void comboSave();
    QString comboName(const QString &serialPart) const;
    void turnoutStep();

    // Setup and version
    void versionHandover();
    void versionStep();
    void setupFail();

    // Restores
    bool restoreReplyGood() const;
    void serialRestoreStep();
    void usbRestoreStep();
    bool comboRestoreBoundary(std::uint32_t a);
    void restoreMove(std::uint32_t a, int respCount = 0);
    void restoreProgress(std::uint32_t a);
    void restoreComplete();
    void restoreFail();
    void scanTablesReset();

    // Cab memory
    bool buildCabImage(std::uint32_t page, QString *error);
    int cabWriteByte(int k) const;
    void serialCabWriteStep();
    void usbCabWriteStep();
    void twinBlockStep();
    void cabWritePageDone();
    void startCabPage(bool paced);
    void cabWriteFinish();
    void cabWriteFail();

    // Cab reads and scans
    void cabRefreshStep();
    void cabRefreshFinish(bool twinHandOver);
    void refreshConflict();
    bool markRecallStack(int cab, const NceCabData &rec, bool twoDigitCab);
    bool releaseRecallStack(int cab, const NceCabData &prev);
    void conflictMessage(int item, const QString &cabText);
    bool twinDecode();
    void twinRawStep();
    void serialScanStep();
    void addScanPage(std::uint8_t page);
    void recordDetected(NceCabData &rec, int status, int device);
    void statusPhaseDone(std::uint8_t firstPage);
    void showStatusRead(int cab);
    void serialScanDeviceComplete(int cab, NceCabData rec);
    bool storeScannedCab(int cab, NceCabData rec);
    void serialScanStepEnd(bool complete);
    void scanConflict();
    void usbScanStep();
    void usbScanStatus();
    void usbScanData();
    void usbDataEnd(bool advance);
    bool usbNextDataPage();
    void usbScanAbandon();
    bool seqWrapped(int length);
    void blinkStatus();
    void blinkData();

    // Watch
    void watchSerialStep();
    void watchUsbStep();
    void watchPassEnd();
    void watchFail();

    // Saving a backup (the file names and writing live beside the backup menus)
    void showSaveError(const QString &error);

    // Reading twice (...Verify.cpp): a backup or a macro retrieve takes a block only when two reads agree.
    enum class CheckPhase { None, Read, Pointer };
    bool readChecked() const;
    void noteRead(const QByteArray &cmd);
    bool checkReply();
    void readAgain();
    void endCheck();
    bool reportDisagreement();

    MorvaneState &g;
    TransferState &s;
    TransferLink &m_link;
    TransferView &m_view;
    TransferItems &m_items;
    TransferCabs &m_cabs;
    Clock m_clock;
    Timing m_timing;

    nce::ReplyRecord m_reply = nce::ReplyRecord::incomplete();
    quint32 m_pending = 0;
    std::optional<std::chrono::milliseconds> m_watchdogAt;
    std::optional<std::chrono::milliseconds> m_deferredAt;
    QByteArray m_deferred;
    bool m_failNow = false;
    bool m_saving = false;
    bool m_lastWasWrite = false;
    int m_memRetries = 0;
    bool m_verifyReads = true;
    CheckPhase m_checkPhase = CheckPhase::None;
    bool m_checkSending = false;
    QByteArray m_checkCommand;
    std::uint32_t m_checkAddress = 0;
    ReadAgreement m_agreement;
    std::optional<std::uint32_t> m_disagreedAt;
    int m_lamp = 0; // the scan lamp as last set, for the blinking
};
