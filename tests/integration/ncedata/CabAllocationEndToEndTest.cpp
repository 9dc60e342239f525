// As a new user would, on the demonstration list against a simulated PowerPro and a PowerCab behind the USB
// interface: Item > Allocate NCE Cab on "GP9" opens the cab allocation window, cab 03 is chosen on the grid and its
// recall stack read, the item is placed on position 2 and confirmed, and the cab's page in the station then holds
// its recall entry with every other byte as it was (the loco it replaced is free again); Item > Deallocate takes
// it out again and the station holds the empty entry.
#include "TestMain.h"
#include "app/ProgramParts.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemFormat.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "ncedata/CabAllocationMenus.h"
#include "ncedata/frmNCEAllocate.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/Sim.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using caballoc::Stage;

} // namespace

class CabAllocationEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void allocateThenDeallocate_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<uint>("page");
        QTest::addColumn<int>("entry2"); // page offset of recall entry 2
        QTest::addColumn<int>("entryBytes");
        QTest::newRow("PowerPro") << "powerpro" << 0x8B00u << 0x88 << 18;
        QTest::newRow("PowerCab") << "powercab" << 0x0300u << 0x88 << 13;
    }

    void allocateThenDeallocate()
    {
        QFETCH(QString, system);
        QFETCH(uint, page);
        QFETCH(int, entry2);
        QFETCH(int, entryBytes);
        const bool usb = system == QLatin1String("powercab");
        QTemporaryDir dir;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        Sim sim(system, pty, dir.filePath(QStringLiteral("ncesim.log")));
        QVERIFY(sim.started());
        // Cab 3 is a hand-held cab whose page has a byte of its own everywhere, with a recall stack three deep:
        // the SD40-2 (long 7029) on position 0, loco 127 (in no list) on position 1 and the Pannier (short 66)
        // on position 2.
        QByteArray cab(256, '\0');
        for (int o = 0; o < 256; ++o)
            cab[o] = char(0x40 + o % 0x3D);
        const int entries[3] = {0x20, usb ? 0x2D : 0x34, entry2};
        const char *locos[3] = {"00DB750C", "00007F0C", "0000420C"};
        for (int n = 0; n < 3; ++n)
            cab.replace(entries[n], entryBytes, QByteArray::fromHex(locos[n]).leftJustified(entryBytes, '\0'));
        cab[usb ? 0x46 : 0x65] = 0x02;
        cab[usb ? 0x3C : 0x5D] = char(usb ? 0x20 : 0x03);
        sim.poke(page, cab);
        QCOMPARE(sim.dump(page, 256), cab);

        Settings settings;
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.SaveSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc"), QStringLiteral("2"));
        settings.Sync();
        const QString list = dir.filePath(QStringLiteral("Layout.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list));
        MorvaneState state;
        auto window = std::make_unique<frmMorvane>(state, settings);
        ScriptedMessages messages;
        window->setMessageService(&messages);
        auto parts = std::make_unique<ProgramParts>(*window, state, settings);
        frmMorvane::StartOptions options;
        options.showSplash = false;
        options.arguments = {list};
        window->Form_Load(options);
        window->show();
        QVERIFY(state.items().bItemListLoaded);
        parts->start();
        LinkController &ctl = parts->link().session().link();
        auto idle = [&] {
            return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
                   !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
                   !ctl.transferBusy() && state.queue.bQueueEmpty();
        };
        QVERIFY2(QTest::qWaitFor(idle, 180000), qPrintable(messages.titles().join(QLatin1Char(','))));
        QVERIFY(state.cabs().CabList[3].Detected());
        ItemListController &rows = parts->itemList().controller();
        auto rowOf = [&](const QString &start) {
            for (int r = 1; r <= rows.shownRows(); ++r)
                if (rows.rowText(r, ItemFormat::Description).startsWith(start))
                    return r;
            return 0;
        };
        const int gp9 = rowOf(QStringLiteral("GP9")), sd40 = rowOf(QStringLiteral("SD40-2")),
                  pannier = rowOf(QStringLiteral("0-6-0T"));
        QVERIFY(gp9 > 0 && sd40 > 0 && pannier > 0);
        CabAllocationMenus &allocation = parts->cabAllocation();

        // Item > Allocate NCE Cab on the GP9: the window opens on cab 02, which is not there, so nothing can be
        // placed until a cab is chosen.
        // Chosen as a click chooses it: the Item menu opens for the row.
        rows.selectOnlyRow(gp9);
        rows.itemClick(gp9);
        rows.listMouseUp(false, false);
        QVERIFY(QTest::qWaitFor([&] { return window->itemEnabled(QStringLiteral("mnuItem")); }, 60000));
        QAction *allocate = window->action(QStringLiteral("mnuItemAllocNCE"));
        QVERIFY(allocate->isEnabled());
        allocate->trigger();
        frmNCEAllocate *form = allocation.window();
        QVERIFY(form && form->isVisible());
        QVERIFY(form->lblAllocItem()->text().startsWith(QStringLiteral("GP9")));
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(QTest::qWaitFor([&] { return form->fxgCabs()->isEnabled(); }, 60000));
        QCOMPARE(form->selectedCab(), 2);
        QVERIFY(!form->cmdNCECabOK()->isEnabled());

        // A click on cab 03 of the grid: its page is read and its stack listed with the items of the list.
        QTableWidget *grid = form->fxgCabs();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 3)).center());
        QVERIFY(QTest::qWaitFor([&] { return form->cmdNCECabOK()->isEnabled() && !ctl.transferBusy(); }, 60000));
        QCOMPARE(form->selectedCab(), 3);
        QVERIFY(form->txtItemDesc(0)->text().startsWith(QStringLiteral("SD40-2")));
        QCOMPARE(form->txtItemAddr(0)->text(), QStringLiteral("7029"));
        QCOMPARE(form->txtItemDesc(1)->text(), QStringLiteral("Item not found in Loaded Item List"));
        QVERIFY(form->txtItemDesc(2)->text().startsWith(QStringLiteral("0-6-0T")));
        QCOMPARE(form->txtItemDesc(3)->text(), QStringLiteral(" - - - - - - - - - - - -"));
        QVERIFY(!form->optAvail(3)->isEnabled());
        // The NCE menu stays off while the window is open: no transfer can start under it.
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuNCE")));
        // Reading the stack marks the items it holds as run by the cab.
        QCOMPARE(rows.rowText(sd40, ItemFormat::Controller), QStringLiteral("NC 03"));
        QCOMPARE(rows.rowText(pannier, ItemFormat::Controller), QStringLiteral("nc 03"));

        // Position 2, Allocate, Confirm, Yes.
        QTest::mouseClick(form->optAvail(2), Qt::LeftButton);
        QCOMPARE(form->selectedEntry(), 2);
        QTest::mouseClick(form->cmdNCECabOK(), Qt::LeftButton);
        QCOMPARE(form->cmdNCECabOK()->text(), QStringLiteral("Confirm"));
        QCOMPARE(form->txtItemAddr(2)->text(), QStringLiteral("0003"));
        messages.answer(Msg::Yes);
        QTest::mouseClick(form->cmdNCECabOK(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return form->stage() != Stage::Writing && !ctl.transferBusy(); }, 120000));
        QCOMPARE(form->stage(), Stage::Written);
        QCOMPARE(form->cmdNCECabQuit()->text(), QStringLiteral("Finish"));
        QCOMPARE(messages.asked().last().title, QStringLiteral("NCE Cab Allocate"));
        // The station's page is the page it held with the GP9 on position 2 (short 3, forward, 28 steps: 0C)
        // and not one other byte changed.
        QByteArray allocated = cab;
        allocated.replace(entry2, entryBytes, QByteArray::fromHex("0000030C").leftJustified(entryBytes, '\0'));
        QCOMPARE(sim.dump(page, 256), allocated);
        // The GP9 is run by the cab; the Pannier it replaced is free; the SD40-2 is still on top.
        QCOMPARE(rows.rowText(gp9, ItemFormat::Controller), QStringLiteral("nc 03"));
        QCOMPARE(rows.rowText(gp9, ItemFormat::Flags).left(1), QStringLiteral("C"));
        QCOMPARE(rows.rowText(pannier, ItemFormat::Controller).trimmed(), QString());
        QCOMPARE(rows.rowText(sd40, ItemFormat::Controller), QStringLiteral("NC 03"));
        QTest::mouseClick(form->cmdNCECabQuit(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return allocation.window() == nullptr; }, 60000));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuNCE")));
        QCOMPARE(state.items().iLastCabAlloc, 3);
        QCOMPARE(settings.GetSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc")), QStringLiteral("3"));
        // The window and its reads have given every pause of the polls back.
        QVERIFY(QTest::qWaitFor([&] { return state.pollGate.pollsMayRun(); }, 60000));
        QVERIFY(QTest::qWaitFor(idle, 180000));

        // Item > Deallocate on the GP9: the window opens on cab 03 with the GP9's own position chosen.
        // Chosen as a click chooses it: the Item menu opens for the row.
        rows.selectOnlyRow(gp9);
        rows.itemClick(gp9);
        rows.listMouseUp(false, false);
        QVERIFY(QTest::qWaitFor([&] { return window->itemEnabled(QStringLiteral("mnuItem")); }, 60000));
        QAction *deallocate = window->action(QStringLiteral("mnuItemDeallocate"));
        QVERIFY(deallocate->isEnabled());
        deallocate->trigger();
        form = allocation.window();
        QVERIFY(form);
        QVERIFY(QTest::qWaitFor([&] { return form->cmdNCECabOK()->isEnabled() && !ctl.transferBusy(); }, 60000));
        QCOMPARE(form->windowTitle(), QStringLiteral("Deallocate Item from NCE Cab"));
        QCOMPARE(form->selectedCab(), 3);
        QCOMPARE(form->selectedEntry(), 2);
        QCOMPARE(form->cmdNCECabOK()->text(), QStringLiteral("Confirm"));
        messages.answer(Msg::Yes);
        QTest::mouseClick(form->cmdNCECabOK(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return form->stage() != Stage::Writing && !ctl.transferBusy(); }, 120000));
        QCOMPARE(form->stage(), Stage::Written);
        QCOMPARE(messages.asked().last().title, QStringLiteral("NCE Cab Deallocate"));
        QCOMPARE(form->txtItemDesc(2)->text(), QStringLiteral("Item deallocated from Cab"));
        // Position 2 holds the empty entry; every other byte is still the station's own.
        QByteArray deallocated = cab;
        deallocated.replace(entry2, entryBytes, QByteArray::fromHex("0000000C").leftJustified(entryBytes, '\0'));
        QCOMPARE(sim.dump(page, 256), deallocated);
        QCOMPARE(rows.rowText(gp9, ItemFormat::Controller).trimmed(), QString());
        QTest::mouseClick(form->cmdNCECabQuit(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return allocation.window() == nullptr; }, 60000));
        QVERIFY(!state.link().bCabDeAlloc);
        QVERIFY(QTest::qWaitFor([&] { return state.pollGate.pollsMayRun(); }, 60000));

        parts.reset();
        window.reset();
    }
};

MORVANE_QTEST_MAIN(CabAllocationEndToEnd)
#include "CabAllocationEndToEndTest.moc"
