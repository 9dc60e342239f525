// A command station in memory that answers the memory commands as NCE stations do, and fakes of the link,
// the windows, the item list and the cab records, so that the engines run whole transfers in a test.
#pragma once

#include "transfer/TransferCabs.h"
#include "transfer/MemoryTransferEngine.h"
#include "transfer/TransferItems.h"
#include "transfer/TransferLink.h"
#include "core/MorvaneState.h"
#include "nce/ReplyRecord.h"
#include "transfer/TransferView.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Answers one command string with the server's 64-digit reply record (nothing for commands with no reply).
class FakeStation
{
public:
    // The station's whole 16-bit address space, all zero until a test seeds it.
    std::vector<std::uint8_t> mem = std::vector<std::uint8_t>(0x10000, 0);
    // Two-byte values answered to 0x9B, indexed by the command's address masked to 63.
    std::array<std::uint16_t, 64> aiu{};
    std::uint8_t version[3] = {6, 2, 1};
    // The address 0xB3 sets, which 0xB4 and 0xB5 use and advance one byte at a time.
    std::uint32_t pointer = 0;
    int resets = 0;

    // Deterministic bytes over an inclusive range; for 0x0100 and seed 7 the sum is 7936 + 119 + 1
    // = 8056, which gives 0x78.
    void fill(std::uint32_t from, std::uint32_t to, std::uint32_t seed = 7)
    {
        for (std::uint32_t a = from; a <= to; ++a)
            mem[a] = static_cast<std::uint8_t>((a * 31 + seed * 17 + (a >> 8)) & 0xFF);
    }

    // Command layout: byte 0 is echoed back in the reply, byte 1 is the descriptor whose low five
    // bits give the expected reply length, byte 2 the opcode and then its arguments. The memory is
    // changed before any reply is made, so a dropped reply still leaves the write done.
    std::optional<QString> handle(const QByteArray &cmd)
    {
        const int desc = static_cast<std::uint8_t>(cmd.at(1));
        auto b = [&](int k) { return static_cast<std::uint8_t>(cmd.at(2 + k)); };
        QByteArray data;
        const int opc = b(0);
        switch (opc) {
        case 0x8F: {
            const std::uint32_t a = b(1) * 256u + b(2);
            // Reads wrap at 0xFFFF, so a read from 0xFFF8 returns 8 bytes from the top and 8 from
            // 0x0000.
            for (std::uint32_t k = 0; k < 16; ++k)
                data.append(static_cast<char>(mem[(a + k) & 0xFFFF]));
            break;
        }
        case 0x8E: {
            const std::uint32_t a = b(1) * 256u + b(2);
            // The byte after the address is the count of data bytes that follow it.
            for (int k = 0; k < b(3); ++k)
                mem[(a + k) & 0xFFFF] = b(4 + k);
            data.append('!');
            break;
        }
        case 0x9A: {
            const std::uint32_t a = b(1) * 256u + b(2);
            for (int k = 0; k < 8; ++k)
                mem[(a + k) & 0xFFFF] = b(3 + k);
            data.append('!');
            break;
        }
        case 0x9D:
            data.append(static_cast<char>(mem[b(1) * 256u + b(2)]));
            break;
        case 0x9B:
            // High byte first, then low.
            data.append(static_cast<char>(aiu[b(1) & 63] >> 8)).append(static_cast<char>(aiu[b(1) & 63] & 0xFF));
            break;
        case 0xAA:
            data.append(reinterpret_cast<const char *>(version), 3);
            break;
        case 0xAB:
            ++resets;
            break;
        case 0x80:
            data.append('!');
            break;
        case 0xB3:
            pointer = b(1) * 256u + b(2);
            data.append('!');
            break;
        case 0xB4:
            mem[pointer++ & 0xFFFF] = b(1);
            data.append('!');
            break;
        case 0xB5:
            for (int k = 0; k < b(1); ++k)
                data.append(static_cast<char>(mem[pointer++ & 0xFFFF]));
            break;
        // An unknown opcode gets no data, so any reply it is owed comes out incomplete.
        default:
            break;
        }
        // A descriptor with no expected length means no reply at all, the same for every opcode.
        if ((desc & 0x1F) == 0)
            return std::nullopt;
        return record(desc, static_cast<int>(cmd.at(0)), data);
    }

