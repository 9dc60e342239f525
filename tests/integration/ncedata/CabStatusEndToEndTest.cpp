// As a new user would, the whole program against a simulated PowerPro and a PowerCab behind the USB interface:
// NCE > Handheld Cab / AIU Status opens on the cab last chosen and reads its page (type, lamps, recall stack
// with the item of the open list, parameters); a changed horn channel is written into the cab's page by
// Transfer Changes, and so is a channel changed just before a click on another cab; Deallocate All Items
// empties the recall stack on the station and frees the list's item, every other byte of the page as it was;
// Close gives back the polls, the locks and the menu and remembers the cab.
#include "TestMain.h"
#include "../common/ProgramStation.h"
#include "AccessibleEvents.h"

#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "items/ItemListState.h"
#include "ncedata/CabStatusAttachment.h"
#include "ncedata/frmNCEHandSetup.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class CabStatusEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void readTransferDeallocateAndClose_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<uint>("page");
        QTest::newRow("PowerPro") << "powerpro" << 0x8B00u;
        QTest::newRow("PowerCab") << "powercab" << 0x0300u;
    }

    void readTransferDeallocateAndClose()
    {
        QFETCH(QString, system);
        QFETCH(uint, page);
        const bool usb = system != QLatin1String("powerpro");
        ProgramStation p(system);
        QVERIFY(p.stationStarted());
        p.settings.SaveSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc"), 3);
        p.settings.Sync();
        const QString list = p.dir.filePath(QStringLiteral("Layout.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list));
        p.load({list});
        MorvaneState &state = p.state;
        Sim &sim = p.sim;
        ScriptedMessages &messages = p.messages;
        auto &window = p.window;
        auto &parts = p.parts;
        QVERIFY(state.items().bItemListLoaded);

        // A locomotive of the list on its short address sits on top of cab 3's recall stack: speed 45 forward,
        // headlight, F1, F4 and F6 on.
        ItemListController &rows = parts->itemList().controller();
        int itemRow = 0, address = 0;
        for (int r = 1; r <= rows.shownRows() && itemRow == 0; ++r) {
            const QString key = rows.rowText(r, 3);
            const clsItem &it = parts->itemList().listState().ItemList[size_t(rows.indexAtRow(r))];
            if (key.startsWith(QLatin1Char('>')) && it.ItemType() == QLatin1String("Loco")) {
                itemRow = r;
                address = key.mid(1).toInt();
            }
        }
        QVERIFY(itemRow > 0 && address > 0 && address < 128);
        const int item = rows.indexAtRow(itemRow);
        const QString description = rows.rowText(itemRow, 0);
        QByteArray stack(8, '\0');
        stack[0] = 45;
        stack[2] = char(address);
        stack[3] = 0x04;
        stack[4] = 0x19;
        stack[5] = 0x02;
        sim.poke(page + 0x20, stack);
        sim.poke(page + 0x28, QByteArray(8, '\0')); // the second entry empty: no locomotive
        if (usb) {
            sim.poke(page + 0x3C, QByteArray::fromHex("10020406")); // depth 2, horn 2, aux 4, bias 6
            sim.poke(page + 0x46, QByteArray(1, 0x02));
        } else {
            sim.poke(page + 0x55, QByteArray::fromHex("060402")); // bias 6, aux 4, horn 2
            sim.poke(page + 0x5C, QByteArray::fromHex("5202"));   // bell 5, horn 2, depth 2
            sim.poke(page + 0x65, QByteArray(1, 0x02));           // a hand-held cab
        }
        // The cab's own bytes beside the recall entries, inside what a page write covers.
        const QList<int> marks =
            usb ? QList<int>{0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x95, 0x96, 0x97}
                : QList<int>{0x32, 0x33, 0x46, 0x47, 0x9A, 0x9B, 0xD6, 0xD7};
        for (int o : marks)
            sim.poke(page + std::uint32_t(o), QByteArray(1, char(0xA0 | (o & 0x1F))));

        p.start();
        QVERIFY2(p.waitIdle(), qPrintable(p.why()));
        QAction *entry = window->action(QStringLiteral("mnuNCESetupHCab"));
        QVERIFY(entry->isEnabled());

        // Opening: the window holds the link and reads the remembered cab's page.
        entry->trigger();
        const LinkAttach &attach = parts->link();
        QVERIFY(QTest::qWaitFor([&] { return parts->cabStatus().window() != nullptr; }, 60000));
        frmNCEHandSetup *form = parts->cabStatus().window();
        QVERIFY(QTest::qWaitFor([&] { return !attach.cabRefreshRunning() && state.cabs().CabList[3].DataLoaded(); },
                                60000));
        QCOMPARE(form->selectedCab(), 3);
        QCOMPARE(state.iOpenEditors, -1000);
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(state.pollGate.holders() > 0);
        QCOMPARE(form->lblCabAddress()->text(), QStringLiteral("03"));
        QCOMPARE(form->lblSelCabType()->text(), QStringLiteral("ProCab"));
        QCOMPARE(form->lamp(0), QStringLiteral("imgDetected"));
        QCOMPARE(form->lamp(3), QStringLiteral("imgLoaded"));
        QCOMPARE(form->txtItemSpd(0)->text(), QStringLiteral("F 045"));
        QCOMPARE(form->txtItemAddr(0)->text(), QStringLiteral("%1").arg(address, 4, 10, QLatin1Char('0')));
        QCOMPARE(form->txtItemDesc(0)->text(), description);
        QCOMPARE(form->txtItemFns(0)->text(), QStringLiteral("L1__4_6__"));
        QCOMPARE(form->txtItemAddr(1)->text(), QStringLiteral("0000"));
        QCOMPARE(form->txtItemDesc(1)->text(), QStringLiteral("Item not found in Loaded Item List"));
        QCOMPARE(form->txtItemSpd(2)->text(), QStringLiteral(" - -")); // beyond the depth of 2
        QCOMPARE(form->txtParams(0)->text(), QStringLiteral("02"));
        QCOMPARE(form->txtParams(3)->text(), QStringLiteral("002"));
        QCOMPARE(form->txtParams(4)->text(), QStringLiteral("004"));
        QCOMPARE(form->txtParams(5)->text(), QStringLiteral("06"));
        QCOMPARE(form->txtParams(2)->isEnabled(), !usb); // no horn function on the small systems
        QVERIFY(form->button(QStringLiteral("cmdCabTransfer"))->isEnabled());
        QCOMPARE(state.cabs().CabList[3].CabType(), QStringLiteral("a"));

        // A value above the box's bound is refused and the record's value comes back.
        // A value the window was given (a station's depth of 8, which its field allows) is never refused, whatever
        // keys or focus changes follow: only what is typed is checked.
        QLineEdit *horn = form->txtParams(3);
        const qsizetype askedBefore = messages.asked().size();
        form->txtParams(0)->setText(QStringLiteral("08"));
        form->txtParams(0)->setFocus();
        QTest::keyClick(form->txtParams(0), Qt::Key_Right);
        QTest::keyClick(form->txtParams(0), Qt::Key_Return);
        horn->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(messages.asked().size(), askedBefore);
        QCOMPARE(form->txtParams(0)->text(), QStringLiteral("08"));
        QVERIFY(!form->paramsChanged());
        form->txtParams(0)->setText(QStringLiteral("02"));
        // Typed, it is refused once, after the key, though Enter then checks the box again.
        horn->selectAll();
        QTest::keyClicks(horn, QStringLiteral("300"));
        QTest::keyClick(horn, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return messages.asked().size() == askedBefore + 1; }, 60000));
        QCoreApplication::processEvents();
        QCOMPARE(messages.asked().size(), askedBefore + 1);
        QCOMPARE(messages.asked().last().title, QStringLiteral("Entry Value Error"));
        QCOMPARE(messages.asked().last().message,
                 QStringLiteral("Channel Number must be   \r\n\r\n  between 001 and 255"));
        QCOMPARE(horn->text(), QStringLiteral("002"));
        QVERIFY(!form->paramsChanged());

        // The horn channel becomes 3: Enter marks the box changed, Transfer writes it into the cab's page.
        horn->selectAll();
        QTest::keyClicks(horn, QStringLiteral("3"));
        QTest::keyClick(horn, Qt::Key_Return);
        QCOMPARE(horn->text(), QStringLiteral("003"));
        QCOMPARE(form->paramColour(3), 0xCCCCFFu);
        QVERIFY(form->paramsChanged());
        a11y::EventLog heard;
        QVERIFY(heard.start());
        QTest::mouseClick(form->button(QStringLiteral("cmdCabTransfer")), Qt::LeftButton);
        QVERIFY(!form->button(QStringLiteral("cmdNCEHandQuit"))->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !form->transferWaiting() && state.queue.bQueueEmpty(); }, 60000));
        QCOMPARE(form->paramColour(3), 0xCCFFCCu);
        // The boxes only turn green: the end of the transfer is also said.
        const QString transferred = QStringLiteral("Cab 03 - Changes Transferred to the NCE Command Station");
        QTRY_COMPARE_WITH_TIMEOUT(heard.said(), QStringList{transferred}, 60000);
        QVERIFY(form->button(QStringLiteral("cmdNCEHandQuit"))->isEnabled());
        QCOMPARE(int(state.cabs().CabList[3].AnalogHorn()), 3);
        const std::uint32_t hornAt = page + (usb ? 0x3D : 0x57);
        QVERIFY(QTest::qWaitFor([&] { return sim.dump(hornAt, 1) == QByteArray(1, 0x03); }, 60000));
        if (usb) {
            QVERIFY(sim.received().contains(QStringLiteral("B3 03 3C")));
            QCOMPARE(sim.dump(page + 0x3C, 4), QByteArray::fromHex("10030406"));
        } else {
            QVERIFY(sim.received().contains(QStringLiteral("97 8B 57 03")));
            QCOMPARE(sim.dump(page + 0x5C, 2), QByteArray::fromHex("5202"));
        }

        // Transfer Changes and at once a click on a cab not read yet: the read waits for the writes, and the
        // station holds what was written.
        QLineEdit *aux = form->txtParams(4);
        aux->setFocus();
        aux->selectAll();
        QTest::keyClicks(aux, QStringLiteral("7"));
        QTest::keyClick(aux, Qt::Key_Return);
        QTest::mouseClick(form->button(QStringLiteral("cmdCabTransfer")), Qt::LeftButton);
        form->fxgCabs_MouseDown(0, 4);
        QCOMPARE(form->selectedCab(), 4);
        QVERIFY(QTest::qWaitFor(
            [&] { return !form->transferWaiting() && !attach.cabRefreshRunning() && state.queue.bQueueEmpty(); },
            60000));
        const std::uint32_t auxAt = page + (usb ? 0x3E : 0x56);
        QVERIFY(QTest::qWaitFor([&] { return sim.dump(auxAt, 1) == QByteArray(1, 0x07); }, 60000));
        QCOMPARE(int(state.cabs().CabList[3].AnalogAux()), 7);
        form->fxgCabs_MouseDown(0, 3);
        QCOMPARE(form->selectedCab(), 3);
        QCOMPARE(form->txtParams(4)->text(), QStringLiteral("007"));

        // Deallocate All Items: confirmed, the stack's entries are emptied on the station and the item is free.
        QCOMPARE(int(parts->itemList().listState().ItemList[size_t(item)].Controller()), 32 + 3);
        QByteArray expected = sim.dump(page, 256);
        const int entryBytes = usb ? 13 : 18;
        for (int start : {0x20, usb ? 0x2D : 0x34}) // the depth is 2: entries 0 and 1
            expected.replace(start, entryBytes, QByteArray::fromHex("0000000C").leftJustified(entryBytes, '\0'));
        messages.answer(Msg::Yes);
        QTest::mouseClick(form->button(QStringLiteral("cmdDeallocAll")), Qt::LeftButton);
        QCOMPARE(form->txtItemDesc(0)->text(), QStringLiteral("Item deallocated from Cab"));
        QVERIFY(!form->button(QStringLiteral("cmdCabRefresh"))->isEnabled());
        QVERIFY(QTest::qWaitFor(
            [&] { return form->button(QStringLiteral("cmdNCEHandQuit"))->text() == QLatin1String("Finish"); }, 120000));
        QCOMPARE(messages.asked().last().message, QStringLiteral("Cab Allocation Updated "));
        QCOMPARE(messages.asked().last().title, QStringLiteral("NCE Cab Deallocate"));
        QCOMPARE(form->rowColour(0), 0xCCFFCCu);
        QCOMPARE(sim.dump(page + 0x20, 8), QByteArray::fromHex("0000000C00000000"));
        // Every other byte of the page is as it was, the cab's own bytes beside the entries too.
        QCOMPARE(sim.dump(page, 256).toHex(' '), expected.toHex(' '));
        for (int o : marks)
            QCOMPARE(sim.dump(page + std::uint32_t(o), 1), QByteArray(1, char(0xA0 | (o & 0x1F))));
        const clsItem &freed = parts->itemList().listState().ItemList[size_t(item)];
        QCOMPARE(int(freed.Controller()), 0);
        QCOMPARE(freed.ItemFlags().at(0), QChar(u'_'));
        QCOMPARE(rows.rowText(itemRow, 5), QString());
        // The parameters were written back with the page as the record holds them.
        QCOMPARE(sim.dump(hornAt, 1), QByteArray(1, 0x03));
        QVERIFY(QTest::qWaitFor([&] { return !window->itemEnabled(QStringLiteral("mnuNCE")); }, 60000));

        // Close (now "Finish"): polls, locks and menus back, the cab remembered.
        QTest::mouseClick(form->button(QStringLiteral("cmdNCEHandQuit")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return parts->cabStatus().window() == nullptr; }, 60000));
        QCOMPARE(state.iOpenEditors, 0);
        QVERIFY(window->itemEnabled(QStringLiteral("mnuNCE")));
        QCOMPARE(state.items().iLastCabAlloc, 3);
        QCOMPARE(p.settings.GetSetting(QStringLiteral("List"), QStringLiteral("LastCabAlloc")), QStringLiteral("3"));
        QVERIFY2(QTest::qWaitFor([&] { return state.pollGate.pollsMayRun() && p.idle(); }, 120000),
                 qPrintable(p.why()));
    }
};

MORVANE_QTEST_MAIN(CabStatusEndToEnd)
#include "CabStatusEndToEndTest.moc"
