// The cab allocation window over a link whose server, clock and transfers are fakes, standing in for the
// engines by calling the window's transfer reports: the page the write sends is the page read with only the
// new entry changed, the item list's marks change only once the station has taken the write (the loco that
// loses its position freed by its own item), a failed write changes no mark, a stack deeper than six is
// refused, and the polls come back whichever way the window ends.
#include "TestMain.h"
#include "../link/LinkFakes.h"

#include "core/MorvaneState.h"
#include "link/LinkController.h"
#include "link/LinkState.h"
#include "link/MemoryTransfers.h"
#include "ncedata/AllocationList.h"
#include "ncedata/frmNCEAllocate.h"
#include "platform/ScriptedMessages.h"
#include "transfer/BackupText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

struct FakeTransfers : MemoryTransfers {
    QList<ReadRequest> reads;
    QList<WriteRequest> writes;
    bool isBusy = false;
    void startMemoryRead(const ReadRequest &r) override
    {
        reads << r;
        isBusy = true;
    }
    QString startMemoryWrite(const WriteRequest &) override { return {}; }
    QString startCabMemWrite(const WriteRequest &r) override
    {
        writes << r;
        isBusy = true;
        return {};
    }
    void startScanStep() override {}
    void onReply(const QString &, quint32) override {}
    bool busy() const override { return isBusy; }
};

// Items in display order; item n is row n.
struct FakeList : AllocationList {
    struct Item {
        QString description;
        int address = 0;
        bool longAddress = false;
        int controller = 0;
        bool top = false; // on position 0 of its cab
    };
    QList<Item> items;
    int current = 1;

    QString prAddr(const Item &it) const
    {
        return (it.longAddress ? QStringLiteral(" ") : QStringLiteral(">")) +
               QStringLiteral("%1").arg(it.longAddress ? 3 : it.address, 3, 10, QLatin1Char('0'));
    }
    QString exAddr(const Item &it) const
    {
        return (it.longAddress ? QStringLiteral(">") : QStringLiteral(" ")) +
               QStringLiteral("%1").arg(it.longAddress ? it.address : 0, 4, 10, QLatin1Char('0'));
    }
    bool listOpen() const override { return true; }
    int currentRow() const override { return current; }
    QString rowText(int row, Column column) const override
    {
        if (row < 1 || row > items.size())
            return {};
        const Item &it = items[row - 1];
        switch (column) {
        case Column::Description:
            return it.description;
        case Column::PrAddr:
            return prAddr(it);
        case Column::ExAddr:
            return exAddr(it);
        case Column::Controller:
            break;
        }
        return it.controller >= 32 ? QStringLiteral("nc %1").arg(it.controller - 32, 2, 10, QLatin1Char('0'))
                                   : QString();
    }
    std::optional<int> findRow(const QString &key, bool longColumn) const override
    {
        for (int row = 1; row <= items.size(); ++row)
            if (rowText(row, longColumn ? Column::ExAddr : Column::PrAddr) == key)
                return row;
        return std::nullopt;
    }
    std::optional<int> currentItem() const override { return current; }
    std::optional<int> rowItem(int row) const override { return row; }
    std::vector<int> heldItems(int cab, const QString &key, bool longColumn) const override
    {
        std::vector<int> held;
        for (int n = 1; n <= items.size(); ++n)
            if (items[n - 1].controller == 32 + cab && rowText(n, longColumn ? Column::ExAddr : Column::PrAddr) == key)
                held.push_back(n);
        return held;
    }
    std::optional<caballoc::EntryItem> entryItem(int n) const override
    {
        const Item &it = items[n - 1];
        caballoc::EntryItem e;
        e.type = QStringLiteral("Loco");
        e.speedSteps = 128;
        e.cv1 = it.longAddress ? 3 : std::uint8_t(it.address);
        e.cv17 = std::uint8_t(0xC0 | (it.address >> 8));
        e.cv18 = std::uint8_t(it.address & 0xFF);
        return e;
    }
    bool underControl(int) const override { return false; }
    void holdByCab(int n, int cab, bool top) override
    {
        items[n - 1].controller = 32 + cab;
        items[n - 1].top = top;
    }
    void release(int n) override { items[n - 1].controller = 0; }
};

