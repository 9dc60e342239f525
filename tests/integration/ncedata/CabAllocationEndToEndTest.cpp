// As a new user would, against a simulated PowerPro and a PowerCab behind the USB interface: Item > Allocate NCE
// Cab opens the cab allocation window, a cab is chosen on the grid and its recall stack read, the item is placed
// on a position and confirmed, and the cab's page in the station then holds the item's recall entry (the item it
// replaced is free again); Item > Deallocate then takes it out again and the station holds the empty entry.
#include "backup/FileDialogs.h"
#include "backup/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/clsItem.h"
#include "core/frmMorvane.h"
#include "items/ItemFormat.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListFile.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "ncedata/CabAllocationMenus.h"
#include "ncedata/frmNCEAllocate.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/SimControl.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Sim
{
public:
    bool start(const QString &system, const QString &pty)
    {
        m_proc.start(qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/ncesim"),
                     {QStringLiteral("--system"), system, QStringLiteral("--link"), pty});
        return m_proc.waitForStarted(5000) && QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 10000);
    }
    ~Sim()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.write("quit\n");
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }
    QByteArray dump(std::uint32_t at, int length) { return m_control.dump(at, length); }
    void poke(std::uint32_t at, const QByteArray &bytes) { m_control.poke(at, bytes); }

private:
    QProcess m_proc;
    SimControl m_control{m_proc};
};

} // namespace

class CabAllocationEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void allocateThenDeallocate_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<uint>("page");
        QTest::addColumn<int>("entry1"); // page offset of recall entry 1
        QTest::addColumn<int>("entryBytes");
        QTest::newRow("PowerPro") << "powerpro" << 0x8B00u << 0x34 << 18;
        QTest::newRow("PowerCab") << "powercab" << 0x0300u << 0x2D << 13;
    }

    void allocateThenDeallocate()
    {
        QFETCH(QString, system);
        QFETCH(uint, page);
        QFETCH(int, entry1);
        QFETCH(int, entryBytes);
        const bool usb = system == QLatin1String("powercab");
        QTemporaryDir dir;
        Sim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty));
        // Cab 3 is a hand-held cab with a recall stack four deep: loco 7 on position 0, loco 5 on position 1.
        sim.poke(page + (usb ? 0x46 : 0x65), QByteArray(1, char(0x02)));
        if (usb)
            sim.poke(page + 0x3C, QByteArray(1, char(0x30)));
        else
            sim.poke(page + 0x5D, QByteArray(1, char(0x04)));
        sim.poke(page + 0x20, QByteArray::fromHex("000007"));
        sim.poke(page + std::uint32_t(entry1), QByteArray::fromHex("000005"));

        // The list: loco 1234 (long address, 128 steps), loco 7 and loco 5.
        std::vector<clsItem> list;
        clsItem loco = clsItem::blankTemplate();
        loco.setItemType(clsItem::TypeLoco);
        loco.setDescription(QStringLiteral("Mikado & tender"));
        loco.setMainCV(0, 3);
        loco.setMainCV(16, 0xC4);
        loco.setMainCV(17, 0xD2);
        loco.setMainCV(28, 0x20);
        loco.setSpeedSteps(128);
        list.push_back(loco);
        for (int address : {7, 5}) {
            clsItem other = clsItem::blankTemplate();
            other.setItemType(clsItem::TypeLoco);
            other.setDescription(QStringLiteral("Loco %1").arg(address));
            other.setMainCV(0, quint8(address));
            list.push_back(other);
        }
        const QString listPath = dir.filePath(QStringLiteral("cabs.itl"));
        QVERIFY(ItemListFile::write(listPath, list).ok());

        Settings settings;
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.SaveSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc"), QStringLiteral("2"));
        settings.Sync();
        MorvaneState state;
        auto window = std::make_unique<frmMorvane>(state, settings);
        ScriptedMessages messages;
        window->setMessageService(&messages);
        ScriptedFileChooser files;
        FileDialogs::install(*window, &files);
        auto link = std::make_unique<LinkAttach>(*window, state, settings);
        auto items = std::make_unique<ItemListAttachment>(*window, state, settings);
        auto allocation = std::make_unique<CabAllocationMenus>(*window, state, *link, *items, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        window->Form_Load(options);
        window->show();
        link->start();
        LinkController &ctl = link->session().link();
        auto idle = [&] {
            return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
                   !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
                   !ctl.transferBusy() && state.queue.bQueueEmpty();
        };
        QVERIFY2(QTest::qWaitFor(idle, 180000), qPrintable(messages.titles().join(QLatin1Char(','))));
        items->controller().OpenItemList(listPath);
        QVERIFY(state.items().bItemListLoaded);
        QVERIFY(QTest::qWaitFor(idle, 180000));
        QVERIFY(state.cabs().CabList[3].Detected());
        ItemListController &rows = items->controller();
        rows.setCurrentRow(1);

        // Item > Allocate NCE Cab: the window opens on cab 02, which is not there, so nothing can be placed yet.
        QAction *allocate = window->action(QStringLiteral("mnuItemAllocNCE"));
        QVERIFY(allocate->isEnabled());
        allocate->trigger();
        frmNCEAllocate *form = allocation->window();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->lblAllocItem()->text(), QStringLiteral("Mikado & tender"));
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(QTest::qWaitFor([&] { return form->cmdNCECabQuit()->isEnabled(); }, 60000));
        QCOMPARE(form->selectedCab(), 2);
        QVERIFY(!form->cmdNCECabOK()->isEnabled());

        // Cab 03 on the grid: its page is read and its stack listed with the items of the list.
        form->fxgCabs_MouseDown(0, 3);
        QVERIFY(QTest::qWaitFor([&] { return form->cmdNCECabOK()->isEnabled() && !ctl.transferBusy(); }, 60000));
        QCOMPARE(form->txtItemDesc(0)->text(), QStringLiteral("Loco 7"));
        QCOMPARE(form->txtItemDesc(1)->text(), QStringLiteral("Loco 5"));
        QCOMPARE(form->txtItemAddr(1)->text(), QStringLiteral("0005"));
        QCOMPARE(form->txtItemDesc(4)->text(), QStringLiteral(" - - - - - - - - - - - -"));
        QVERIFY(!form->optAvail(4)->isEnabled());
        // Reading the stack marks the items it holds as run by the cab.
        QCOMPARE(rows.rowText(2, ItemFormat::Controller), QStringLiteral("NC 03"));
        QCOMPARE(rows.rowText(3, ItemFormat::Controller), QStringLiteral("nc 03"));

        // Position 1, Allocate, Confirm, Yes.
        form->optAvail(1)->click();
        form->cmdNCECabOK()->click();
        QCOMPARE(form->cmdNCECabOK()->text(), QStringLiteral("Confirm"));
        QCOMPARE(form->txtItemAddr(1)->text(), QStringLiteral("1234"));
        messages.answer(Msg::Yes);
        QSignalSpy written(form, &frmNCEAllocate::writeEnded);
        form->cmdNCECabOK()->click();
        QVERIFY(QTest::qWaitFor([&] { return !written.isEmpty() && !ctl.transferBusy(); }, 120000));
        QCOMPARE(written.first().first().toBool(), true);
        QCOMPARE(form->cmdNCECabQuit()->text(), QStringLiteral("Finish"));
        QCOMPARE(messages.asked().last().title, QStringLiteral("NCE Cab Allocate"));
        // The station's page holds the item on position 1: long address C4D2, forward 128 steps (0E).
        const QByteArray expected = QByteArray::fromHex("00C4D20E000000") + QByteArray(entryBytes - 7, '\0');
        QCOMPARE(sim.dump(page + std::uint32_t(entry1), entryBytes), expected);
        QCOMPARE(sim.dump(page + 0x20, 3), QByteArray::fromHex("000007"));
        // The item is run by the cab; the loco it replaced is free.
        QCOMPARE(rows.rowText(1, ItemFormat::Controller), QStringLiteral("nc 03"));
        QCOMPARE(state.items().iCurRow, 1);
        QCOMPARE(rows.rowText(3, ItemFormat::Controller), QString());
        form->cmdNCECabQuit()->click();
        QVERIFY(QTest::qWaitFor([&] { return allocation->window() == nullptr; }, 10000));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuNCE")));
        QCOMPARE(state.items().iLastCabAlloc, 3);
        QCOMPARE(settings.GetSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc")), QStringLiteral("3"));
        QVERIFY(QTest::qWaitFor(idle, 180000));

        // Item > Deallocate: the window opens on cab 03 with the item's own position chosen.
        rows.setCurrentRow(1);
        QAction *deallocate = window->action(QStringLiteral("mnuItemDeallocate"));
        deallocate->trigger();
        form = allocation->window();
        QVERIFY(form);
        QVERIFY(QTest::qWaitFor([&] { return form->cmdNCECabOK()->isEnabled() && !ctl.transferBusy(); }, 60000));
        QCOMPARE(form->windowTitle(), QStringLiteral("Deallocate Item from NCE Cab"));
        QCOMPARE(form->selectedCab(), 3);
        QCOMPARE(form->selectedEntry(), 1);
        QCOMPARE(form->cmdNCECabOK()->text(), QStringLiteral("Confirm"));
        messages.answer(Msg::Yes);
        QSignalSpy freed(form, &frmNCEAllocate::writeEnded);
        form->cmdNCECabOK()->click();
        QVERIFY(QTest::qWaitFor([&] { return !freed.isEmpty() && !ctl.transferBusy(); }, 120000));
        QCOMPARE(messages.asked().last().title, QStringLiteral("NCE Cab Deallocate"));
        QCOMPARE(form->txtItemDesc(1)->text(), QStringLiteral("Item deallocated from Cab"));
        QCOMPARE(sim.dump(page + std::uint32_t(entry1), 4), QByteArray::fromHex("0000000C"));
        QCOMPARE(rows.rowText(1, ItemFormat::Controller), QString());
        form->cmdNCECabQuit()->click();
        QVERIFY(QTest::qWaitFor([&] { return allocation->window() == nullptr; }, 10000));
        QVERIFY(!state.link().bCabDeAlloc);

        allocation.reset();
        items.reset();
        link.reset();
        window.reset();
    }
};

QTEST_MAIN(CabAllocationEndToEnd)
#include "CabAllocationEndToEndTest.moc"
