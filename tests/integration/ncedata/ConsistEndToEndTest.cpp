// As a user would, against a simulated PowerPro and a PowerCab behind the USB interface: View > Consist Status
// reads the station's consists (one consist set up in its memory shows as held by the station only), the consist
// is transferred into the item list with its rear reversed, and Clear removes it from the station: the kill
// commands on a PowerPro, the members' CV19 releases and the emptied memory record on the PowerCab.
#include "TestMain.h"
#include "../common/ProgramStation.h"

#include "items/ItemListAttachment.h"
#include "items/ItemListState.h"
#include "ncedata/ConsistManager.h"
#include "ncedata/ConsistMenus.h"
#include "ncedata/frmNCECnstSetup.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

class ConsistEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void readTransferAndClear_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("consist");
        QTest::addColumn<uint>("at");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("cleared");
        // PowerPro: consist 12's lead 3 at 0xF518, its rear 1234 at 0xF618 (high byte first).
        QTest::newRow("PowerPro") << "powerpro" << 12 << 0xF518u << QByteArray::fromHex("0003")
                                  << QStringList{QStringLiteral("A2 00 0C 11 00"), QStringLiteral("A2 00 0C 11 00")};
        // PowerCab: consist 120's record at 0x0D38, low byte first: lead 3, rear 1234.
        QTest::newRow("PowerCab") << "powercab" << 120 << 0x0D38u << QByteArray::fromHex("0300D2C4")
                                  << QStringList{
                                         QStringLiteral("AE 00 03 00 13 00"), QStringLiteral("AE 00 03 00 13 00"),
                                         QStringLiteral("AE C4 D2 00 13 00"), QStringLiteral("AE C4 D2 00 13 00"),
                                         QStringLiteral("B3 0D 38"),          QStringLiteral("B4 00")};
    }

    void readTransferAndClear()
    {
        QFETCH(QString, system);
        QFETCH(int, consist);
        QFETCH(uint, at);
        QFETCH(QByteArray, record);
        QFETCH(QStringList, cleared);
        ProgramStation p(system);
        QVERIFY(p.stationStarted());
        p.sim.poke(at, record);
        if (system == QLatin1String("powerpro"))
            p.sim.poke(0xF618, QByteArray::fromHex("C4D2"));
        const QString list = p.dir.filePath(QStringLiteral("Layout.itl"));
        QVERIFY(QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list));
        p.load({list});
        p.start();
        QVERIFY2(p.waitIdle() && p.state.items().bItemListLoaded, qPrintable(p.why()));
        MorvaneState &state = p.state;
        ScriptedMessages &messages = p.messages;
        auto &window = p.window;
        ConsistMenus &consists = p.parts->consists();
        ItemListAttachment &items = p.parts->itemList();
        QVERIFY(window->itemEnabled(QStringLiteral("mnuViewConsists")));

        // View > Consist Status - Cmnd Stn / Item List: the window fills once the station's consists are read.
        window->action(QStringLiteral("mnuViewConsists"))->trigger();
        frmNCECnstSetup *form = consists.window();
        QVERIFY(form && form->isVisible());
        QVERIFY(!window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY2(QTest::qWaitFor([&] { return form->ready(); }, 120000),
                 qPrintable(messages.titles().join(QLatin1Char(','))));
        auto *grid = form->findChild<QTableWidget *>(QStringLiteral("fxgCnsts"));
        QTableWidgetItem *cell = grid->item(consist % 10, consist / 10);
        QCOMPARE(state.consists().sCnstStatus[consist], QChar(u'C'));
        QCOMPARE(cell->background().color(), ConsistManager::colour(ConsistManager::kSourceOnly));

        // Select it, transfer it with the rear reversed.
        const QRect r = grid->visualRect(grid->model()->index(consist % 10, consist / 10));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lblCnstOwner"))->text(), QStringLiteral("NCE"));
        const size_t before = items.listState().ItemList.size();
        form->findChild<QPushButton *>(QStringLiteral("cmdCnstTrans"))->click();
        form->findChild<QRadioButton *>(QStringLiteral("optLocoDir11"))->click();
        form->findChild<QPushButton *>(QStringLiteral("cmdDirsConf"))->click();
        QVERIFY(items.listState().ItemList.size() > before);
        QCOMPARE(state.consists().sCnstStatus[consist], QChar(u'B'));
        const clsItem &made = items.listState().ItemList[before];
        QCOMPARE(made.ItemType(), clsItem::TypeConsist);
        QCOMPARE(int(made.MainCV(18)), consist);
        QCOMPARE(int(made.MainCV(61)), 0x20);

        // Clear, confirmed: the station loses the consist.
        const int sent = int(p.sim.received().size());
        messages.answer(Msg::OK);
        auto *clear = form->findChild<QPushButton *>(QStringLiteral("cmdCnstClear"));
        QVERIFY(clear->isEnabled());
        clear->click();
        // A memory read the window asked for before, or the link's keep-alive when it idles, may reach the
        // station between the commands.
        const auto commandsSince = [&] {
            QStringList commands = p.sim.received().mid(sent);
            commands.removeIf(
                [](const QString &c) { return c.startsWith(QLatin1String("8F ")) || c == QLatin1String("80"); });
            return commands;
        };
        QVERIFY(QTest::qWaitFor([&] { return state.queue.bQueueEmpty() && commandsSince().size() >= cleared.size(); },
                                60000));
        QCOMPARE(commandsSince().mid(0, cleared.size()), cleared);
        QCOMPARE(state.consists().sCnstStatus[consist], QChar(u'A'));
        if (system == QLatin1String("powercab"))
            QVERIFY(QTest::qWaitFor([&] { return p.sim.dump(at, 8) == QByteArray(8, '\0'); }, 60000));

        // Close gives the menus back.
        form->findChild<QPushButton *>(QStringLiteral("cmdNCECnstQuit"))->click();
        QVERIFY(QTest::qWaitFor([&] { return consists.window() == nullptr; }, 60000));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuNCE")));
        QVERIFY(window->itemEnabled(QStringLiteral("mnuView")));
        QCOMPARE(state.iOpenEditors, 0);
    }
};

MORVANE_QTEST_MAIN(ConsistEndToEnd)
#include "ConsistEndToEndTest.moc"