// Cab 3 of a PowerPro: every byte of its page its own, a stack three deep holding locos 7, 5 and 9.
constexpr std::uint32_t kPage = 0x8B00;

QByteArray cabAllocationWindowReadPage(int depth = 3)
{
    QByteArray page(256, '\0');
    for (int o = 0; o < 256; ++o)
        page[o] = char(0x80 + (o & 0x7F));
    const int entries[6] = {0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4};
    const int locos[6] = {7, 5, 9, 0, 0, 0};
    for (int n = 0; n < 6; ++n) {
        QByteArray e(18, '\0');
        e[2] = char(locos[n]);
        e[3] = 0x0C;
        page.replace(entries[n], 18, e);
    }
    page[0x5D] = char(depth);
    return page;
}

struct Bench {
    MorvaneState ms;
    LinkState st;
    FakeHost host;
    FakeScheduler sched;
    FakeServer server;
    FakeTransfers transfers;
    LinkController link{ms, st, host, sched};
    ScriptedMessages messages;
    FakeList list;
    int closedOn = -1;
    QPointer<frmNCEAllocate> form;

    explicit Bench(bool deallocate = false)
    {
        link.setServer(&server);
        link.setTransfers(&transfers);
        link.start();
        ms.linkOwned().bConnected = ms.linkOwned().bSystemFound = ms.linkOwned().bNCEStarted =
            ms.linkOwned().bPortConnected = ms.linkOwned().bConnectTried = true;
        ms.linkOwned().iSystemType = nce::SystemKind::PowerPro;
        ms.linkOwned().bNCECabRescan = ms.linkOwned().bUserNCECabScan = false;
        ms.startupOwned().bStartupDone = true;
        clsNCECab &cab = ms.cabsOwned().CabList[3];
        cab.setDetected(true);
        cab.setCabType(QStringLiteral("a"));
        // Mikado (long 1234) is the item; locos 5 share their address: the first is run by cab 4, the second
        // by cab 3; loco 7 is on cab 3's position 0.
        list.items = {{QStringLiteral("Mikado"), 1234, true, 0},
                      {QStringLiteral("Loco 5 on cab 4"), 5, false, 36},
                      {QStringLiteral("Loco 5 on cab 3"), 5, false, 35},
                      {QStringLiteral("Loco 7"), 7, false, 35, true}};
        frmNCEAllocate::Services services;
        services.closed = [this](int cab) { closedOn = cab; };
        form = new frmNCEAllocate(ms, link, list, messages, services, deallocate, 3);
        form->show();
        form->Form_Load();
    }
    ~Bench() { delete form.data(); }

    // A full link cycle grants whoever waits; the grant's answer runs from the event loop.
    void grant()
    {
        sched.advance(2000);
        QCoreApplication::processEvents();
    }

    // The window's first read, answered as the engine does: the record decoded, then the window told.
    void firstRead(const QByteArray &page = cabAllocationWindowReadPage())
    {
        grant();
        QTRY_VERIFY_WITH_TIMEOUT(form->stage() == caballoc::Stage::Reading, 60000);
        grant();
        QCOMPARE(transfers.reads.size(), 1);
        QCOMPARE(transfers.reads[0].start, kPage);
        clsNCECab &cab = ms.cabsOwned().CabList[3];
        const QString hex = QString::fromLatin1(page.toHex().toUpper());
        const int entries[6] = {0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4};
        for (int n = 0; n < 6; ++n)
            cab.setLoco(n, hex.mid(2 * entries[n], 36));
        cab.setRecallDepth(qint16(std::max(2, page[0x5D] & 7)));
        cab.setCabParams(hex.mid(2 * 0x50, 32));
        cab.setMemoryPage(page);
        transfers.isBusy = false;
        ms.pollGate.releaseTransfer();
        form->allocationRefreshed(3);
        form->allocationEnable();
        QCoreApplication::processEvents();
    }