    // Builds the 32-byte reply, returned as 64 uppercase hex digits: status, echoed byte, expected
    // length, actual length, then up to 28 data bytes. For record(0x21, 1, "!") the status is 0x20
    // | 0x0D, giving "2D01010121" followed by zeros; a length mismatch gives status 0x0E.
    static QString record(int desc, int sent, const QByteArray &data)
    {
        QByteArray r(32, '\0');
        const bool complete = data.size() == (desc & 0x1F);
        r[0] = static_cast<char>(complete ? ((desc & 0xE0) | 0x0D) : 0x0E);
        r[1] = static_cast<char>(sent);
        r[2] = static_cast<char>(desc & 0x1F);
        r[3] = static_cast<char>(data.size());
        for (int k = 0; k < data.size() && k < 28; ++k)
            r[4 + k] = data.at(k);
        return QString::fromLatin1(r.toHex().toUpper());
    }
};

// A command as sent, with the id the link gave it.
struct SentCommand {
    QByteArray bytes;
    quint32 id;
};

// Keeps what the engines tell the link in the state the test gives it.
class FakeLink : public TransferLink
{
public:
    explicit FakeLink(MorvaneState &state) : ms(state) {}
    MorvaneState &ms;
    // sent keeps every command for the checks; outbox is the queue Harness::run answers.
    std::vector<SentCommand> sent;
    std::deque<SentCommand> outbox;
    bool memAccess = false;
    int aius = -1, cabs = -1;
    int queueClears = 0;
    // When set, send records nothing and returns 0; nextId starts at 1, so a real id is never 0.
    bool refuse = false;
    QMap<QString, QString> settings;
    quint32 nextId = 1;

    quint32 send(const QByteArray &command) override
    {
        if (refuse)
            return 0;
        SentCommand c{command, nextId++};
        sent.push_back(c);
        outbox.push_back(c);
        return c.id;
    }
    void setMemAccess(bool on) override { memAccess = on; }
    void setPollCounts(int a, int c) override
    {
        aius = a;
        cabs = c;
    }
    void clearCommandQueue() override { ++queueClears; }
    QString setting(const QString &key, const QString &fallback) const override
    {
        return settings.value(key, fallback);
    }
    void setSetting(const QString &key, const QString &value) override { settings[key] = value; }
    void setPollSuspended(bool suspended) override { ms.linkOwned().bPollSuspended = suspended; }
    void setNCEMenuOn(bool on) override { ms.linkOwned().bNCEMenuOn = on; }
    // A lost system also clears bSystemFound; a lost link alone only clears bConnected.
    void linkLost(bool systemLost) override
    {
        ms.linkOwned().bConnected = false;
        if (systemLost)
            ms.linkOwned().bSystemFound = false;
    }
    void systemIdentified(nce::SystemKind kind, const QString &name) override
    {
        ms.linkOwned().iSystemType = kind;
        ms.linkOwned().sSystemName = name;
    }
    void versionRead(const QString &version) override { ms.linkOwned().sNCEVersion = version; }
    void askCabRescan() override { ms.linkOwned().bNCECabRescan = ms.linkOwned().bUserNCECabScan = true; }
    void startReadsDone() override { ms.startupOwned().bStartReadsDone = true; }
    void consistLoadBegun() override { ms.linkOwned().bLoadedCnst = true; }
    void consistLoadEnded() override { ms.linkOwned().bLoadNCECnst = false; }
    void comboLoadEnded() override { ms.linkOwned().bLoadComboSyst = false; }
    void comboRestoreEnded() override
    {
        ms.linkOwned().bManComboRest = false;
        ms.linkOwned().bLoadedCnst = false;
        ms.linkOwned().bLoadNCECnst = true;
        askCabRescan();
    }

    // The NCE opcodes of every command sent, in order.
    QList<int> opcodes() const
    {
        QList<int> o;
        for (const auto &c : sent)
            o << static_cast<std::uint8_t>(c.bytes.at(2));
        return o;
    }
    // The 16-bit address in bytes 3 and 4, high byte first, of each sent command with that opcode,
    // in sending order.
    QList<std::uint32_t> addressesOf(int opc) const
    {
        QList<std::uint32_t> o;
        for (const auto &c : sent)
            if (static_cast<std::uint8_t>(c.bytes.at(2)) == opc)
                o << static_cast<std::uint8_t>(c.bytes.at(3)) * 256u + static_cast<std::uint8_t>(c.bytes.at(4));
        return o;
    }
    // Rebuilds the opcode list on each call.
    int count(int opc) const { return static_cast<int>(opcodes().count(opc)); }
};