    // Mikado on position 1, Allocate, Confirm, Yes: the write the window then asks for.
    WriteRequest allocateOnPositionOne()
    {
        form->optAvail(1)->click();
        form->cmdNCECabOK()->click();
        messages.answer(Msg::Yes);
        form->cmdNCECabOK()->click();
        grant();
        if (transfers.writes.size() != 1)
            return {};
        return transfers.writes[0];
    }

    void endWrite(bool ok)
    {
        transfers.isBusy = false;
        ms.pollGate.releaseTransfer();
        if (ok)
            form->cabWriteFinished(CabWriteEnd::Alloc);
        else
            form->cabWriteFailed(true);
        QCoreApplication::processEvents();
    }
};

} // namespace

class CabAllocationWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // A position holding no locomotive names nothing, though a blank item of the list carries address 0.
    // An empty position names no item of the list, not even a blank one at address 0.
    void anEmptyPositionNamesNoItemWhateverTheListHolds()
    {
        Bench b;
        b.list.items.push_back({QStringLiteral("Blank Item #9"), 0, false, 0});
        b.firstRead(cabAllocationWindowReadPage(4));
        auto *desc = b.form->findChild<QLineEdit *>(QStringLiteral("txtItemDesc3"));
        auto *addr = b.form->findChild<QLineEdit *>(QStringLiteral("txtItemAddr3"));
        QVERIFY(desc && addr);
        QCOMPARE(desc->text(), QStringLiteral("Item not found in Loaded Item List"));
        QCOMPARE(desc->cursorPosition(), 0); // shown from its first letter, however narrow the box
        QCOMPARE(addr->text(), QStringLiteral("0000"));
        QCOMPARE(b.form->findChild<QLineEdit *>(QStringLiteral("txtItemDesc0"))->text(), QStringLiteral("Loco 7"));
    }

    void theWriteIsThePageReadWithOnlyTheNewEntry()
    {
        Bench b;
        b.firstRead();
        QCOMPARE(b.form->txtItemDesc(1)->text(), QStringLiteral("Loco 5 on cab 4"));
        QVERIFY(b.form->cmdNCECabOK()->isEnabled());
        const WriteRequest w = b.allocateOnPositionOne();
        QCOMPARE(w.purpose, WritePurpose::CabAllocation);
        QCOMPARE(w.start, kPage);
        QCOMPARE(w.end, kPage + 0xFF);
        QByteArray want = cabAllocationWindowReadPage();
        want.replace(0x34, 18, QByteArray::fromHex("00C4D20E") + QByteArray(14, '\0'));
        const auto got = backup::cabPage(w.text, kPage);
        QVERIFY(got.has_value());
        for (int o = 0; o < 256; ++o)
            QCOMPARE(got->at(o), int(std::uint8_t(want[o])));
        // Nothing is marked before the station has taken the write.
        QCOMPARE(b.list.items[0].controller, 0);
        QCOMPARE(b.list.items[2].controller, 35);
    }

    void aWrittenStackMarksTheItemAndFreesTheLocoItReplacedByItsOwnItem()
    {
        Bench b;
        b.firstRead();
        b.allocateOnPositionOne();
        b.endWrite(true);
        QCOMPARE(b.list.items[0].controller, 35);
        QVERIFY(!b.list.items[0].top);
        // The loco 5 cab 3 ran is free; the one cab 4 runs, which shares its address, is left alone.
        QCOMPARE(b.list.items[2].controller, 0);
        QCOMPARE(b.list.items[1].controller, 36);
        QCOMPARE(b.list.items[3].controller, 35);
        QCOMPARE(b.ms.cabs().CabList[3].Loco(1).left(8), QStringLiteral("00C4D20E"));
        QCOMPARE(b.form->cmdNCECabQuit()->text(), QStringLiteral("Finish"));
        QVERIFY(b.form->cmdNCECabQuit()->isEnabled());
        QVERIFY(!b.form->cmdNCECabOK()->isEnabled());
        b.form->cmdNCECabQuit()->click();
        QCOMPARE(b.closedOn, 3);
        QVERIFY(b.ms.pollGate.pollsMayRun());
    }

    void aFailedWriteChangesNoMarkAndSaysSo()
    {
        Bench b;
        b.firstRead();
        const auto before = b.list.items;
        b.form->cmdMoveDn()->click(); // the stack is rotated, then the item placed
        b.allocateOnPositionOne();
        b.endWrite(false);
        QTRY_COMPARE_WITH_TIMEOUT(b.messages.titles(), (QStringList{"Confirm Action", "NCE Cab Allocate"}), 60000);
        QVERIFY(b.messages.asked().last().message.contains(QStringLiteral("Not Updated")));
        for (int n = 0; n < before.size(); ++n)
            QCOMPARE(b.list.items[n].controller, before[n].controller);
        // The record holds the stack as it was read, not as moved and placed.
        const QString page = QString::fromLatin1(cabAllocationWindowReadPage().toHex().toUpper());
        QCOMPARE(b.ms.cabs().CabList[3].Loco(0), page.mid(2 * 0x20, 36));
        QCOMPARE(b.ms.cabs().CabList[3].Loco(1), page.mid(2 * 0x34, 36));
        QCOMPARE(b.form->txtItemDesc(1)->text(), QStringLiteral("Loco 5 on cab 4"));
        QCOMPARE(b.form->cmdNCECabQuit()->text(), QStringLiteral("Cancel"));
        QVERIFY(b.form->cmdNCECabQuit()->isEnabled());
        QVERIFY(!b.form->cmdNCECabOK()->isEnabled());
        b.form->cmdNCECabQuit()->click();
        QVERIFY(b.ms.pollGate.pollsMayRun());
    }

    void aStackDeeperThanSixIsRefused()
    {
        Bench b;
        b.firstRead(cabAllocationWindowReadPage(7));
        QTRY_VERIFY_WITH_TIMEOUT(!b.messages.asked().isEmpty(), 60000);
        QVERIFY(b.messages.asked().last().message.contains(QStringLiteral("7 deep")));
        QVERIFY(!b.form->cmdNCECabOK()->isEnabled());
        for (int n = 0; n < 6; ++n)
            QVERIFY(!b.form->optAvail(n)->isEnabled());
        b.form->cmdNCECabOK()->click();
        QVERIFY(b.transfers.writes.isEmpty());
    }

    void deallocatingAnItemTheStackDoesNotHoldWritesNothing()
    {
        Bench b(true);
        b.list.current = 1; // Mikado, which cab 3's stack does not hold
        b.list.items[0].controller = 35;
        b.firstRead();
        QTRY_VERIFY_WITH_TIMEOUT(!b.messages.asked().isEmpty(), 60000);
        QCOMPARE(b.messages.titles().last(), QStringLiteral("NCE Cab Deallocate"));
        QVERIFY(!b.form->cmdNCECabOK()->isEnabled());
        b.form->cmdNCECabOK()->click();
        QVERIFY(b.transfers.writes.isEmpty());
    }

    void theStationLostClosesTheWindowAndGivesThePollsBack()
    {
        Bench b;
        b.firstRead();
        QVERIFY(!b.ms.pollGate.pollsMayRun());
        b.link.prepareConnect();
        emit b.link.linkChanged();
        QCOMPARE(b.closedOn, 3);
        QVERIFY(b.ms.pollGate.pollsMayRun());
        QTRY_COMPARE_WITH_TIMEOUT(b.messages.titles(), QStringList{"NCE Cab Allocate"}, 60000);
    }
};

MORVANE_QTEST_MAIN(CabAllocationWindowTest)
#include "CabAllocationWindowTest.moc"