// Keeps each call the engine makes on the windows so tests can read them: the last value for
// settings, lists for repeated events and counters for signals.
class FakeView : public TransferView
{
public:
    struct Message {
        QString text, title;
        MessageIcon icon;
    };
    QList<Message> messages;
    QString savePath; // answer of the save dialog
    QList<SaveRequest> dialogs;
    QStringList captions;
    double progress = 0;
    bool progressClosed = false;
    bool memClosed = false, memFailedShown = false;
    int memRetryCount = 0;
    int interfaceReleases = 0;
    bool operateEnabled = true;
    bool busy = false;
    QStringList watchTexts;
    int watchPauses = 0;
    bool watchClosed = false;
    std::optional<NceSetupData> setup;
    QList<int> statusRefreshed, allocRefreshed;
    QList<CabWriteEnd> cabWrites;
    int cabWriteFailures = 0;
    int connectionLosses = 0;
    std::optional<bool> macroRestore;
    QString connectionTipText, backCaption;
    QStringList tips;

    void setBusy(bool b) override { busy = b; }
    void releaseInterface() override { ++interfaceReleases; }
    void setOperateEnabled(bool on) override { operateEnabled = on; }
    void message(const QString &t, const QString &ti, MessageIcon i) override { messages.push_back({t, ti, i}); }
    QString askSavePath(const SaveRequest &r) override
    {
        dialogs.push_back(r);
        return savePath;
    }
    void setProgress(double p) override { progress = p; }
    void setProgressCaption(const QString &c) override { captions << c; }
    void closeProgress() override { progressClosed = true; }
    void memRetries(int n) override { memRetryCount = n; }
    void memFailed() override { memFailedShown = true; }
    void memClose() override { memClosed = true; }
    void scanTip(const QString &t) override { tips << t; }
    void connectionTip(const QString &t) override { connectionTipText = t; }
    void connectionLost() override { ++connectionLosses; }
    void comboMenuCaptions(const QString &b, const QString &) override { backCaption = b; }
    void watchText(const QString &t) override { watchTexts << t; }
    void watchPaused() override { ++watchPauses; }
    void watchClose() override { watchClosed = true; }
    void showSetupWindow(const NceSetupData &d) override { setup = d; }
    void cabStatusRefreshed(int c) override { statusRefreshed << c; }
    void allocationRefreshed(int c) override { allocRefreshed << c; }
    void cabWriteFinished(CabWriteEnd e) override { cabWrites << e; }
    void cabWriteFailed(bool) override { ++cabWriteFailures; }
    void macroRestoreComplete(bool ok) override { macroRestore = ok; }
    void macrosRetrieved(int, int, int, const QString &rawHex) override { retrievedMacros = rawHex; }
    void macroRetrieveFailed() override { ++macroRetrieveFailures; }
    std::optional<QString> retrievedMacros;
    int macroRetrieveFailures = 0;
};

// Rows of an item list: the address column each answers to, and who controls it.
class FakeItems : public TransferItems
{
public:
    // controller is 0 when no cab holds the item; state is what holdByCab was given.
    struct Row {
        QString shortCol, longCol;
        int controller = 0;
        QString controllerText;
        bool top = false;
        CabEntryState state;
    };
    QMap<int, Row> rows; // keyed by n of "L" + n, in list order
    bool loaded = true;

    void add(int n, const QString &shortCol, const QString &longCol, int controller = 0, const QString &text = {})
    {
        Row r;
        r.shortCol = shortCol;
        r.longCol = longCol;
        r.controller = controller;
        r.controllerText = text;
        rows[n] = r;
    }

    // Returns the first row, in key order, whose short or long column equals text exactly; an
    // unloaded list finds nothing.
    std::optional<int> findItem(const QString &text, bool isLong) const override
    {
        if (!loaded)
            return std::nullopt;
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if ((isLong ? it->longCol : it->shortCol) == text)
                return it.key();
        return std::nullopt;
    }
    // A missing row reads as a default Row, so its controller is 0.
    int controller(int n) const override { return rows.value(n).controller; }
    QString controllerText(int n) const override { return rows.value(n).controllerText; }
    void holdByCab(int n, int cab, bool top, const CabEntryState &st) override
    {
        Row &r = rows[n];
        // For example cab 3 as top gives controller 35 and the text "NC 03"; not top gives "nc
        // 03".
        r.controller = cab + 32;
        r.top = top;
        r.state = st;
        r.controllerText = (top ? QStringLiteral("NC ") : QStringLiteral("nc ")) +
                           QStringLiteral("%1").arg(cab, 2, 10, QLatin1Char('0'));
    }
    void release(int n) override
    {
        rows[n].controller = 0;
        rows[n].controllerText.clear();
    }
};

class FakeCabs : public TransferCabs
{
public:
    std::array<NceCabData, 64> records;
    // Cab numbers are masked to 63, so cab 64 reads and writes record 0.
    NceCabData cab(int a) const override { return records.at(static_cast<std::size_t>(a & 63)); }
    void setCab(int a, const NceCabData &d) override { records.at(static_cast<std::size_t>(a & 63)) = d; }
};

// The engine, its fakes and a fake clock, run to the end of a transfer.
struct Harness {
    // Members are built in this order: link takes g, and the engine takes all the fakes and a
    // clock that returns now.
    MorvaneState g;
    FakeLink link{g};
    FakeView view;
    FakeItems items;
    FakeCabs cabs;
    FakeStation station;
    std::chrono::milliseconds now{0};
    MemoryTransferEngine engine{g, link, view, items, cabs, [this] { return now; }};

    // Fault plan by the index of the awaited command (0 = the first sent): drop its reply, or answer it as an
    // incomplete reply (the server's time-out).
    int dropAt = -1;
    int garbleAt = -1;
    int awaited = 0;
    // Commands of other windows that the link slips in: answered with their own ids.
    int foreignEvery = 0;
    // Changes the reply to an awaited command (its index, the command) before the engine sees it: a line fault.
    std::function<void(int, const QByteArray &, QString &)> tamper;

    // Defaults to a connected serial PowerPro with one AIU and two cabs detected.
    explicit Harness(bool usb = false, nce::SystemKind systemType = nce::SystemKind::PowerPro)
    {
        g.linkOwned().bUSBMemAccess = usb;
        g.linkOwned().iSystemType = systemType;
        g.linkOwned().bConnected = true;
        g.transfersOwned().iNumDetAIUs = 1;
        g.transfersOwned().iNumDetCabs = 2;
        // The plain transfer, one read a block; the tests of the second read (and the fault walk) turn it on.
        link.settings[QStringLiteral("Main/VerifyReads")] = QStringLiteral("0");
    }

    // Delivers replies and wakes until the engine has nothing left to do.
    void run(int limit = 200000)
    {
        // limit bounds the loop so an engine that keeps asking to be woken ends the test instead
        // of hanging it.
        while (limit-- > 0) {
            // Queued commands are answered before any wake, so the clock only moves once the link
            // is empty.
            if (!link.outbox.empty()) {
                const SentCommand c = link.outbox.front();
                link.outbox.pop_front();
                // The station handles every command, even one whose reply is then dropped or
                // garbled.
                auto reply = station.handle(c.bytes);
                const bool isAwaited = c.id == engine.pendingId();
                if (isAwaited) {
                    const int k = awaited++;
                    // A dropped reply leaves the engine waiting until its next wake.
                    if (k == dropAt)
                        continue;
                    if (k == garbleAt)
                        reply = nce::ReplyRecord::incompleteText();
                    if (tamper && reply)
                        tamper(k, c.bytes, *reply);
                    if (foreignEvery > 0 && k % foreignEvery == 0)
                        engine.onReply(FakeStation::record(0x21, 1, QByteArray("!")), 900000 + k);
                }
                if (reply)
                    engine.onReply(*reply, c.id);
                continue;
            }
            // When the outbox is empty, the clock jumps to the engine's next wake; with no wake
            // left, the transfer is over.
            const auto wake = engine.nextWake();
            if (!wake)
                return;
            // max keeps the clock from going back if a wake time is already past.
            now = std::max(now, *wake);
            engine.onWake();
        }
    }

    // Idle means the engine is not busy and has turned memory access off again.
    bool idle() const { return !engine.busy() && !link.memAccess; }
};
